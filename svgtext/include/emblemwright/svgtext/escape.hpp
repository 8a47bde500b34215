// The two escape contexts of the text form, and the one place that applies
// them. Text runs and comment bodies escape < > & " and the apostrophe;
// attribute values, always in double quotes, leave the apostrophe alone.
// Every other byte is copied as it is, so line feeds, tabs, control bytes
// and UTF-8 sequences pass through unchanged.
//
// The serialiser and the renderer's template filler both escape through
// these functions, so the two cannot disagree about a byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

namespace svgtext {

// Where a value is written, which decides how it is escaped.
enum class Escape : std::uint8_t {
  attribute,  // an attribute value in double quotes
  text,       // a text run or a comment body
};

// The most bytes one byte becomes once escaped ("&quot;", "&apos;").
inline constexpr std::size_t kMaxEntity = 6;

namespace internal {

inline constexpr std::string_view kEntities[] = {{}, "&lt;", "&gt;", "&amp;", "&quot;", "&apos;"};
// How many bytes longer each entity is than the byte it replaces.
inline constexpr std::uint8_t kEntityGrowth[] = {0, 3, 3, 4, 5, 5};

// For each byte, the index of its entity in kEntities (0: written as it is).
using EntityTable = std::array<std::uint8_t, 256>;

constexpr EntityTable makeEntityTable(Escape context) noexcept {
  EntityTable table{};
  table[static_cast<unsigned char>('<')] = 1;
  table[static_cast<unsigned char>('>')] = 2;
  table[static_cast<unsigned char>('&')] = 3;
  table[static_cast<unsigned char>('"')] = 4;
  if (context == Escape::text) table[static_cast<unsigned char>('\'')] = 5;
  return table;
}

inline constexpr EntityTable kAttributeEntities = makeEntityTable(Escape::attribute);
inline constexpr EntityTable kTextEntities = makeEntityTable(Escape::text);

constexpr const EntityTable& entitiesOf(Escape context) noexcept {
  return context == Escape::text ? kTextEntities : kAttributeEntities;
}

static_assert([] {
  for (std::size_t i = 1; i < std::size(kEntities); ++i) {
    if (kEntities[i].size() != kEntityGrowth[i] + 1u || kEntities[i].size() > kMaxEntity) return false;
  }
  return true;
}());

// Texts are checked eight bytes at a time: a colour or a font name has no
// special byte, and then one word compare per eight bytes and a copy in
// words is all it costs.
inline std::uint64_t loadWord(const char* p) noexcept {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}
inline std::uint32_t loadHalf(const char* p) noexcept {
  std::uint32_t half;
  std::memcpy(&half, p, sizeof half);
  return half;
}

// Whether any byte of `word` is special in `context`. (x - 0x01..) & ~x has
// a high bit set where x has a zero byte (exactly so for the lowest), and
// pairs of special bytes one bit apart are tested together: x | 0x02 is
// '>' exactly for '<' and '>', x | 0x04 is '&' exactly for '"' and '&'.
inline bool hasSpecialByte(std::uint64_t word, Escape context) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const auto zeroIn = [](std::uint64_t x) { return (x - kOnes) & ~x; };
  std::uint64_t found = zeroIn((word | (kOnes * 0x02)) ^ (kOnes * '>')) |
                        zeroIn((word | (kOnes * 0x04)) ^ (kOnes * '&'));
  if (context == Escape::text) found |= zeroIn(word ^ (kOnes * '\''));
  return (found & kHighs) != 0;
}
static_assert(('<' | 0x02) == '>' && ('"' | 0x04) == '&');

// Whether `text` holds a byte that `context` escapes. Texts shorter than a
// word are read in two overlapping halves, or bytewise below four bytes;
// nothing past the text is read.
inline bool hasSpecialBytes(std::string_view text, Escape context) noexcept {
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      if (hasSpecialByte(loadWord(p + i), context)) return true;
    }
    return hasSpecialByte(loadWord(p + n - 8), context);
  }
  if (n >= 4) {
    return hasSpecialByte(loadHalf(p) | std::uint64_t{loadHalf(p + n - 4)} << 32, context);
  }
  const EntityTable& entities = entitiesOf(context);
  for (std::size_t i = 0; i < n; ++i) {
    if (entities[static_cast<unsigned char>(p[i])] != 0) return true;
  }
  return false;
}

// Copies `text` to `out` in words, the last one overlapping the one before.
inline char* copyInWords(char* out, std::string_view text) noexcept {
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(out + i, p + i, 8);
    std::memcpy(out + n - 8, p + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, p, 4);
    std::memcpy(out + n - 4, p + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = p[i];
  }
  return out + n;
}

// Copies `text`, of at most 16 bytes, to `out` and tells whether it holds a
// byte that `context` escapes. The text is read in at most two words that
// overlap where it is shorter (three bytes where it is shorter than four:
// the first, the middle and the last cover them all), never past its end,
// and each word is checked as it passes; the zero bytes around a short one
// are never special. Inlined into a writer, its word constants stay in
// registers from one text to the next; as a call it cost half as much
// again.
template <Escape context>
[[gnu::always_inline]] inline bool copyShortChecked(char* out, std::string_view text) noexcept {
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    const std::uint64_t head = loadWord(p);
    const std::uint64_t tail = loadWord(p + n - 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
    return hasSpecialByte(head, context) || hasSpecialByte(tail, context);
  }
  if (n >= 4) {
    const std::uint32_t head = loadHalf(p);
    const std::uint32_t tail = loadHalf(p + n - 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
    return hasSpecialByte(head | std::uint64_t{tail} << 32, context);
  }
  if (n == 0) return false;
  const auto first = static_cast<unsigned char>(p[0]);
  const auto middle = static_cast<unsigned char>(p[n / 2]);
  const auto last = static_cast<unsigned char>(p[n - 1]);
  out[0] = static_cast<char>(first);
  out[n / 2] = static_cast<char>(middle);
  out[n - 1] = static_cast<char>(last);
  return hasSpecialByte(first | std::uint64_t{middle} << 8 | std::uint64_t{last} << 16, context);
}

}  // namespace internal

// Whether `byte` is replaced by an entity in `context`.
constexpr bool needsEscape(char byte, Escape context) noexcept {
  return internal::entitiesOf(context)[static_cast<unsigned char>(byte)] != 0;
}

// The size of `text` once escaped for `context`.
constexpr std::size_t escapedSize(std::string_view text, Escape context) noexcept {
  if (!std::is_constant_evaluated() && !internal::hasSpecialBytes(text, context)) return text.size();
  const internal::EntityTable& entities = internal::entitiesOf(context);
  std::size_t size = text.size();
  for (char c : text) size += internal::kEntityGrowth[entities[static_cast<unsigned char>(c)]];
  return size;
}

// Writes `text` escaped for `context` at `out` and returns the end of what
// it wrote, `out + escapedSize(text, context)`.
inline char* writeEscaped(char* out, std::string_view text, Escape context) noexcept {
  // A text without special bytes is checked and copied in the same pass,
  // a word at a time; one with any is written again byte by byte.
  const char* const p = text.data();
  const std::size_t n = text.size();
  if (n >= 8) {
    bool plain = true;
    for (std::size_t i = 0; plain && i + 8 < n; i += 8) {
      const std::uint64_t word = internal::loadWord(p + i);
      plain = !internal::hasSpecialByte(word, context);
      std::memcpy(out + i, &word, sizeof word);
    }
    if (plain) {
      const std::uint64_t last = internal::loadWord(p + n - 8);
      if (!internal::hasSpecialByte(last, context)) {
        std::memcpy(out + n - 8, &last, sizeof last);
        return out + n;
      }
    }
  } else if (n >= 4 && !internal::hasSpecialBytes(text, context)) {
    return internal::copyInWords(out, text);
  }
  const internal::EntityTable& entities = internal::entitiesOf(context);
  for (char c : text) {
    const std::uint8_t entity = entities[static_cast<unsigned char>(c)];
    if (entity == 0) {
      *out++ = c;
    } else {
      const std::string_view replacement = internal::kEntities[entity];
      std::memcpy(out, replacement.data(), replacement.size());
      out += replacement.size();
    }
  }
  return out;
}

// Appends `text` escaped for `context` to `out`. A long value with few
// special bytes (an icon's base64 text has none) is copied in runs.
inline void appendEscaped(std::string& out, std::string_view text, Escape context) {
  const internal::EntityTable& entities = internal::entitiesOf(context);
  const char* const end = text.data() + text.size();
  const char* run = text.data();
  for (const char* p = run; p != end; ++p) {
    const std::uint8_t entity = entities[static_cast<unsigned char>(*p)];
    if (entity == 0) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    out.append(internal::kEntities[entity]);
    run = p + 1;
  }
  out.append(run, static_cast<std::size_t>(end - run));
}

}  // namespace svgtext
