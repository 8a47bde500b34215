// The ids of a fitted document (its gradient, clip path and shadow filter)
// end in a suffix of the badge's own: eight hex digits of a hash of the
// record, or the caller's id_suffix. Badges inlined in one page then never
// share an id unless they are the same badge, and the same badge always
// gives the same bytes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace emblemwright::internal {

// What reading a text told besides its hash: whether every byte was
// printable ASCII (0x20-0x7E or 0x7F), and whether it was bare: ASCII with
// no space or control byte at all, so that a renderer draws it as it is.
struct TextBytes {
  bool printable;
  bool bare;
};

// A 64-bit hash built a word at a time, as the record's texts are short
// and rendered often. Words are little-endian whatever the host, so every
// machine gives the same ids; a text's length goes into its last word (or
// first, from 8 bytes on), so no two lists of fields run together. While it
// reads a text it also looks at its bytes (TextBytes), which spares the
// common record the well-formed check and the white-space collapsing.
class IdHash {
 public:
  constexpr void add(std::uint64_t word) noexcept {
    state_ = (state_ ^ word) * kMultiplier;
    state_ ^= state_ >> 29;
  }

  // Feeds `text` (when kFeed; otherwise only looks at its bytes).
  template <bool kFeed = true>
  constexpr TextBytes add(std::string_view text) noexcept {
    if (std::is_constant_evaluated()) return addBytes(text);
    const char* const p = text.data();
    const std::size_t n = text.size();
    if (n == 0) {
      feed<kFeed>(0);
      return {true, true};
    }
    std::uint64_t outside = 0;  // bytes outside 0x20-0x7F
    std::uint64_t notBare = 0;  // bytes outside 0x21-0x7F
    const auto look = [&](std::uint64_t word) {
      outside |= ((word - kBytes * 0x20) | word) & kTops;
      notBare |= ((word - kBytes * 0x21) | word) & kTops;
    };
    if (n >= 8) {
      feed<kFeed>(static_cast<std::uint64_t>(n));
      std::size_t at = 0;
      for (; at + 8 <= n; at += 8) {
        const std::uint64_t word = load<std::uint64_t>(p + at);
        feed<kFeed>(word);
        look(word);
      }
      // The last bytes are read as the word that ends the text, reaching
      // back into it, then shifted into place: `abcdefghij` ends in the
      // word `cdefghij`, shifted to `ij`.
      if (at != n) {
        const std::uint64_t last = load<std::uint64_t>(p + n - 8);
        look(last);
        feed<kFeed>(last >> (8 * (8 - (n - at))));
      }
    } else {
      std::uint64_t tail = 0;
      if (n >= 4) {
        const std::uint64_t low = load<std::uint32_t>(p), high = load<std::uint32_t>(p + n - 4);
        look(low | kUpperBang);
        look(high | kUpperBang);
        tail = low | high << (8 * (n - 4));
      } else {
        for (std::size_t i = 0; i < n; ++i)
          tail |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        look(tail | (kBytes * 0x21) << (8 * n));
      }
      feed<kFeed>(tail | std::uint64_t{n} << 56);
    }
    return {outside == 0, notBare == 0};
  }

  // What add(text) does, a byte at a time: the path constant evaluation
  // takes, and the reference the word-wise one is tested against. (A byte below
  // 0x20 makes the word tests above borrow into the next byte, but such a
  // byte has already made the text neither printable nor bare.)
  constexpr TextBytes addBytes(std::string_view text) noexcept {
    const std::size_t n = text.size();
    TextBytes bytes{true, true};
    const auto byteAt = [&](std::size_t i) -> std::uint64_t {
      const auto byte = static_cast<unsigned char>(text[i]);
      bytes.printable = bytes.printable && byte >= 0x20 && byte < 0x80;
      bytes.bare = bytes.bare && byte > 0x20 && byte < 0x80;
      return byte;
    };
    const auto wordAt = [&](std::size_t at, std::size_t count) {
      std::uint64_t word = 0;
      for (std::size_t i = 0; i < count; ++i) word |= byteAt(at + i) << (8 * i);
      return word;
    };
    if (n < 8) {
      add(wordAt(0, n) | std::uint64_t{n} << 56);
      return bytes;
    }
    add(static_cast<std::uint64_t>(n));
    std::size_t at = 0;
    for (; at + 8 <= n; at += 8) add(wordAt(at, 8));
    if (at != n) add(wordAt(at, n - at));
    return bytes;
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

  template <bool kFeed>
  constexpr void feed(std::uint64_t word) noexcept {
    if constexpr (kFeed) add(word);
  }
  static constexpr std::uint64_t kBytes = 0x0101010101010101u;
  static constexpr std::uint64_t kTops = 0x8080808080808080u;
  static constexpr std::uint64_t kUpperBang = 0x2121212100000000u;  // '!' in the four bytes a half leaves

  template <typename Word>
  static std::uint64_t load(const char* p) noexcept {
    Word word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
      if constexpr (sizeof word == 8) {
        word = __builtin_bswap64(word);
      } else {
        word = __builtin_bswap32(word);
      }
    }
    return word;
  }

  std::uint64_t state_ = 0x6a09e667f3bcc908u;
};

inline constexpr std::size_t kHashSuffixLength = 8;

// The two hex digits of every byte.
inline constexpr std::array<char, 512> kHexPairs = [] {
  std::array<char, 512> pairs{};
  for (std::size_t i = 0; i < 256; ++i) {
    pairs[2 * i] = "0123456789abcdef"[i >> 4];
    pairs[2 * i + 1] = "0123456789abcdef"[i & 0xF];
  }
  return pairs;
}();

// The hash's value as eight lower-case hex digits.
constexpr std::array<char, kHashSuffixLength> hexSuffix(std::uint32_t value) noexcept {
  std::array<char, kHashSuffixLength> digits{};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t byte = (value >> (24 - 8 * i)) & 0xFF;
    digits[2 * i] = kHexPairs[2 * byte];
    digits[2 * i + 1] = kHexPairs[2 * byte + 1];
  }
  return digits;
}

constexpr std::uint32_t hashOf(std::string_view text) noexcept {
  IdHash hash;
  hash.add(text);
  return hash.value();
}

static_assert(hexSuffix(0x01abcdefu)[0] == '0' && hexSuffix(0x01abcdefu)[7] == 'f');
// Known answers, so that a change of the hash (which changes every
// document's ids) is a decision, not an accident.
static_assert(hashOf("") == 0x05e7ebaeu);
static_assert(hashOf("build") == 0xee9fbc1du);
static_assert(hashOf("passing on all platforms") == 0x4e51222cu);
static_assert([] {
  IdHash ab, abJoined;
  ab.add("a");
  ab.add("b");
  abJoined.add("ab");
  const TextBytes control = IdHash{}.add("\x01"), space = IdHash{}.add(" ~"), bare = IdHash{}.add("a~");
  return ab.value() != abJoined.value() && !control.printable && !control.bare && space.printable &&
         !space.bare && bare.bare;
}());

}  // namespace emblemwright::internal
