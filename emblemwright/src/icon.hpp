// The icon step of a rendering: the file named by image_path, embedded as a
// base64 data URI in an `image` element.
#pragma once

#include <string>
#include <string_view>

#include "file_io.hpp"
#include "emblemwright/svgtext/element.hpp"

namespace emblemwright::internal {

// What the `image` element's xlink:href holds before the base64 text.
inline constexpr std::string_view kDataUriPrefix = "data:image/png;base64,";

// Appends the `image` element to `svg`: `reference` is its whole xlink:href
// value, `side` the text of the badge height, `x` that of the corner radius.
void appendIconElement(const svgtext::XmlNode& svg, std::string reference, std::string_view side,
                       std::string_view x, std::string_view fill);

// The icon file's bytes, read anew at every rendering and never inspected:
// whatever it holds is labelled PNG.
// Raises IOError (raiseEIO) "cannot open icon `PATH`: errno: N `text`" when
// the file cannot be opened (a directory gives EISDIR), and "errno: N
// `text`" when an opened one cannot be read.
FileBytes readIcon(std::string_view path);

// Appends the base64 text of the icon's bytes to `out` (to follow the
// prefix). No byte of it needs escaping in an attribute value.
void addIconText(std::string& out, const FileBytes& icon);

}  // namespace emblemwright::internal
