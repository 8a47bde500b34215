// The badge geometry: derived quantities first, then the positions and sizes
// of the boxes and texts. Integer steps are checked; the half font size and
// the text baseline go through 64-bit floats on purpose, which is what makes
// an odd font size give a ".5" baseline.
#include "geometry.hpp"

#include <cmath>

#include "checked.hpp"
#include "emblemwright/failure/failure.hpp"

namespace emblemwright::internal {

void raiseOverflow() { throw frame::OverflowError("over- or underflow", FRAME_SITE("sysFatal")); }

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

Geometry computeGeometry(const BadgeRecord& badge, Revision revision) {
  const std::int64_t nL = byteLength(badge.label);
  const std::int64_t nV = byteLength(badge.value);
  const std::int64_t F = badge.font_size;
  const std::int64_t W = badge.width;
  const std::int64_t H = badge.height;
  const bool icon = !badge.image_path.empty();

  Geometry g{};
  g.width = W;
  g.height = H;
  g.fontSize = F;
  g.iconWidth = icon ? H : 0;
  g.textPad = icon ? checkedAdd(H, 2) : 2;
  g.charStep = checkedSub(F, 3);
  // |F * 0.5| < 2^62, so the truncated value always fits back into int64.
  g.halfFontSize = static_cast<std::int64_t>(std::trunc(static_cast<double>(F) * 0.5));
  g.labelExtent = checkedAdd(checkedAdd(checkedMul(nL, g.charStep), nL), g.iconWidth);
  g.valueExtent = checkedAdd(g.iconWidth, checkedAdd(checkedMul(nV, g.charStep), nV));
  const bool square = badge.style.find("square") != std::string::npos;
  g.radiusText = square ? "0" : "4";
  g.radius = square ? 0 : 4;
  g.opacity = badge.style.find("plastic") != std::string::npos ? ".1" : "0";
  // A tie takes the second branch.
  g.valueBoxX = g.valueExtent < g.labelExtent
                    ? checkedAdd(checkedSub(g.labelExtent, g.valueExtent), g.radius)
                    : checkedAdd(checkedSub(g.labelExtent, F), g.radius);

  g.labelBoxWidth = labelBoxWidth(traitsOf(revision).labelBox, g.labelExtent, nL, F);
  g.valueBoxWidth = checkedSub(checkedSub(W, g.halfFontSize), g.valueBoxX);
  g.endCapX = checkedSub(W, F);
  g.labelTextX = checkedAdd(g.radius, g.textPad);
  g.valueTextX = checkedAdd(g.valueBoxX, 2);
  g.textY = (static_cast<double>(F) * 0.5) + (static_cast<double>(H) * 0.5) - 1.0;
  return g;
}

}  // namespace emblemwright::internal
