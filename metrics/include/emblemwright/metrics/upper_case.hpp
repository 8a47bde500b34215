// Texts in capitals, by the Unicode simple upper-case mapping: each code
// point becomes at most one other, the same in every language, so ß stays
// ß, ÿ becomes Ÿ and both Greek sigmas become Σ. Language rules (Turkish
// dotted i, Greek accents dropped in capitals) and the mappings that make
// one character several (ß to SS) are left out: the result is the same
// everywhere and keeps the text's characters where they were.
//
// Texts are UTF-8. An invalid sequence is copied as it is, byte for byte,
// so that whatever replaces it later (as measureText counts each as one
// U+FFFD) sees the same bytes as in the text before.
#pragma once

#include <string>
#include <string_view>

#include "emblemwright/metrics/export.hpp"

namespace metrics {

// The simple upper case of one code point; the code point itself when it
// has none (capitals, digits, CJK, emoji, anything past U+10FFFF).
METRICS_API char32_t upperCaseOf(char32_t codePoint) noexcept;

// `utf8` with every code point in its simple upper case.
METRICS_API std::string upperCase(std::string_view utf8);

// `utf8` with its first code point in its simple upper case and the rest as
// it is: "stars" becomes "Stars". An empty text, or one that starts with an
// invalid sequence, comes back unchanged.
METRICS_API std::string upperCaseFirst(std::string_view utf8);

// The version of Unicode the mapping comes from, such as "15.0.0".
METRICS_API std::string_view upperCaseUnicodeVersion() noexcept;

}  // namespace metrics
