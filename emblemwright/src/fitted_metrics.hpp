// What the fitted layout adds to the font metrics: the face its styles
// name, and one fast path of its own: a text of plain ASCII (what most
// badges hold) put in capitals eight letters at a time, where the Unicode
// mapping of metrics::upperCase would read it a code point at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "emblemwright/metrics/measure.hpp"

namespace emblemwright::internal {

using metrics::Face;

// An ASCII text put in capitals: a byte from 'a' to 'z' has its top bit
// set once 0x80 - 'a' is added and not once 0x80 - 'z' - 1 is, and loses
// 0x20. (The Unicode simple mapping of ASCII letters is just that.)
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
  for (; at < upper.size(); ++at) {
    if (upper[at] >= 'a' && upper[at] <= 'z') upper[at] = static_cast<char>(upper[at] - 'a' + 'A');
  }
}

}  // namespace emblemwright::internal
