// A program without the rasteriser: PNG is its twin's, or nobody's.
#include "png.hpp"
#include "request.hpp"

namespace emblem {

bool pngAvailable() noexcept { return false; }

std::string pngOf(std::string_view, int) {
  throw UsageError("PNG output is not built into this emblem: it needs librsvg");
}

}  // namespace emblem
