// The portable base64 core: bytes in, one unbroken run of base64 characters
// out, written into a buffer the caller sized with encodedSize. It knows
// nothing of line breaks. A vector path can use it for the bytes left after
// its last full block.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "emblemwright/svgtext/base64.hpp"

namespace svgtext::internal {

inline constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static_assert(kAlphabet.size() == 64);

// The two characters of every 12-bit value, so a 3-byte group takes two
// lookups instead of four: each entry is the 2-byte object holding the two
// characters in text order, whatever the host's byte order. 4096 pairs, 8 KiB.
using CharPair = std::array<char, 2>;
inline constexpr std::array<std::uint16_t, 4096> kPairTable = [] {
  std::array<std::uint16_t, 4096> table{};
  for (std::size_t v = 0; v < 4096; ++v) {
    table[v] = std::bit_cast<std::uint16_t>(CharPair{kAlphabet[v >> 6], kAlphabet[v & 0x3F]});
  }
  return table;
}();

// Writes the two characters of `pair` at `out`. At run time that is one
// 2-byte store: g++ leaves the char-by-char form as two, and the whole core
// runs a third slower for it.
constexpr void putPair(char* out, std::uint16_t pair) noexcept {
  if (std::is_constant_evaluated()) {
    const CharPair chars = std::bit_cast<CharPair>(pair);
    out[0] = chars[0];
    out[1] = chars[1];
  } else {
    std::memcpy(out, &pair, sizeof pair);
  }
}

// Writes the base64 text of `bytes` (with '=' padding) to `out` and returns
// the end of what it wrote, `out + encodedSize(bytes.size())`.
constexpr char* encodeScalar(std::string_view bytes, char* out) noexcept {
  const auto byteAt = [bytes](std::size_t i) -> std::uint32_t {
    return static_cast<unsigned char>(bytes[i]);
  };
  const std::size_t size = bytes.size();
  const std::size_t fullGroups = size - size % 3;
  std::size_t i = 0;
  for (; i < fullGroups; i += 3) {
    const std::uint32_t group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
    putPair(out, kPairTable[group >> 12]);
    putPair(out + 2, kPairTable[group & 0xFFF]);
    out += 4;
  }
  // `A` is written "QQ==", `AB` "QUI=".
  switch (size - i) {
    case 1: {
      const std::uint32_t group = byteAt(i);
      out[0] = kAlphabet[group >> 2];
      out[1] = kAlphabet[(group & 0x03) << 4];
      out[2] = '=';
      out[3] = '=';
      out += 4;
      break;
    }
    case 2: {
      const std::uint32_t group = byteAt(i) << 8 | byteAt(i + 1);
      out[0] = kAlphabet[group >> 10];
      out[1] = kAlphabet[(group >> 4) & 0x3F];
      out[2] = kAlphabet[(group & 0x0F) << 2];
      out[3] = '=';
      out += 4;
      break;
    }
    default: break;
  }
  return out;
}

}  // namespace svgtext::internal
