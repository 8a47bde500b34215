// MurmurHash3, x86 32-bit variant: the hash that places attribute names in
// their table slots, and so decides the written attribute order. It lives
// here rather than behind std::hash because that order is part of the file
// format and must come out the same from every compiler and host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace svgtext::internal {

constexpr std::uint32_t rotl32(std::uint32_t x, int r) noexcept { return (x << r) | (x >> (32 - r)); }

// Final avalanche: every input bit reaches every output bit.
constexpr std::uint32_t fmix32(std::uint32_t h) noexcept {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

constexpr std::uint32_t byteAt(std::string_view key, std::size_t i) noexcept {
  return static_cast<unsigned char>(key[i]);
}

// The hash of the bytes of `key` with `seed`. Blocks are assembled
// little-endian from single bytes: the input has no alignment guarantee, and
// the result must not depend on the host's byte order. Only the low 32 bits
// of the length enter the final mix, as in the 32-bit definition.
constexpr std::uint32_t murmur3x86_32(std::string_view key, std::uint32_t seed) noexcept {
  constexpr std::uint32_t c1 = 0xcc9e2d51u;
  constexpr std::uint32_t c2 = 0x1b873593u;

  const std::size_t length = key.size();
  const std::size_t body = length & ~std::size_t{3};
  std::uint32_t h = seed;

  for (std::size_t i = 0; i < body; i += 4) {
    std::uint32_t k = byteAt(key, i) | byteAt(key, i + 1) << 8 | byteAt(key, i + 2) << 16 |
                      byteAt(key, i + 3) << 24;
    k *= c1;
    k = rotl32(k, 15);
    k *= c2;
    h ^= k;
    h = rotl32(h, 13);
    h = h * 5 + 0xe6546b64u;
  }

  std::uint32_t k = 0;
  switch (length & 3) {
    case 3: k ^= byteAt(key, body + 2) << 16; [[fallthrough]];
    case 2: k ^= byteAt(key, body + 1) << 8; [[fallthrough]];
    case 1:
      k ^= byteAt(key, body);
      k *= c1;
      k = rotl32(k, 15);
      k *= c2;
      h ^= k;
      break;
    default: break;
  }

  return fmix32(h ^ static_cast<std::uint32_t>(length));
}

static_assert(murmur3x86_32("", 0) == 0);
static_assert(murmur3x86_32("", 1) == 0x514e28b7u);
static_assert(murmur3x86_32("hello", 0) == 0x248bfa47u);
static_assert(murmur3x86_32("style", 0) == 0x554ee944u);

}  // namespace svgtext::internal
