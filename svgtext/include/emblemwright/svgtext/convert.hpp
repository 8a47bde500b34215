// Number texts and the whole-string integer parser.
//
// Every number in a badge document is made by intToStr or floatToStr, and
// the numeric command-line settings are read with parseInt. The forms are
// part of the file format: plain decimal integers, and floats in the C
// library's "%.16g" form that always show a fractional part ("15.0").
#pragma once

#include <array>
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

// Formats `value` with "%.16g" into `buffer` (zero-terminated) and returns
// the number of bytes written, terminator excluded.
SVGTEXT_API std::size_t writeFloatToBuffer(std::array<char, 65>& buffer, double value) noexcept;
// "%.16g" with ',' normalised to '.', ".0" appended to a text with neither a
// point nor a letter, and the non-finite values spelled "nan", "inf", "-inf".
SVGTEXT_API std::string floatToStr(double value);
// Appends the floatToStr text of `value` to `out`.
SVGTEXT_API void addFloat(std::string& out, double value);

// The prefix parse under parseInt.
struct RawInt {
  std::size_t used = 0;  // bytes consumed from `start`; 0 when no number
  std::int64_t value = 0;
};

// Reads an optional sign and decimal digits (each digit may be followed by
// underscores, which are skipped) starting at `start`.
// Raises ValueError "Parsed integer outside of valid range" (procname
// "integerOutOfRangeError") as soon as a digit leaves the int64 range.
SVGTEXT_API RawInt rawParseInt(std::string_view text, std::size_t start);

// Parses the whole of `text` as a decimal int64.
// Raises ValueError "invalid integer: <text>" (procname "parseInt") when the
// number is missing or does not span the whole text, or the range error of
// rawParseInt.
SVGTEXT_API std::int64_t parseInt(std::string_view text);

}  // namespace svgtext
