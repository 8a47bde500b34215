// The fitted layout: the elements of revision 3, with sizes from measured
// texts. Each part is padding + text + padding, the icon (at the corner
// radius, where the revisions put it) coming before the label's padding;
// the badge is the two parts side by side, and a chosen width larger than
// that goes to the value part. Each text is centred in its part.
//
// Everything is whole user units in int64, every step checked; the text
// widths are exact fractions of the font size until the centre is rounded,
// so no floating point decides a position. Heights and the baseline are
// those of the revisions.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "checked.hpp"
#include "emblemwright/metrics/measure.hpp"
#include "fitted_geometry.hpp"
#include "geometry.hpp"

namespace emblemwright::internal {
namespace {

// a / b rounded toward -infinity; b > 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The left x of a text `advance` font units wide at `fontSize`, centred
// in [left, left + width): the centre minus half the text, to the nearest
// unit (halves up). In units of 1 / (2 * kUnitsPerEm) until the end.
std::int64_t centredTextX(std::int64_t left, std::int64_t width, std::int64_t advance,
                          std::int64_t fontSize) {
  const std::int64_t doubledCentre = checkedAdd(checkedMul(left, 2), width);
  const std::int64_t scaled = checkedSub(checkedMul(doubledCentre, metrics::kUnitsPerEm),
                                         checkedMul(advance, fontSize));
  return floorDiv(checkedAdd(scaled, metrics::kUnitsPerEm), 2 * metrics::kUnitsPerEm);
}

bool isSvgSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The advance of `text` as a renderer lays it out: a document's text runs
// have their white space collapsed, so line ends and tabs become spaces
// (SVG 1.1 renderers drop line ends instead, which is narrower still), runs
// of them one space, and none is drawn at either end. Most texts have none
// of that and are measured as they are.
std::int64_t drawnAdvance(std::string_view text) {
  // One comparison a byte finds the few bytes worth a closer look.
  bool plain = true;
  for (std::size_t i = 0; plain && i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) > ' ') continue;
    plain = text[i] == ' ' && i != 0 && i + 1 != text.size() && text[i - 1] != ' ';
  }
  if (plain) return metrics::textAdvance(text);
  std::string drawn;
  bool space = false;
  for (char c : text) {
    if (isSvgSpace(c)) {
      space = !drawn.empty();
      continue;
    }
    if (space) drawn += ' ';
    space = false;
    drawn += c;
  }
  return metrics::textAdvance(drawn);
}

}  // namespace

std::int64_t fittedFontSize(const BadgeRecord& badge) noexcept {
  return badge.font_size_set ? badge.font_size : kFittedFontSize;
}

std::int64_t fittedPadding(std::int64_t fontSize) {
  // 5 at 11, to the nearest unit: 4 at 9, 5 at 12, 7 at 16.
  return floorDiv(checkedAdd(checkedMul(fontSize, 2 * kFittedPadding), kFittedFontSize), 2 * kFittedFontSize);
}

FittedParts fittedParts(const BadgeRecord& badge, std::int64_t radius) {
  const std::int64_t fontSize = fittedFontSize(badge);
  const std::int64_t pad = fittedPadding(fontSize);
  FittedParts parts{};
  parts.labelLead = badge.image_path.empty() ? 0 : checkedAdd(radius, badge.height);
  parts.labelAdvance = drawnAdvance(badge.label);
  parts.valueAdvance = drawnAdvance(badge.value);
  parts.labelWidth = checkedAdd(checkedAdd(parts.labelLead, checkedMul(pad, 2)),
                                metrics::toUserUnits(parts.labelAdvance, fontSize));
  // The end cap is fontSize wide: a value part narrower than that (an empty value)
  // would let it cover the label part.
  parts.valueWidth = std::max(
      checkedAdd(checkedMul(pad, 2), metrics::toUserUnits(parts.valueAdvance, fontSize)), fontSize);
  return parts;
}

Geometry fittedGeometry(const BadgeRecord& badge) {
  const std::int64_t fontSize = fittedFontSize(badge);
  const std::int64_t height = badge.height;
  Geometry g{};
  applyStyle(g, badge.style);
  const FittedParts parts = fittedParts(badge, g.radius);
  const std::int64_t natural = checkedAdd(parts.labelWidth, parts.valueWidth);
  const std::int64_t width = badge.width_set ? std::max(natural, badge.width) : natural;
  const std::int64_t valueWidth = checkedSub(width, parts.labelWidth);

  g.width = width;
  g.height = height;
  g.fontSize = fontSize;
  g.iconWidth = badge.image_path.empty() ? 0 : height;
  g.textPad = fittedPadding(fontSize);
  g.halfFontSize = fontSize / 2;
  g.labelExtent = parts.labelWidth;
  g.valueExtent = valueWidth;
  g.valueBoxX = parts.labelWidth;
  // The label box reaches under the value box by the corner radius, so
  // that its rounded right corners are hidden; the value box stops short
  // of the end cap's rounded corners, as in the revisions.
  g.labelBoxWidth = checkedAdd(parts.labelWidth, g.radius);
  g.valueBoxWidth = checkedSub(checkedSub(width, g.halfFontSize), g.valueBoxX);
  g.endCapX = checkedSub(width, fontSize);
  g.labelTextX = centredTextX(parts.labelLead, checkedSub(parts.labelWidth, parts.labelLead),
                              parts.labelAdvance, fontSize);
  g.valueTextX = centredTextX(g.valueBoxX, valueWidth, parts.valueAdvance, fontSize);
  g.textY = textBaseline(fontSize, height);
  return g;
}

}  // namespace emblemwright::internal
