// PNG files from cairo's image surfaces, written by libpng.
#pragma once

#include <cairo.h>

#include <string>

namespace emblemwright::raster::internal {

// The PNG file of an ARGB32 image surface, flushed: 8-bit RGBA, colours
// unpremultiplied as cairo's own PNG writer does, rows unfiltered and
// compressed at zlib's level 3, and no chunk that depends on when or where
// it was written. Raises failure::IOError (procname "toPng") when libpng
// refuses.
std::string encodePng(cairo_surface_t* surface);

}  // namespace emblemwright::raster::internal
