// XXH64, the 64-bit xxHash, for the service's entity tags: a badge's bytes
// are hashed once per drawing, and at about a kilobyte a byte-at-a-time
// hash was the largest single cost of answering a new URL. This one takes
// 32 bytes a step in four independent lanes. Not for secrets: an entity
// tag only has to change when the bytes do.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace emblem::serve::internal {

inline constexpr std::uint64_t kXxPrime1 = 0x9E3779B185EBCA87ull;
inline constexpr std::uint64_t kXxPrime2 = 0xC2B2AE3D27D4EB4Full;
inline constexpr std::uint64_t kXxPrime3 = 0x165667B19E3779F9ull;
inline constexpr std::uint64_t kXxPrime4 = 0x85EBCA77C2B2AE63ull;
inline constexpr std::uint64_t kXxPrime5 = 0x27D4EB2F165667C5ull;

constexpr std::uint64_t rotl64(std::uint64_t x, int r) noexcept { return (x << r) | (x >> (64 - r)); }

// Little-endian from bytes, so that the tag is the same on every host and
// the input needs no alignment. At run time one unaligned load (swapped on
// a big-endian host); the byte loop is for constant evaluation.
constexpr std::uint64_t readLe(std::string_view s, std::size_t at, int bytes) noexcept {
  if (!std::is_constant_evaluated()) {
    std::uint64_t v = 0;
    std::memcpy(&v, s.data() + at, static_cast<std::size_t>(bytes));
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v) >> (64 - 8 * bytes);
    return v;
  }
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

constexpr std::uint64_t xxRound(std::uint64_t acc, std::uint64_t input) noexcept {
  return rotl64(acc + input * kXxPrime2, 31) * kXxPrime1;
}

constexpr std::uint64_t xxMerge(std::uint64_t acc, std::uint64_t lane) noexcept {
  return (acc ^ xxRound(0, lane)) * kXxPrime1 + kXxPrime4;
}

// XXH64 of `bytes` with `seed`, as the reference implementation computes it.
constexpr std::uint64_t xxhash64(std::string_view bytes, std::uint64_t seed = 0) noexcept {
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  std::uint64_t h;
  if (size >= 32) {
    std::uint64_t v1 = seed + kXxPrime1 + kXxPrime2, v2 = seed + kXxPrime2, v3 = seed, v4 = seed - kXxPrime1;
    for (; at + 32 <= size; at += 32) {
      v1 = xxRound(v1, readLe(bytes, at, 8));
      v2 = xxRound(v2, readLe(bytes, at + 8, 8));
      v3 = xxRound(v3, readLe(bytes, at + 16, 8));
      v4 = xxRound(v4, readLe(bytes, at + 24, 8));
    }
    h = rotl64(v1, 1) + rotl64(v2, 7) + rotl64(v3, 12) + rotl64(v4, 18);
    h = xxMerge(xxMerge(xxMerge(xxMerge(h, v1), v2), v3), v4);
  } else {
    h = seed + kXxPrime5;
  }
  h += size;
  for (; at + 8 <= size; at += 8)
    h = rotl64(h ^ xxRound(0, readLe(bytes, at, 8)), 27) * kXxPrime1 + kXxPrime4;
  if (at + 4 <= size) {
    h = rotl64(h ^ (readLe(bytes, at, 4) * kXxPrime1), 23) * kXxPrime2 + kXxPrime3;
    at += 4;
  }
  for (; at < size; ++at) h = rotl64(h ^ (static_cast<unsigned char>(bytes[at]) * kXxPrime5), 11) * kXxPrime1;
  h ^= h >> 33;
  h *= kXxPrime2;
  h ^= h >> 29;
  h *= kXxPrime3;
  h ^= h >> 32;
  return h;
}

// Known answers of the reference implementation (xxhsum -H1): every path
// through the tail, and the 32-byte lanes.
static_assert(xxhash64("") == 0xEF46DB3751D8E999ull);
static_assert(xxhash64("a") == 0xD24EC4F1A98C6E5Bull);
static_assert(xxhash64("abc") == 0x44BC2CF5AD770999ull);
static_assert(xxhash64("abcd") == 0xDE0327B0D25D92CCull);
static_assert(xxhash64("abcdefgh") == 0x3AD351775B4634B7ull);
static_assert(xxhash64("abcdefghijk") == 0x814E257441CF78E0ull);
static_assert(xxhash64("abcdefghijklmnopqrstuvwxyz012345") == 0xBF2CD639B4143B80ull);
static_assert(xxhash64("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUV") ==
              0xCCD0EFA35257EE0Aull);

}  // namespace emblem::serve::internal
