// What the fitted layout adds to the font metrics: the face its styles
// name, and one fast path of its own: a text of plain ASCII (what most
// badges hold) put in capitals eight letters at a time, where the Unicode
// mapping of metrics::upperCase would read it a code point at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "emblemwright/metrics/measure.hpp"

namespace emblemwright::internal {

using metrics::Face;

// An ASCII text put in capitals: a byte from 'a' to 'z' has its top bit
// set once 0x80 - 'a' is added and not once 0x80 - 'z' - 1 is, and loses
// 0x20. (The Unicode simple mapping of ASCII letters is just that.) As
// casing a capital changes nothing, the text is cased in words that
// overlap where it is not a whole number of them: `passing` is `pass`
// and `sing`, 4 bytes each, cased as one word.
// @pre every byte of the `size` bytes at `text` is below 0x80
inline void asciiUpperCase(char* text, std::size_t size) noexcept {
  constexpr std::uint64_t kBytes = 0x0101010101010101u;
  const auto upper = [](std::uint64_t word) {
    const std::uint64_t lower = (word + kBytes * (0x80 - 'a')) & ~(word + kBytes * (0x80 - 'z' - 1)) &
                                (kBytes * 0x80);
    return word - (lower >> 2);
  };
  if (size >= 8) {
    for (std::size_t at = 0;; at += 8) {
      if (at + 8 > size) at = size - 8;
      std::uint64_t word;
      std::memcpy(&word, text + at, 8);
      word = upper(word);
      std::memcpy(text + at, &word, 8);
      if (at + 8 == size) return;
    }
  }
  if (size >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, text, 4);
    std::memcpy(&tail, text + size - 4, 4);
    const std::uint64_t word = upper(head | std::uint64_t{tail} << 32);
    head = static_cast<std::uint32_t>(word);
    tail = static_cast<std::uint32_t>(word >> 32);
    std::memcpy(text, &head, 4);
    std::memcpy(text + size - 4, &tail, 4);
    return;
  }
  for (std::size_t at = 0; at < size; ++at) {
    if (text[at] >= 'a' && text[at] <= 'z') text[at] = static_cast<char>(text[at] - 'a' + 'A');
  }
}

inline void asciiUpperCase(std::string& text) noexcept { asciiUpperCase(text.data(), text.size()); }

}  // namespace emblemwright::internal
