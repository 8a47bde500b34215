// Decoding UTF-8 one code point at a time, strictly: overlong forms,
// surrogates and code points past U+10FFFF are invalid. measureText and the
// fitted layout's well-formed texts read texts through this one decoder, so
// they agree on what is invalid and how many replacement characters it
// becomes.
#pragma once

#include <cstddef>
#include <string_view>

namespace metrics {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Step {
  char32_t codePoint;  // kReplacementCharacter when !valid
  std::size_t length;  // bytes read, at least 1
  bool valid;
};

// The code point that starts at text[at], or the invalid sequence there:
// the longest start of a well-formed sequence (at least one byte), which
// counts as one U+FFFD. `E2 82 41` is one U+FFFD and `A`; `80 80` is two.
// @pre at < text.size()
constexpr Utf8Step decodeUtf8(std::string_view text, std::size_t at) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t need = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return {kReplacementCharacter, 1, false};
  }
  std::size_t used = 1;
  for (; used <= need; ++used) {
    if (at + used >= text.size()) return {kReplacementCharacter, used, false};
    const unsigned next = byte(at + used);
    if (next < low || next > high) return {kReplacementCharacter, used, false};
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (next & 0x3F);
  }
  return {cp, used, true};
}

static_assert(decodeUtf8("A", 0).codePoint == U'A');
static_assert(decodeUtf8("\xE2\x9D\xA4", 0).codePoint == 0x2764 && decodeUtf8("\xE2\x9D\xA4", 0).length == 3);
static_assert(!decodeUtf8("\xE2\x82\x41", 0).valid && decodeUtf8("\xE2\x82\x41", 0).length == 2);
static_assert(!decodeUtf8("\xC0\xAF", 0).valid && decodeUtf8("\xC0\xAF", 0).length == 1);
static_assert(!decodeUtf8("\xED\xA0\x80", 0).valid && decodeUtf8("\xED\xA0\x80", 0).length == 1);
static_assert(decodeUtf8("\xF0\x9F\x98\x80", 0).codePoint == 0x1F600);

}  // namespace metrics
