// The font set-up of the PNG drawing: every family a document names is
// drawn in DejaVu Sans, the font whose widths the badge library measures.
#pragma once

namespace emblemwright::raster::internal {

// Makes this process's fontconfig configuration the system's with one rule
// added at its end: a requested family list becomes "DejaVu Sans" alone, so
// Pango (which librsvg draws text with) picks DejaVu Sans first for every
// text, and other installed fonts only for the glyphs it lacks. Done once;
// every later call returns at once or raises the first call's failure.
// Raises failure::IOError (procname "toPng") when DejaVu Sans is not
// installed or fontconfig cannot load its configuration.
void useDejaVuSans();

}  // namespace emblemwright::raster::internal
