// The badge's shape: the element tree of a document whose slot values are
// given as texts. The renderer never builds it per badge; it is built once
// with placeholders at build time (shapes_generator.cpp) and per badge only
// by the reference path the tests compare with.
#pragma once

#include <array>
#include <string_view>

#include "emblemwright/svgtext/element.hpp"
#include "slots.hpp"

namespace emblemwright::internal {

// The text of every slot, unescaped; the icon's slot holds the base64 text.
using SlotTexts = std::array<std::string_view, kSlotCount>;

// What the `image` element's xlink:href holds before the base64 text.
inline constexpr std::string_view kDataUriPrefix = "data:image/png;base64,";

// The document tree. `shadowFilters`: the defs block and a filter attribute
// on each text; `icon`: the image element.
svgtext::XmlNode buildTree(const SlotTexts& t, bool shadowFilters, bool icon);

}  // namespace emblemwright::internal
