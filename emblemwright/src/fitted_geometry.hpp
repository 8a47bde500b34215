// The fitted layout's sizes and positions, as plain numbers, from a badge
// read the fitted way (fitted_badge.hpp) and its style's row.
#pragma once

#include <cstdint>

#include "checked.hpp"
#include "emblemwright/badge.hpp"
#include "fitted_badge.hpp"
#include "fitted_style.hpp"

namespace emblemwright::internal {

// The font size when none was chosen, and the revisions' padding at it; the
// styles' lengths are given at this size and scale with a chosen one.
inline constexpr std::int64_t kFittedFontSize = 11;
inline constexpr std::int64_t kFittedPadding = 5;
// The height nearly every badge has.
inline constexpr std::int64_t kUsualHeight = 20;
// The logo's height at a badge height of 20; it scales with the height.
inline constexpr std::int64_t kLogoHeight = 14;
// A logo at most this many times as wide as it is high, whatever its own
// proportions: a wider one is drawn smaller, within that box.
inline constexpr std::int64_t kLogoMaxAspect = 8;

inline constexpr std::int64_t kMilli = 1000;

// a / b rounded toward -infinity; b > 0.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// numerator / denominator of `length`, to the nearest unit (halves up).
// Raises OverflowError "over- or underflow".
constexpr std::int64_t scaled(std::int64_t length, std::int64_t numerator, std::int64_t denominator) {
  return floorDiv(checkedAdd(checkedMul(checkedMul(length, numerator), 2), denominator), 2 * denominator);
}

// What of a badge's geometry follows from its style, its height and its
// font size alone (the bubble style's own lengths are 0 in the others).
struct FittedMetrics {
  std::int64_t height;
  std::int64_t fontSize;
  std::int64_t letterSpacing;  // milli
  std::int64_t textY;          // milli: the baseline of both texts
  std::int64_t boxHeight;
  std::int64_t embossY;   // milli
  std::int64_t notchY;    // milli
  std::int64_t pointerY;  // milli
};

// The metrics of `style` at the record's `height` and the font size
// `chosenFontSize` (fittedFontSize). Raises OverflowError "over- or
// underflow" (procname "sysFatal") when a size leaves the int64 range.
constexpr FittedMetrics fittedMetrics(const FittedStyle& style, std::int64_t height,
                                      std::int64_t chosenFontSize) {
  FittedMetrics m{};
  m.fontSize = chosenFontSize == kFittedFontSize ? style.textSize
                                                 : scaled(style.textSize, chosenFontSize, kFittedFontSize);
  m.height = style.heightPercent == 100 ? height : scaled(height, style.heightPercent, 100);
  m.letterSpacing = checkedMul(m.fontSize, style.letterSpacing);
  m.textY = checkedSub(checkedMul(checkedAdd(m.fontSize, m.height), kMilli / 2), kMilli);
  if (style.shape != Shape::bubble) return m;
  // The bubble's boxes are one unit less high, for the stroke; the light
  // copy of a text stands a unit lower; the pointer is 7 units high around
  // the middle, its notch 5.
  const std::int64_t middle = checkedMul(m.height, kMilli / 2);
  m.boxHeight = checkedSub(m.height, 1);
  m.embossY = checkedAdd(m.textY, kMilli);
  m.notchY = checkedSub(middle, 2500);
  m.pointerY = checkedSub(middle, 3500);
  return m;
}

// The chosen font size, or kFittedFontSize.
std::int64_t fittedFontSize(const BadgeRecord& badge) noexcept;

// kFittedPadding scaled to `fontSize`, to the nearest unit.
// Raises OverflowError "over- or underflow".
std::int64_t fittedPadding(std::int64_t fontSize);

// One part: the label or the value. Lengths in whole units; positions
// that can fall between units in thousandths ("milli").
struct FittedPart {
  bool drawn = false;
  std::int64_t x = 0;  // where the part starts
  std::int64_t width = 0;
  std::int64_t boxX = 0;       // milli: its box as drawn (the bubble shape's half a unit in)
  std::int64_t linkWidth = 0;  // of the area its link covers, from x
  std::int64_t textX = 0;      // milli: the anchor of the centred text
};

struct FittedGeometry {
  std::int64_t width;
  std::int64_t height;
  std::int64_t fontSize;
  std::int64_t textY;          // milli: the baseline of both texts
  std::int64_t letterSpacing;  // milli
  FittedPart label;
  FittedPart value;
  std::int64_t logoX;  // milli
  std::int64_t logoY;  // milli
  std::int64_t logoWidth;
  std::int64_t logoHeight;
  // The bubble shape's own (0 in the others): its boxes' height (one unit
  // less, for the stroke), the light copy's baseline under each text, and
  // the pointer's notch and tip, in milli.
  std::int64_t boxHeight;
  std::int64_t embossY;
  std::int64_t notchY;
  std::int64_t pointerY;
};

// The geometry of `badge`; with `chosenWidth` false, at its natural width
// whatever width the record chose. Raises OverflowError "over- or
// underflow" (procname "sysFatal") when a size leaves the int64 range.
FittedGeometry fittedGeometry(const FittedBadge& badge, bool chosenWidth = true);

// The width the fitted layout draws `badge` with when no width is chosen.
// Raises what fittedDocument raises (the logo is read when there is one).
std::int64_t fittedNaturalWidth(const BadgeRecord& badge);

}  // namespace emblemwright::internal
