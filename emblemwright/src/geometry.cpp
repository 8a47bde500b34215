// The badge geometry: derived quantities first, then the positions and sizes
// of the boxes and texts. Integer steps are checked; the half font size and
// the text baseline go through 64-bit floats on purpose, which is what makes
// an odd font size give a ".5" baseline.
#include "geometry.hpp"

#include <cmath>

#include "checked.hpp"
#include "emblemwright/failure/failure.hpp"
#include "revision_traits.hpp"

namespace emblemwright::internal {

void raiseOverflow() { throw failure::OverflowError("over- or underflow", FAILURE_SITE("sysFatal")); }

namespace {

std::int64_t byteLength(std::string_view text) { return static_cast<std::int64_t>(text.size()); }

std::int64_t labelBoxWidth(LabelBoxRule rule, std::int64_t extent, std::int64_t labelBytes,
                           std::int64_t fontSize) {
  switch (rule) {
    case LabelBoxRule::extentMinusFontSize: return checkedSub(extent, fontSize);
    case LabelBoxRule::extent: return extent;
    case LabelBoxRule::extentMinusLabelBytes: break;
  }
  return checkedSub(extent, labelBytes);
}

}  // namespace

double textBaseline(std::int64_t fontSize, std::int64_t height) {
  return (static_cast<double>(fontSize) * 0.5) + (static_cast<double>(height) * 0.5) - 1.0;
}

namespace {

// One return path, so that the result is made in the caller's place.
Geometry byteCountGeometry(const BadgeRecord& badge, const RevisionTraits& traits) {
  const std::int64_t labelBytes = byteLength(badge.label);
  const std::int64_t valueBytes = byteLength(badge.value);
  const std::int64_t fontSize = badge.font_size;
  const std::int64_t width = badge.width;
  const std::int64_t height = badge.height;
  const bool icon = !badge.image_path.empty();

  Geometry g{};
  g.width = width;
  g.height = height;
  g.fontSize = fontSize;
  g.iconWidth = icon ? height : 0;
  g.textPad = icon ? checkedAdd(height, 2) : 2;
  // Each text byte is fontSize - 2 units wide, as (fontSize - 3) + 1.
  const std::int64_t charStep = checkedSub(fontSize, 3);
  // |fontSize * 0.5| < 2^62, so the truncated value always fits back into int64.
  g.halfFontSize = static_cast<std::int64_t>(std::trunc(static_cast<double>(fontSize) * 0.5));
  g.labelExtent = checkedAdd(checkedAdd(checkedMul(labelBytes, charStep), labelBytes), g.iconWidth);
  g.valueExtent = checkedAdd(g.iconWidth, checkedAdd(checkedMul(valueBytes, charStep), valueBytes));
  applyStyle(g, badge.style);
  // A tie takes the second branch.
  g.valueBoxX = g.valueExtent < g.labelExtent ? checkedAdd(checkedSub(g.labelExtent, g.valueExtent), g.radius)
                                              : checkedAdd(checkedSub(g.labelExtent, fontSize), g.radius);

  g.labelBoxWidth = labelBoxWidth(traits.labelBox, g.labelExtent, labelBytes, fontSize);
  g.valueBoxWidth = checkedSub(checkedSub(width, g.halfFontSize), g.valueBoxX);
  g.endCapX = checkedSub(width, fontSize);
  g.labelTextX = checkedAdd(g.radius, g.textPad);
  g.valueTextX = checkedAdd(g.valueBoxX, 2);
  g.textY = textBaseline(fontSize, height);
  return g;
}

}  // namespace

Geometry computeGeometry(const BadgeRecord& badge, Revision revision) {
  return byteCountGeometry(badge, traitsOf(revision));
}

}  // namespace emblemwright::internal
