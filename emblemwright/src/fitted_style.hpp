// Everything that differs between the fitted layout's styles, one row per
// style, so that the geometry and the writers have one path that asks this
// table. A new style is a new row (and, if it draws a new shape, the few
// lines that draw it).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "emblemwright/styles.hpp"
#include "fitted_metrics.hpp"

namespace emblemwright::internal {

// How the parts stand: side by side in one outline, or a label box and a
// count bubble with a pointer, apart.
enum class Shape : std::uint8_t { joined, bubble };

// The shading laid over the parts.
enum class Overlay : std::uint8_t {
  none,
  sheen,   // a faint darkening toward the bottom
  gloss,   // light at the top, dark at the bottom
  bubble,  // the label box's own light grey, a tenth darker at the bottom
};

enum class Casing : std::uint8_t { asGiven, capitals, firstCapital };

struct FittedStyle {
  Style style;
  Shape shape;
  Overlay overlay;
  bool crispEdges;  // square parts drawn without blurred seams
  std::int64_t radius;
  std::int64_t heightPercent;  // of the record's height
  // Lengths at the layout's default font size (kFittedFontSize), scaled
  // with a chosen one.
  std::int64_t textSize;
  std::int64_t labelPadding;  // on each side of the label text
  std::int64_t valuePadding;
  std::int64_t logoMargin;     // before the logo, and after it without a text
  std::int64_t logoGap;        // between the logo and the text
  std::int64_t gutter;         // between the label box and the bubble
  std::int64_t letterSpacing;  // per mille of the font size
  Casing labelCasing;
  Casing valueCasing;
  Face labelFace;
  Face valueFace;
  // The bubble shape has its own light boxes and dark text: the record's
  // four colours and its text shadows are not drawn.
  bool ownColours;
};

// The colours of the styles with ownColours: the label box's (drawn with
// its gradient), the bubble's and the texts'.
inline constexpr std::string_view kOwnLabelFill = "#fcfcfc";
inline constexpr std::string_view kOwnValueFill = "#fafafa";
inline constexpr std::string_view kOwnTextFill = "#333";

// In the order of Style. The proportions are those badge readers know:
// for-the-badge is 28 high at a height of 20, with 10-unit capitals spaced
// 1.25 units and 12 units of padding; social draws bold 9-unit texts, whose
// widths in DejaVu Sans Bold come within a few percent of the widths people
// are used to.
// Columns in the order of FittedStyle: style, shape, overlay, crisp edges,
// radius, height %, text size, label and value padding, logo margin and gap,
// gutter, letter spacing; casings, faces, own colours.
inline constexpr std::array<FittedStyle, 5> kFittedStyles = {{
    {Style::flat, Shape::joined, Overlay::sheen, false, 3, 100, 11, 5, 5, 5, 3, 0, 0,  //
     Casing::asGiven, Casing::asGiven, Face::regular, Face::regular, false},
    {Style::flatSquare, Shape::joined, Overlay::none, true, 0, 100, 11, 5, 5, 5, 3, 0, 0,  //
     Casing::asGiven, Casing::asGiven, Face::regular, Face::regular, false},
    {Style::plastic, Shape::joined, Overlay::gloss, false, 4, 100, 11, 5, 5, 5, 3, 0, 0,  //
     Casing::asGiven, Casing::asGiven, Face::regular, Face::regular, false},
    {Style::forTheBadge, Shape::joined, Overlay::none, true, 0, 140, 10, 12, 12, 9, 6, 0, 125,  //
     Casing::capitals, Casing::capitals, Face::regular, Face::bold, false},
    {Style::social, Shape::bubble, Overlay::bubble, false, 2, 100, 9, 5, 4, 5, 3, 6, 0,  //
     Casing::firstCapital, Casing::asGiven, Face::bold, Face::bold, true},
}};

static_assert([] {
  for (std::size_t i = 0; i < kFittedStyles.size(); ++i) {
    if (static_cast<std::size_t>(kFittedStyles[i].style) != i) return false;
  }
  return true;
}());

// The style a record's style text asks for: a style's name exactly, or,
// for the texts the revisions read ("flat square", "plastic"), the style
// whose word it contains; anything else is flat.
constexpr const FittedStyle& fittedStyleOf(std::string_view text) noexcept {
  if (const auto named = styleNamed(text)) return kFittedStyles[static_cast<std::size_t>(*named)];
  if (text.find("square") != std::string_view::npos) return kFittedStyles[1];
  if (text.find("plastic") != std::string_view::npos) return kFittedStyles[2];
  return kFittedStyles[0];
}

static_assert(fittedStyleOf("social").style == Style::social);
static_assert(fittedStyleOf("flat square").style == Style::flatSquare);
static_assert(fittedStyleOf("For-The-Badge").style == Style::flat);

}  // namespace emblemwright::internal
