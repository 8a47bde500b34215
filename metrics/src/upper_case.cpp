// upperCase and its parts, over the generated runs of upper_case_table.hpp:
// ASCII by arithmetic, anything else by a binary search for its run.
#include "emblemwright/metrics/upper_case.hpp"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "emblemwright/metrics/utf8.hpp"
#include "upper_case_table.hpp"

namespace metrics {
namespace {

using internal::kUpperCaseRuns;
using internal::UpperCaseRun;

constexpr char32_t lookUp(char32_t cp) noexcept {
  // The last run starting at or before cp.
  const auto* it = std::upper_bound(std::begin(kUpperCaseRuns), std::end(kUpperCaseRuns), cp,
                                    [](char32_t c, const UpperCaseRun& run) { return c < run.first; });
  if (it == std::begin(kUpperCaseRuns)) return cp;
  const UpperCaseRun& run = *std::prev(it);
  if (cp > run.last || (cp - run.first) % run.stride != 0) return cp;
  return static_cast<char32_t>(static_cast<std::int64_t>(cp) + run.delta);
}

constexpr char32_t upper(char32_t cp) noexcept {
  if (cp < 0x80) return cp >= U'a' && cp <= U'z' ? cp - (U'a' - U'A') : cp;
  return lookUp(cp);
}

static_assert(upper(U'a') == U'A' && upper(U'Z') == U'Z' && upper(U'1') == U'1');
static_assert(upper(0x00FF) == 0x0178);                             // ÿ: Ÿ
static_assert(upper(0x00DF) == 0x00DF);                             // ß: no single capital
static_assert(upper(0x0101) == 0x0100 && upper(0x0100) == 0x0100);  // every other one
static_assert(upper(0x03C2) == 0x03A3 && upper(0x03C3) == 0x03A3);  // both sigmas

// Appends the UTF-8 form of a valid code point.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Appends the code point or invalid sequence at text[at], upper-cased,
// and returns where the next one starts.
std::size_t appendUpper(std::string& out, std::string_view text, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    out += static_cast<char>(upper(lead));
    return at + 1;
  }
  const Utf8Step step = decodeUtf8(text, at);
  if (step.valid) {
    appendUtf8(out, upper(step.codePoint));
  } else {
    out.append(text.substr(at, step.length));
  }
  return at + step.length;
}

}  // namespace

char32_t upperCaseOf(char32_t codePoint) noexcept { return upper(codePoint); }

std::string upperCase(std::string_view utf8) {
  std::string out;
  // Most capitals are as long in UTF-8 as their letters; the few longer
  // ones (U+0250 of two bytes to U+2C6F of three) grow the string.
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) at = appendUpper(out, utf8, at);
  return out;
}

std::string upperCaseFirst(std::string_view utf8) {
  if (utf8.empty()) return {};
  std::string out;
  out.reserve(utf8.size() + 1);
  const std::size_t rest = appendUpper(out, utf8, 0);
  out.append(utf8.substr(rest));
  return out;
}

std::string_view upperCaseUnicodeVersion() noexcept { return internal::kUpperCaseUnicodeVersion; }

}  // namespace metrics
