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

#include "emblemwright/svgtext/escape.hpp"

namespace emblemwright::internal {

// What reading a text told besides its hash: whether every byte was
// printable ASCII (0x20-0x7E or 0x7F); whether it was bare: ASCII with no
// space or control byte at all, so that a renderer draws it as it is; and
// whether it was plain: no byte that a text run or an attribute value
// escapes (< > & " and the apostrophe).
struct TextBytes {
  bool printable;
  bool bare;
  bool plain;
};

// What the words of a few texts (IdHash::addText's) tell about their
// bytes: whether all are printable ASCII, whether the first and the second
// text are bare, and whether the first kPlainWords texts are plain
// (TextBytes). The words are looked at sixteen bytes at a time, as signed
// bytes (those from 0x80 on below zero): the look at each text of a record
// then costs a few vector instructions, where a look a word at a time needs
// more constants than there are registers.
struct TextLooks {
  bool printable;
  bool firstBare;
  bool secondBare;
  bool plain;
};
template <std::size_t kPlainWords, std::size_t N>
[[gnu::always_inline]] inline TextLooks lookAt(const std::array<std::uint64_t, N>& words) noexcept {
  static_assert(N % 2 == 0 && N >= 2 && kPlainWords <= N);
  using Words = std::uint64_t __attribute__((vector_size(16)));
  using Bytes = signed char __attribute__((vector_size(16)));
  Bytes printable = ~Bytes{}, special{};
  for (std::size_t i = 0; i < N; i += 2) {
    const Bytes b = std::bit_cast<Bytes>(Words{words[i], words[i + 1]});
    printable &= b > 0x1f;
    // As svgtext's word test does: b | 2 is '>' exactly for '<' and '>',
    // b | 4 is '&' exactly for '"' and '&'.
    const Bytes found = ((b | 2) == '>') | ((b | 4) == '&') | (b == '\'');
    if (i + 2 <= kPlainWords) {
      special |= found;
    } else if (i < kPlainWords) {
      special |= found & std::bit_cast<Bytes>(Words{~std::uint64_t{0}, 0});
    }
  }
  const Words bare = std::bit_cast<Words>(std::bit_cast<Bytes>(Words{words[0], words[1]}) > 0x20);
  const Words all = std::bit_cast<Words>(printable), any = std::bit_cast<Words>(special);
  return {(all[0] & all[1]) == ~std::uint64_t{0}, bare[0] == ~std::uint64_t{0}, bare[1] == ~std::uint64_t{0},
          (any[0] | any[1]) == 0};
}

// A 64-bit hash built a word at a time, as the record's texts are short
// and rendered often. Words are little-endian whatever the host, so every
// machine gives the same ids; a text's length goes into its last word (or
// first, from 8 bytes on), so no two lists of fields run together. Each
// text read gives a word that lookAt looks at with the others' (TextBytes),
// which spares the common record the well-formed check, the white-space
// collapsing and the escaping.
class IdHash {
 public:
  constexpr void add(std::uint64_t word) noexcept { state_ = mixed(state_, word); }

  // Feeds `text` (when kFeed; otherwise only looks at its bytes).
  template <bool kFeed = true>
  [[gnu::always_inline]] constexpr TextBytes add(std::string_view text) noexcept {
    if (std::is_constant_evaluated()) return addBytes(text);
    const std::uint64_t look = addText<kFeed>(text);
    const TextLooks looks = lookAt<2>(std::array{look, look});
    return {looks.printable, looks.firstBare, looks.plain};
  }

  // What add(text) does for a reader of many texts (the record's scan): it
  // returns a word that tells lookAt what the text's bytes are. A text
  // under 8 bytes, nearly every one, is one word, and that is the word
  // returned, the bytes past it read as '!', which passes every look; a
  // longer one is looked at as it is read, and stands for itself with a
  // word that has a control byte where it is not printable, a space where
  // it is not bare and a '<' where it has a byte to escape.
  template <bool kFeed>
  [[gnu::always_inline]] std::uint64_t addText(std::string_view text) noexcept {
    const std::size_t n = text.size();
    if (n >= 8) [[unlikely]] {
      const LongText read = readLong(state_, text, kFeed);
      state_ = read.state;
      return read.stand;
    }
    const std::uint64_t word = shortWord(text.data(), n);
    if constexpr (kFeed) add(word | std::uint64_t{n} << 56);
    return word | kPlainWord << (8 * n);
  }

  // A word of no text, for lookAt: printable, bare and plain.
  static constexpr std::uint64_t kPlainWord = 0x2121212121212121u;

  // What add(text) does, a byte at a time: the path constant evaluation
  // takes, and the reference the word-wise one is tested against. (A byte below
  // 0x20 makes the word tests above borrow into the next byte, but such a
  // byte has already made the text neither printable nor bare; the look for
  // special bytes borrows only from a special byte.)
  constexpr TextBytes addBytes(std::string_view text) noexcept {
    const std::size_t n = text.size();
    TextBytes bytes{true, true, true};
    const auto byteAt = [&](std::size_t i) -> std::uint64_t {
      const auto byte = static_cast<unsigned char>(text[i]);
      bytes.printable = bytes.printable && byte >= 0x20 && byte < 0x80;
      bytes.bare = bytes.bare && byte > 0x20 && byte < 0x80;
      bytes.plain = bytes.plain && !svgtext::needsEscape(text[i], svgtext::Escape::text);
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
  static constexpr std::uint64_t kBytes = 0x0101010101010101u;
  static constexpr std::uint64_t kTops = 0x8080808080808080u;

  static constexpr std::uint64_t mixed(std::uint64_t state, std::uint64_t word) noexcept {
    state = (state ^ word) * kMultiplier;
    return state ^ (state >> 29);
  }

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

  // The bytes of a text under 8 bytes as one little-endian word, read in
  // two halves that overlap where it is shorter than 8, or as its first,
  // middle and last byte where it is shorter than 4 (which cover them
  // all); nothing past the text is read.
  static std::uint64_t shortWord(const char* p, std::size_t n) noexcept {
    if (n >= 4) return load<std::uint32_t>(p) | load<std::uint32_t>(p + n - 4) << (8 * (n - 4));
    if (n == 0) return 0;
    const auto byte = [p](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    };
    return byte(0) | byte(n / 2) | byte(n - 1);
  }

  struct LongText {
    std::uint64_t state;
    std::uint64_t stand;  // the word that stands for the text
  };

  // A text of 8 bytes or more: its length, its whole words, and the bytes
  // after them read as the word that ends the text, reaching back into it,
  // then shifted into place: `abcdefghij` ends in the word `cdefghij`,
  // shifted to `ij`. Out of line, as few texts are this long; state in and
  // out by value, so that the hash of a scan stays in a register.
  [[gnu::noinline]] static LongText readLong(std::uint64_t state, std::string_view text, bool feed) noexcept {
    const char* const p = text.data();
    const std::size_t n = text.size();
    std::uint64_t outside = 0, notBare = 0;
    bool special = false;
    const auto take = [&](std::uint64_t word, std::uint64_t fed) {
      outside |= (word - kBytes * 0x20) | word;
      notBare |= (word - kBytes * 0x21) | word;
      special = special || svgtext::internal::hasSpecialByte(word, svgtext::Escape::text);
      if (feed) state = mixed(state, fed);
    };
    if (feed) state = mixed(state, n);
    std::size_t at = 0;
    for (; at + 8 <= n; at += 8) {
      const std::uint64_t word = load<std::uint64_t>(p + at);
      take(word, word);
    }
    if (at != n) {
      const std::uint64_t last = load<std::uint64_t>(p + n - 8);
      take(last, last >> (8 * (8 - (n - at))));
    }
    std::uint64_t stand = kPlainWord;
    if ((outside & kTops) != 0) {
      stand = (stand & ~std::uint64_t{0xff}) | 0x01;
    } else if ((notBare & kTops) != 0) {
      stand = (stand & ~std::uint64_t{0xff}) | ' ';
    }
    if (special) stand = (stand & ~std::uint64_t{0xff00}) | std::uint64_t{'<'} << 8;
    return {state, stand};
  }

  std::uint64_t state_ = 0x6a09e667f3bcc908u;
};

inline constexpr std::size_t kHashSuffixLength = 8;

// The hash's value as eight lower-case hex digits, made a word at a time:
// the nibbles spread one to a byte, the first digit in the lowest byte,
// then '0' added to each, and 'a' - '0' - 10 more to those above 9.
constexpr std::array<char, kHashSuffixLength> hexSuffix(std::uint32_t value) noexcept {
  constexpr std::uint64_t kBytes = 0x0101010101010101u;
  std::uint64_t v = value;
  v = (v | v << 16) & 0x0000ffff0000ffffu;
  v = (v | v << 8) & 0x00ff00ff00ff00ffu;
  v = (v | v << 4) & 0x0f0f0f0f0f0f0f0fu;
  v = __builtin_bswap64(v);  // the first digit is the top nibble
  const std::uint64_t above9 = ((v + kBytes * 6) >> 4) & kBytes;
  const std::uint64_t digits = v + kBytes * '0' + above9 * ('a' - '0' - 10);
  std::array<char, kHashSuffixLength> text{};
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(digits >> (8 * i));
  return text;
}

constexpr std::uint32_t hashOf(std::string_view text) noexcept {
  IdHash hash;
  hash.add(text);
  return hash.value();
}

static_assert([] {
  constexpr std::string_view kWant = "01abcdef";
  const std::array<char, kHashSuffixLength> text = hexSuffix(0x01abcdefu);
  return std::string_view(text.data(), text.size()) == kWant && hexSuffix(0x9f00a0ffu)[0] == '9' &&
         hexSuffix(0x9f00a0ffu)[4] == 'a' && hexSuffix(0xffffffffu)[7] == 'f' && hexSuffix(0)[3] == '0';
}());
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
  const TextBytes control = IdHash{}.add("\x01"), space = IdHash{}.add(" ~"), bare = IdHash{}.add("a~"),
                  quote = IdHash{}.add("'");
  return ab.value() != abJoined.value() && !control.printable && !control.bare && space.printable &&
         !space.bare && bare.bare && bare.plain && !quote.plain && quote.bare;
}());

}  // namespace emblemwright::internal
