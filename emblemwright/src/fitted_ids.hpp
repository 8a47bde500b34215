// The ids of a fitted document (its gradient, clip path and shadow filter)
// end in a suffix of the badge's own: eight hex digits of a hash of the
// record, or the caller's id_suffix. Badges inlined in one page then never
// share an id unless they are the same badge, and the same badge always
// gives the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "emblemwright/badge.hpp"

namespace emblemwright::internal {

// A 64-bit hash built a word at a time, as the record's texts are short
// and rendered often. Words are assembled little-endian from bytes, so
// every host gives the same ids; the record's fields are fed in a fixed
// order, each text after its length, so no two field lists run together.
class IdHash {
 public:
  constexpr void add(std::uint64_t word) noexcept {
    state_ = (state_ ^ word) * kMultiplier;
    state_ ^= state_ >> 29;
  }

  constexpr void add(std::string_view text) noexcept {
    add(static_cast<std::uint64_t>(text.size()));
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) add(wordAt(text, at, 8));
    if (at < text.size()) add(wordAt(text, at, text.size() - at));
  }

  // The state mixed down to 32 bits (the finaliser of MurmurHash3's 64-bit
  // variant, then the upper half folded in).
  constexpr std::uint32_t value() const noexcept {
    std::uint64_t h = state_;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53u;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

 private:
  static constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15u;

  static constexpr std::uint64_t wordAt(std::string_view text, std::size_t at, std::size_t count) noexcept {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i)
      word |= std::uint64_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
    return word;
  }

  std::uint64_t state_ = 0x6a09e667f3bcc908u;
};

inline constexpr std::size_t kHashSuffixLength = 8;

// The hash's value as eight lower-case hex digits.
constexpr std::array<char, kHashSuffixLength> hexSuffix(std::uint32_t value) noexcept {
  std::array<char, kHashSuffixLength> digits{};
  for (std::size_t i = 0; i < digits.size(); ++i) {
    digits[digits.size() - 1 - i] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  }
  return digits;
}

static_assert(hexSuffix(0x01abcdefu)[0] == '0' && hexSuffix(0x01abcdefu)[7] == 'f');
static_assert([] {
  IdHash empty, a, ab, abLonger;
  a.add("a");
  ab.add("a");
  ab.add("b");
  abLonger.add("ab");
  return empty.value() != a.value() && ab.value() != abLonger.value() && a.value() == [] {
    IdHash again;
    again.add("a");
    return again.value();
  }();
}());

// The hash of every field of `badge` that reaches its fitted document.
std::uint32_t recordHash(const BadgeRecord& badge) noexcept;

}  // namespace emblemwright::internal
