// Checked signed 64-bit arithmetic for the geometry. An overflow there is a
// failure the user sees ("over- or underflow"), never undefined behaviour,
// so every step goes through one of these instead of a bare operator. They
// are constexpr so that a layout can fold its fixed numbers while compiling.
#pragma once

#include <cstdint>

namespace emblemwright::internal {

// Raises the OverflowError; kept out of line so the fast paths stay small.
[[noreturn]] void raiseOverflow();

[[nodiscard]] constexpr std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) raiseOverflow();
  return r;
}

[[nodiscard]] constexpr std::int64_t checkedSub(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) raiseOverflow();
  return r;
}

[[nodiscard]] constexpr std::int64_t checkedMul(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) raiseOverflow();
  return r;
}

}  // namespace emblemwright::internal
