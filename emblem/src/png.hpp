// PNG output, where the program has it. The fully static emblem cannot load
// the rasteriser (Debian ships librsvg as a shared library only) and hands
// a PNG run to its twin; the twin, and a program built as one, load the
// rasteriser module the first time they draw a PNG. Which of the two a
// program is, is decided when it is linked (png_module.cpp or png_none.cpp).
#pragma once

#include <string>
#include <string_view>

namespace emblem {

// Whether this program draws PNG itself.
bool pngAvailable() noexcept;

// The PNG picture of `svg` at `scale` (emblemwright::raster::toPng).
// Raises what it raises (ValueError, IOError); IOError when the module
// cannot be loaded; in a program without PNG, UsageError saying so. Safe
// to call from several threads at once.
std::string pngOf(std::string_view svg, int scale);

}  // namespace emblem
