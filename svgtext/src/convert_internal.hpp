// The text clean-up that turns the C library's "%.16g" output into this
// system's float text. It is separate from the formatting so that spellings
// the local C library never produces (comma decimal points, "1.#INF",
// "1.#IND", "NAN") can be exercised directly.
#pragma once

#include <string>
#include <string_view>

namespace svgtext::internal {

// Appends the float text for `formatted`, a "%.16g" result: ',' becomes '.',
// ".0" is added when there is neither a point nor a letter, and a text whose
// last byte is N/n/D/d (a NaN) or F (an infinity) is written "nan", "inf" or
// "-inf".
void appendFloatText(std::string& out, std::string_view formatted);

}  // namespace svgtext::internal
