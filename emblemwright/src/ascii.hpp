// ASCII text helpers for the markup and CSS the logo code reads: XML white
// space, case-blind comparison and search. Non-ASCII bytes compare as they
// are.
#pragma once

#include <cstddef>
#include <string_view>

namespace emblemwright::internal {

// XML's white space, which is also CSS's (less the form feed).
constexpr bool isXmlSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

constexpr char lowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

constexpr bool equalsNoCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

constexpr bool startsNoCase(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// The offset of `needle` in `text` from `from` on, ignoring ASCII case.
constexpr std::size_t findNoCase(std::string_view text, std::string_view needle,
                                 std::size_t from = 0) noexcept {
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
    if (equalsNoCase(text.substr(at, needle.size()), needle)) return at;
  }
  return std::string_view::npos;
}
static_assert(findNoCase("a URL(b", "url(") == 2);
static_assert(findNoCase("url(", "url(", 1) == std::string_view::npos);

// `text` without XML white space at either end.
constexpr std::string_view trimmed(std::string_view text) noexcept {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}
static_assert(trimmed(" \t#a\n") == "#a");

}  // namespace emblemwright::internal
