// The fitted layout's sizes and positions, as plain numbers, from a badge
// read the fitted way (fitted_badge.hpp) and its style's row.
#pragma once

#include <cstdint>

#include "emblemwright/badge.hpp"
#include "fitted_badge.hpp"

namespace emblemwright::internal {

// The font size when none was chosen, and the revisions' padding at it; the
// styles' lengths are given at this size and scale with a chosen one.
inline constexpr std::int64_t kFittedFontSize = 11;
inline constexpr std::int64_t kFittedPadding = 5;
// The logo's height at a badge height of 20; it scales with the height.
inline constexpr std::int64_t kLogoHeight = 14;
// A logo at most this many times as wide as it is high, whatever its own
// proportions: a wider one is drawn smaller, within that box.
inline constexpr std::int64_t kLogoMaxAspect = 8;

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
