// What the fitted layout asks of the font metrics: the advance of a text in
// a face, the count of characters letter spacing goes between, and the
// capitals of a text. One small adapter, so that the layout does not care
// how the metrics library spells these.
//
// Until the metrics library has a bold face and Unicode case mappings, the
// bold face is measured as the regular one widened by a seventh (about what
// DejaVu Sans Bold is on average; a text of its widest letters leans a unit
// into its padding), and only ASCII letters are upper-cased.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "emblemwright/metrics/measure.hpp"

namespace emblemwright::internal {

enum class Face : unsigned char { regular, bold };

// The advance of `text` in `face`, in font units (metrics::kUnitsPerEm an em).
inline std::int64_t faceAdvance(std::string_view text, Face face) noexcept {
  const std::int64_t regular = metrics::textAdvance(text);
  return face == Face::bold ? (regular * 8 + 6) / 7 : regular;
}

// How many characters `text` draws, each followed by the letter spacing:
// its code points (the texts are well-formed UTF-8 by then).
inline std::int64_t drawnCharacters(std::string_view text) noexcept {
  std::int64_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

inline char asciiUpper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// An ASCII text put in capitals, eight letters at a time: a byte from 'a' to
// 'z' has its top bit set once 0x80 - 'a' is added and not once 0x80 - 'z'
// - 1 is, and loses 0x20. (Every case mapping agrees on ASCII letters.)
// @pre every byte of `upper` is below 0x80
inline void asciiUpperCase(std::string& upper) noexcept {
  constexpr std::uint64_t kBytes = 0x0101010101010101u;
  std::size_t at = 0;
  for (; at + 8 <= upper.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, upper.data() + at, 8);
    const std::uint64_t lower = (word + kBytes * (0x80 - 'a')) & ~(word + kBytes * (0x80 - 'z' - 1)) &
                                (kBytes * 0x80);
    word -= lower >> 2;
    std::memcpy(upper.data() + at, &word, 8);
  }
  for (; at < upper.size(); ++at) upper[at] = asciiUpper(upper[at]);
}

// `text` in capitals.
inline std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = asciiUpper(c);
  return upper;
}

// `text` with its first character in capitals.
inline std::string upperCaseFirst(std::string_view text) {
  std::string upper(text);
  if (!upper.empty()) upper[0] = asciiUpper(upper[0]);
  return upper;
}

}  // namespace emblemwright::internal
