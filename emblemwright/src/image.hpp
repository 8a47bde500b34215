// Logo bytes inside the library: what they are (the public image.hpp),
// what to call them when they are refused, and SVG logos drawn in one
// colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "emblemwright/image.hpp"

namespace emblemwright::internal {

using emblemwright::describeImage;
using emblemwright::ImageInfo;
using emblemwright::ImageKind;

// What bytes that describeImage refuses were found to be, for a message
// such as "`x.txt` is not an image (found text)": "nothing" (no bytes),
// "text", "HTML", "a PDF document", "a truncated PNG", "an SVG document
// with a <script> element (line 3)", ... One line, with any byte outside
// printable ASCII of the document shown as \xNN.
std::string whatIsFound(std::string_view bytes);

// `part` of a logo or of a caller's text fit for a one-line message: at
// most `most` bytes of it (then "..."), each byte outside printable ASCII
// as \xNN, so that no name or document can drive a terminal.
std::string shownInMessage(std::string_view part, std::size_t most = SIZE_MAX);

// The SVG logo `svg` as it is embedded: drawn in `colour` when that is not
// empty and the logo is of one colour (every fill and stroke colour
// replaced by it, and a fill set on the root when the root gives none),
// and with the SVG namespace declared on a root that lacks it, without
// which browsers draw nothing. A logo of several colours, or one with
// gradients, patterns, masks or pictures, keeps its colours. Bytes that
// are no SVG describeImage accepts come back unchanged. Call it for every
// SVG logo, with an empty colour when none is asked for.
// Raises ValueError (procname "recolouredSvg") when `colour` holds
// anything but letters, digits, spaces and "#(),.%+-": it is written into
// the logo's attributes and style rules.
std::string recolouredSvg(std::string_view svg, std::string_view colour);

}  // namespace emblemwright::internal
