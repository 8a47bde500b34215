// Number texts and the whole-string integer parser.
//
// Every number in a badge document is made by intToStr or floatToStr, and
// the numeric command-line settings are read with parseInt. The forms are
// part of the file format: plain decimal integers, and floats in the C
// library's "%.16g" form that always show a fractional part ("15.0").
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "emblemwright/svgtext/export.hpp"

namespace svgtext {

// Plain decimal: '-' for negatives, no leading zeros, no grouping.
SVGTEXT_API std::string intToStr(std::int64_t value);
// Appends the intToStr text of `value` to `out`.
SVGTEXT_API void addInt(std::string& out, std::int64_t value);

// The longest intToStr text, "-9223372036854775808".
inline constexpr std::size_t kMaxIntText = 20;

namespace internal {
// The two digits of every number below 100, so a number takes half as
// many divisions.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();
// 10^i for every i an uint64 holds.
inline constexpr std::array<std::uint64_t, 20> kPowersOf10 = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();
}  // namespace internal

// Writes the intToStr text of `value` at `out` and returns its end. Inline:
// the renderer writes a dozen numbers per badge.
// @pre out has room for kMaxIntText bytes
constexpr char* writeInt(char* out, std::int64_t value) noexcept {
  // The magnitude as unsigned: -INT64_MIN does not exist as an int64.
  auto rest = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    rest = 0 - rest;
  }
  // Counted first, so the digits go straight to their places from the end,
  // two at a time. 1233 / 4096 is log10(2) to four places: the bit width
  // times it gives the digit count or one less, and one compare decides.
  const auto guess = static_cast<std::size_t>((std::bit_width(rest | 1) * 1233) >> 12);
  const std::size_t digits = guess + ((rest | 1) >= internal::kPowersOf10[guess] ? 1 : 0);
  char* const end = out + digits;
  char* p = end;
  while (rest >= 100) {
    const auto pair = static_cast<std::size_t>(rest % 100) * 2;
    rest /= 100;
    p -= 2;
    p[0] = internal::kDigitPairs[pair];
    p[1] = internal::kDigitPairs[pair + 1];
  }
  if (rest >= 10) {
    p[-2] = internal::kDigitPairs[rest * 2];
    p[-1] = internal::kDigitPairs[rest * 2 + 1];
  } else {
    p[-1] = static_cast<char>('0' + rest);
  }
  return end;
}

static_assert([] {
  char text[kMaxIntText];
  const bool min = writeInt(text, -9223372036854775807 - 1) == text + kMaxIntText && text[0] == '-' &&
                   text[19] == '8';
  const bool max = writeInt(text, 9223372036854775807) == text + 19 && text[18] == '7';
  const bool nines = writeInt(text, 999) == text + 3 && writeInt(text, 1000) == text + 4;
  const bool zero = writeInt(text, 0) == text + 1 && text[0] == '0';
  return min && max && nines && zero;
}());

// Writes `value` thousandths as a decimal and returns its end: the whole
// part as writeInt writes it, then '.' and the thousandths without trailing
// zeros, if any ("14.5" for 14500, "-0.625" for -625, "3" for 3000). The
// fitted layout's positions and lengths are exact in this form.
// @pre out has room for kMaxIntText + 4 bytes
// Writes '.' and the digits of `thousandths` (1-999) without trailing
// zeros ("5" for 500, "625" for 625, "01" for 10), and returns the end: the
// tail of writeThousandths, for writers that have the whole part already.
constexpr char* writeFraction(char* out, unsigned thousandths) noexcept {
  *out++ = '.';
  *out++ = static_cast<char>('0' + thousandths / 100);
  if (thousandths % 100 == 0) return out;
  *out++ = static_cast<char>('0' + thousandths / 10 % 10);
  if (thousandths % 10 != 0) *out++ = static_cast<char>('0' + thousandths % 10);
  return out;
}

constexpr char* writeThousandths(char* out, std::int64_t value) noexcept {
  auto rest = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    rest = 0 - rest;
  }
  // Below 2^63 / 1000 once divided, so the whole part fits an int64.
  const std::uint64_t whole = rest / 1000;
  out = writeInt(out, static_cast<std::int64_t>(whole));
  const auto fraction = static_cast<unsigned>(rest - whole * 1000);
  return fraction == 0 ? out : writeFraction(out, fraction);
}

// The writeThousandths text of `value`.
SVGTEXT_API std::string thousandthsToStr(std::int64_t value);

static_assert([] {
  char text[kMaxIntText + 4] = {};
  const auto is = [&text](std::int64_t value, std::string_view want) {
    return std::string_view(text, static_cast<std::size_t>(writeThousandths(text, value) - text)) == want;
  };
  return is(0, "0") && is(14500, "14.5") && is(-625, "-0.625") && is(3000, "3") && is(1010, "1.01") &&
         is(120, "0.12") && is(-9223372036854775807 - 1, "-9223372036854775.808");
}());

// "%.16g" with ',' normalised to '.', ".0" appended to a text with neither a
// point nor a letter, and the non-finite values spelled "nan", "inf", "-inf".
SVGTEXT_API std::string floatToStr(double value);
// Appends the floatToStr text of `value` to `out`.
SVGTEXT_API void addFloat(std::string& out, double value);

// The longest floatToStr text: "%.16g" gives at most 24 bytes, and ".0"
// may follow; the bound leaves room for any C library's spelling.
inline constexpr std::size_t kMaxFloatText = 32;
// Writes the floatToStr text of `value` at `out` and returns its end.
// @pre out has room for kMaxFloatText bytes
SVGTEXT_API char* writeFloat(char* out, double value);

// Parses the whole of `text` as a decimal int64: an optional sign and
// decimal digits, each digit possibly followed by underscores, which are
// skipped. Raises ValueError "invalid integer: <text>" (procname
// "parseInt") when the number is missing or does not span the whole text,
// and ValueError "Parsed integer outside of valid range" (procname
// "integerOutOfRangeError") as soon as a digit leaves the int64 range.
SVGTEXT_API std::int64_t parseInt(std::string_view text);

}  // namespace svgtext
