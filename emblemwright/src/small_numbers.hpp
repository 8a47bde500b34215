// The texts of the numbers below 1000, which nearly every number of a
// badge is, made at compile time by svgtext's own writeInt, for the
// writers of both layouts: a copy of four bytes instead of a conversion.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "emblemwright/svgtext/convert.hpp"

namespace emblemwright::internal {

// The size rides in the fourth byte, which lands past the text where the
// four bytes are copied whole.
struct SmallNumber {
  char text[3];
  std::uint8_t size;
};
static_assert(sizeof(SmallNumber) == 4);
inline constexpr std::array<SmallNumber, 1000> kSmallNumbers = [] {
  std::array<SmallNumber, 1000> numbers{};
  for (std::size_t value = 0; value < numbers.size(); ++value) {
    char text[svgtext::kMaxIntText]{};
    const char* const end = svgtext::writeInt(text, static_cast<std::int64_t>(value));
    numbers[value].size = static_cast<std::uint8_t>(end - text);
    for (std::size_t i = 0; i < numbers[value].size; ++i) numbers[value].text[i] = text[i];
  }
  return numbers;
}();
static_assert(kSmallNumbers[7].size == 1 && kSmallNumbers[120].text[2] == '0' &&
              kSmallNumbers[999].size == 3);

}  // namespace emblemwright::internal
