// PNG pictures of SVG documents, drawn in process by librsvg over cairo,
// for the places that refuse SVG. The picture is the very document the
// library writes, drawn at a whole-number scale; nothing is re-laid out.
//
// This component is apart from the badge library, which needs the C++
// standard library alone: only programs that want PNG link it, and a build
// without librsvg has no such target (CMake's EMBLEMWRIGHT_HAVE_RASTER).
#pragma once

#include <string>
#include <string_view>

namespace emblemwright::raster {

// The scales a picture may be drawn at: 1 is one pixel per SVG unit.
inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 8;

// The largest side of a picture in pixels (cairo's limit for an image),
// and the most pixels a picture may have: 64 MiB of surface, far above any
// badge's (10000 units wide at scale 8 is already past the side limit) and
// a bound on what one call may take of a service's memory.
inline constexpr int kMaxSide = 32767;
inline constexpr long long kMaxPixels = 16LL * 1024 * 1024;

// The bytes of a PNG file (8-bit RGBA, no timestamp or other metadata)
// showing `svgDocument` drawn at `scale`: the document's width and height
// in pixels times `scale`, transparent where it draws nothing. Texts are
// drawn in DejaVu Sans whatever family the document names, the font the
// library measures its texts in, so that each text fits its part; glyphs
// DejaVu Sans lacks come from the system's other fonts. The same document
// and scale give the same bytes on every call.
//
// The document is read from memory alone: it may embed images as data:
// URLs, and any reference to a file or another URL is not loaded.
//
// Raises failure::ValueError (procname "toPng") for a scale outside
// kMinScale..kMaxScale, a document librsvg cannot read, one without a size
// in absolute units, and a picture with no pixels, a side above kMaxSide
// or more than kMaxPixels; failure::IOError when DejaVu Sans is not
// installed, cairo cannot draw the picture or its pixels cannot be
// compressed. Every message is one line.
//
// Safe to call from several threads at once: each call has its own
// librsvg handle and cairo surface, and the font set-up is done once.
std::string toPng(std::string_view svgDocument, int scale);

}  // namespace emblemwright::raster
