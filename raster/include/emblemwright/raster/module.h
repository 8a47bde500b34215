/* The rasteriser as a module a program loads at run time (dlopen) the
 * first time it draws a PNG, so that a run that draws none never maps
 * librsvg, cairo and the fifty libraries below them. Its one entry is plain
 * C: nothing of C++ (exceptions, strings, allocators) crosses between the
 * module and the program, which may each carry their own C++ runtime.
 * The entry's name carries the version of this interface; a program finds
 * no entry in a module of another version rather than a wrong one. */
#ifndef EMBLEMWRIGHT_RASTER_MODULE_H
#define EMBLEMWRIGHT_RASTER_MODULE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The module's file name, and the name of its entry. */
#define EMBLEMWRIGHT_RASTER_MODULE_FILE "emblemwright_raster.so"
#define EMBLEMWRIGHT_RASTER_ENTRY_NAME "emblemwright_raster_png_v1"

/* What the entry handed to its sink. */
enum emblemwright_raster_status {
  EMBLEMWRIGHT_RASTER_PNG = 0,         /* the bytes of the PNG file */
  EMBLEMWRIGHT_RASTER_VALUE_ERROR = 1, /* a one-line text: the document or scale is refused */
  EMBLEMWRIGHT_RASTER_IO_ERROR = 2     /* a one-line text: fonts, cairo, libpng or memory failed */
};

/* Receives the entry's result: called exactly once per call, before the
 * entry returns, with bytes valid only during the call. It must return
 * normally (a C++ sink catches what it raises). */
typedef void (*emblemwright_raster_sink)(void* context, const char* bytes, size_t size);

/* Draws the SVG document `svg` (`size` bytes) as PNG at `scale` as
 * emblemwright::raster::toPng does, and hands either the PNG file or the
 * text of the failure to `sink` with `context`; returns which of the two
 * (an emblemwright_raster_status). Raises nothing. Safe to call from
 * several threads at once. */
typedef int (*emblemwright_raster_png_fn)(const char* svg, size_t size, int scale,
                                          emblemwright_raster_sink sink, void* context);

#ifdef __cplusplus
}
#endif

#endif
