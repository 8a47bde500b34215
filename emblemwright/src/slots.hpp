// Every badge-dependent value of a document, in one list: the slots the
// tree leaves for them, and what fills each slot for a badge. The tree
// (build_tree.cpp), the reference path and the template filler all read
// this list, so a new value is added here once and every size follows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "emblemwright/badge.hpp"
#include "geometry.hpp"

namespace emblemwright::internal {

// Numbers first, written in the integer text form; then the text baseline,
// in the float text form; then texts, escaped where they are written; and
// last the icon, whose base64 text comes from the file.
enum Slot : std::uint8_t {
  kWidth,
  kHeight,
  kFontSize,
  kDx,
  kDy,
  kLabelBoxWidth,
  kValueBoxX,
  kValueBoxWidth,
  kEndCapX,
  kLabelTextX,
  kValueTextX,
  kTextY,
  kOpacity,
  kRadius,
  kLabelFilter,
  kValueFilter,
  kLabelColor,
  kValueColor,
  kLabelTextColor,
  kValueTextColor,
  kFont,
  kIconColor,
  kLabel,
  kValue,
  kIconData,
  kSlotCount
};

inline constexpr std::size_t kNumberSlots = kTextY;
inline constexpr std::size_t kFirstText = kOpacity;
inline constexpr std::size_t kTextSlots = kIconData - kFirstText;

inline constexpr std::string_view kShadowReference = "url(#drop_shadow)";

// What fills the slots of one badge, before any text is made.
struct SlotValues {
  std::array<std::int64_t, kNumberSlots> numbers;
  double textY;
  std::array<std::string_view, kTextSlots> texts;  // slot kFirstText + i at i

  std::string_view text(Slot slot) const noexcept { return texts[slot - kFirstText]; }
};

// The values of `badge` drawn with `g`. The texts point into the badge and
// into static storage.
inline SlotValues slotValues(const BadgeRecord& badge, const Geometry& g) noexcept {
  SlotValues v;
  v.numbers[kWidth] = g.width;
  v.numbers[kHeight] = g.height;
  v.numbers[kFontSize] = g.fontSize;
  v.numbers[kDx] = badge.dx;
  v.numbers[kDy] = badge.dy;
  v.numbers[kLabelBoxWidth] = g.labelBoxWidth;
  v.numbers[kValueBoxX] = g.valueBoxX;
  v.numbers[kValueBoxWidth] = g.valueBoxWidth;
  v.numbers[kEndCapX] = g.endCapX;
  v.numbers[kLabelTextX] = g.labelTextX;
  v.numbers[kValueTextX] = g.valueTextX;
  v.textY = g.textY;
  const auto set = [&v](Slot slot, std::string_view text) { v.texts[slot - kFirstText] = text; };
  set(kOpacity, g.opacity);
  set(kRadius, g.radiusText);
  set(kLabelFilter, badge.label_shadow ? kShadowReference : std::string_view());
  set(kValueFilter, badge.value_shadow ? kShadowReference : std::string_view());
  set(kLabelColor, badge.label_color);
  set(kValueColor, badge.value_color);
  set(kLabelTextColor, badge.label_text_color);
  set(kValueTextColor, badge.value_text_color);
  set(kFont, badge.font);
  set(kIconColor, badge.image_color);
  set(kLabel, badge.label);
  set(kValue, badge.value);
  return v;
}

}  // namespace emblemwright::internal
