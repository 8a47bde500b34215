// The icon step of a rendering: the file named by image_path, embedded as a
// base64 data URI in an `image` element.
#pragma once

#include "emblemwright/badge.hpp"
#include "geometry.hpp"
#include "svgtext/element.hpp"

namespace emblemwright::internal {

// Reads the icon file anew and appends the `image` element to `svg`.
// Raises IOError (raiseEIO) when the file cannot be opened or read.
// @pre !badge.image_path.empty()
void appendIcon(const svgtext::XmlNode& svg, const BadgeRecord& badge, const Geometry& geometry);

}  // namespace emblemwright::internal
