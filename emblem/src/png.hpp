// PNG output, where the program has it. The fully static emblem leaves the
// rasteriser out (Debian ships librsvg as a shared library only) and hands
// a PNG run to its twin; the twin, and a program built as one, draw it in
// process through emblemwright::raster. Which of the two a program is, is
// decided when it is linked (png_raster.cpp or png_none.cpp).
#pragma once

#include <string>
#include <string_view>

namespace emblem {

// Whether this program draws PNG itself.
bool pngAvailable() noexcept;

// The PNG picture of `svg` at `scale` (emblemwright::raster::toPng).
// Raises what it raises; in a program without PNG, UsageError saying so.
std::string pngOf(std::string_view svg, int scale);

}  // namespace emblem
