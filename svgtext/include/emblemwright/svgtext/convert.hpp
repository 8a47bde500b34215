// Number texts and the whole-string integer parser.
//
// Every number in a badge document is made by intToStr or floatToStr, and
// the numeric command-line settings are read with parseInt. The forms are
// part of the file format: plain decimal integers, and floats in the C
// library's "%.16g" form that always show a fractional part ("15.0").
#pragma once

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
// Writes the intToStr text of `value` at `out` and returns its end.
// @pre out has room for kMaxIntText bytes
SVGTEXT_API char* writeInt(char* out, std::int64_t value) noexcept;
// "%.16g" with ',' normalised to '.', ".0" appended to a text with neither a
// point nor a letter, and the non-finite values spelled "nan", "inf", "-inf".
SVGTEXT_API std::string floatToStr(double value);
// Appends the floatToStr text of `value` to `out`.
SVGTEXT_API void addFloat(std::string& out, double value);

// Parses the whole of `text` as a decimal int64: an optional sign and
// decimal digits, each digit possibly followed by underscores, which are
// skipped. Raises ValueError "invalid integer: <text>" (procname
// "parseInt") when the number is missing or does not span the whole text,
// and ValueError "Parsed integer outside of valid range" (procname
// "integerOutOfRangeError") as soon as a digit leaves the int64 range.
SVGTEXT_API std::int64_t parseInt(std::string_view text);

}  // namespace svgtext
