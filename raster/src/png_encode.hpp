// PNG files from cairo's image surfaces, compressed by libdeflate.
#pragma once

#include <cairo.h>

#include <string>

namespace emblemwright::raster::internal {

// The PNG file of an ARGB32 image surface, flushed: 8-bit RGBA, colours
// unpremultiplied as cairo's own PNG writer does, rows unfiltered and
// compressed at libdeflate's level 1, and no chunk but IHDR, IDAT and
// IEND. Raises failure::IOError (procname "toPng") when the pixels cannot
// be compressed, std::bad_alloc when memory runs out.
std::string encodePng(cairo_surface_t* surface);

}  // namespace emblemwright::raster::internal
