// The fitted layout's proportions and its parts, shared by its geometry
// and by suggestWidth.
#pragma once

#include <cstdint>

#include "emblemwright/badge.hpp"

namespace emblemwright::internal {

// The font size when none was chosen, and the padding on each side of each
// text at that size; the padding scales with the font size.
inline constexpr std::int64_t kFittedFontSize = 11;
inline constexpr std::int64_t kFittedPadding = 5;

// The chosen font size, or kFittedFontSize.
std::int64_t fittedFontSize(const BadgeRecord& badge) noexcept;

// kFittedPadding scaled to `fontSize`, to the nearest unit.
std::int64_t fittedPadding(std::int64_t fontSize);

struct FittedParts {
  std::int64_t labelLead;     // the icon and the radius before it, or 0
  std::int64_t labelWidth;    // lead, padding, label, padding
  std::int64_t valueWidth;    // padding, value, padding (at least F)
  std::int64_t labelAdvance;  // in font units
  std::int64_t valueAdvance;
};

// The parts at their natural widths, the chosen width left out; `radius`
// is the style's corner radius (see applyStyle).
// Raises OverflowError "over- or underflow".
FittedParts fittedParts(const BadgeRecord& badge, std::int64_t radius);

}  // namespace emblemwright::internal
