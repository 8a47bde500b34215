// The pieces under the number texts and the parser, open to the tests and
// the fuzzer. The float clean-up is separate from the formatting so that
// spellings the local C library never produces (comma decimal points,
// "1.#INF", "1.#IND", "NAN") can be exercised directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace svgtext::internal {

// Formats `value` with "%.16g" into `buffer` (zero-terminated) and returns
// the number of bytes written, terminator excluded.
std::size_t writeFloatToBuffer(std::array<char, 65>& buffer, double value) noexcept;

// Appends the float text for `formatted`, a "%.16g" result: ',' becomes '.',
// ".0" is added when there is neither a point nor a letter, and a text whose
// last byte is N/n/D/d (a NaN) or F (an infinity) is written "nan", "inf" or
// "-inf".
void appendFloatText(std::string& out, std::string_view formatted);

// The prefix parse under parseInt.
struct RawInt {
  std::size_t used = 0;  // bytes consumed from `start`; 0 when no number
  std::int64_t value = 0;
};

// Reads an optional sign and decimal digits (each digit may be followed by
// underscores, which are skipped) starting at `start`.
// Raises ValueError "Parsed integer outside of valid range" (procname
// "integerOutOfRangeError") as soon as a digit leaves the int64 range.
RawInt rawParseInt(std::string_view text, std::size_t start);

}  // namespace svgtext::internal
