// PNG drawn in process by the rasteriser.
#include "emblemwright/raster/raster.hpp"
#include "png.hpp"

namespace emblem {

bool pngAvailable() noexcept { return true; }

std::string pngOf(std::string_view svg, int scale) { return emblemwright::raster::toPng(svg, scale); }

}  // namespace emblem
