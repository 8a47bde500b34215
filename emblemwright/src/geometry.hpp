// Every size and position of a badge, as plain numbers. In the revisions
// there are no font metrics: a text is as wide as its byte count times a
// step derived from the font size, and the outer size is whatever the
// record says. The fitted layout measures its texts (fitted_geometry.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "emblemwright/badge.hpp"
#include "emblemwright/revision.hpp"

namespace emblemwright::internal {

struct Geometry {
  // In the comments: F font size, H height, nL and nV the label's and the
  // value's byte counts.
  std::int64_t width;           // of the document; the record's width in the revisions
  std::int64_t height;          // the record's H
  std::int64_t fontSize;        // the record's F in the revisions
  std::int64_t iconWidth;       // H with an icon, else 0
  std::int64_t textPad;         // H + 2 with an icon, else 2
  std::int64_t halfFontSize;    // F / 2, toward zero
  std::int64_t labelExtent;     // nL * (F - 2) + icon width
  std::int64_t valueExtent;     // nV * (F - 2) + icon width
  std::string_view radiusText;  // "0" for a square style, else "4"
  std::int64_t radius;          // its value
  std::string_view opacity;     // ".1" for a plastic style, else "0"
  std::int64_t valueBoxX;
  std::int64_t labelBoxWidth;  // depends on the revision
  std::int64_t valueBoxWidth;
  std::int64_t endCapX;
  std::int64_t labelTextX;
  std::int64_t valueTextX;
  double textY;
};

// The geometry of `badge` as `revision` draws it; the fitted layout has
// its own (fitted_geometry.hpp).
// Raises OverflowError "over- or underflow" (procname "sysFatal").
// @pre revision is one of v1-v3
Geometry computeGeometry(const BadgeRecord& badge, Revision revision);

// The words the revisions draw the style's values with: no record text
// reaches these slots, so none of them ever needs escaping.
inline constexpr std::string_view kRoundRadius = "4";
inline constexpr std::string_view kSquareRadius = "0";
inline constexpr std::string_view kPlasticOpacity = ".1";
inline constexpr std::string_view kFlatOpacity = "0";

// What a record's style text asks of the drawing: square corners when it
// contains "square", the light gradient when it contains "plastic".
struct StyleLook {
  bool square;
  bool plastic;
};

// The look of `style`, searched for both words in one pass.
constexpr StyleLook searchedLook(std::string_view style) noexcept {
  StyleLook look{false, false};
  for (std::size_t at = 0; at < style.size(); ++at) {
    const std::string_view rest = style.substr(at);
    if (rest.starts_with("square")) look.square = true;
    if (rest.starts_with("plastic")) look.plastic = true;
  }
  return look;
}

// The look of `style`. A record's style is nearly always one of the names
// the front ends write, and comparing with a name of known length is a
// word compare or two, where the search is a step per byte.
constexpr StyleLook styleLook(std::string_view style) noexcept {
  switch (style.size()) {
    case 4:
      if (style == "flat") return {false, false};
      break;
    case 7:
      if (style == "plastic") return {false, true};
      break;
    case 11:
      if (style == "flat-square" || style == "flat square") return {true, false};
      break;
    case 13:
      if (style == "for-the-badge") return {false, false};
      break;
    default: break;
  }
  return searchedLook(style);
}

// Every name above looks as the search says.
static_assert([] {
  for (std::string_view name : {"flat", "plastic", "flat-square", "flat square", "for-the-badge"}) {
    const StyleLook named = styleLook(name);
    const StyleLook searched = searchedLook(name);
    if (named.square != searched.square || named.plastic != searched.plastic) return false;
  }
  const StyleLook both = styleLook("plastic square");
  const StyleLook capital = styleLook("Square");
  return both.square && both.plastic && !capital.square && !capital.plastic;
}());

// The corner radius and the gradient opacity that `style` asks for.
inline void applyStyle(Geometry& g, std::string_view style) noexcept {
  const StyleLook look = styleLook(style);
  g.radiusText = look.square ? kSquareRadius : kRoundRadius;
  g.radius = look.square ? 0 : 4;
  g.opacity = look.plastic ? kPlasticOpacity : kFlatOpacity;
}

// (F * 0.5) + (H * 0.5) - 1.0 in 64-bit floats: the baseline of both texts.
double textBaseline(std::int64_t fontSize, std::int64_t height);

}  // namespace emblemwright::internal
