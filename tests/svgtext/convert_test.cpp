// Integer and float texts and the decimal parser: the exact forms the badge
// file depends on, and every accept/reject rule of the parser with its
// failure type, message and raise site.
#include "emblemwright/svgtext/convert.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "convert_internal.hpp"
#include "emblemwright/failure/failure.hpp"
#include "support/expect_failure.hpp"

namespace {

using svgtext::parseInt;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::string_view kRangeMessage = "Parsed integer outside of valid range";

// Runs `action`, which must raise a ValueError with `message` from `procname`.
template <typename Action>
void expectValueError(Action action, std::string_view message, std::string_view procname) {
  testsupport::expectFailure(action, "ValueError", message, procname);
}

TEST(IntToStr, Forms) {
  struct Case {
    int line;
    std::int64_t value;
    std::string_view text;
  };
  const Case kCases[] = {
      {__LINE__, 0, "0"},
      {__LINE__, 7, "7"},
      {__LINE__, -7, "-7"},
      {__LINE__, 10, "10"},
      {__LINE__, -10, "-10"},
      {__LINE__, 120, "120"},
      {__LINE__, 1000000, "1000000"},
      {__LINE__, kMax, "9223372036854775807"},
      {__LINE__, kMin, "-9223372036854775808"},
      {__LINE__, kMin + 1, "-9223372036854775807"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(svgtext::intToStr(c.value), c.text);
  }
}

// writeInt is what the renderer fills number holes with: the same text,
// never more than kMaxIntText bytes, nothing written past its end.
TEST(IntToStr, WriteIntMatchesIntToStrAndStaysInItsBound) {
  std::vector<std::int64_t> values = {kMin, kMin + 1, kMax, 0, -1};
  for (std::int64_t power = 1; power <= kMax / 10; power *= 10) {
    for (const std::int64_t v : {power - 1, power, power + 1, -power + 1, -power, -power - 1})
      values.push_back(v);
  }
  for (const std::int64_t value : values) {
    SCOPED_TRACE(value);
    char buffer[svgtext::kMaxIntText + 1];
    buffer[svgtext::kMaxIntText] = '#';
    char* const end = svgtext::writeInt(buffer, value);
    EXPECT_EQ(std::string(buffer, end), svgtext::intToStr(value));
    EXPECT_LE(end - buffer, static_cast<std::ptrdiff_t>(svgtext::kMaxIntText));
    EXPECT_EQ(buffer[svgtext::kMaxIntText], '#');
  }
}

TEST(IntToStr, AddIntAppendsToWhatIsThere) {
  std::string out = "x=";
  svgtext::addInt(out, -42);
  svgtext::addInt(out, 0);
  out += ' ';
  svgtext::addInt(out, kMin);
  EXPECT_EQ(out, "x=-420 -9223372036854775808");
}

TEST(IntToStr, RoundTripsThroughParseInt) {
  // Every digit position and both signs, near each power of ten.
  for (std::int64_t p = 1; p <= kMax / 10; p *= 10) {
    for (const std::int64_t v : {p - 1, p, p + 1, -p + 1, -p, -p - 1, p * 9}) {
      SCOPED_TRACE(v);
      EXPECT_EQ(parseInt(svgtext::intToStr(v)), v);
    }
  }
}

// Thousandths read back as the decimal they stand for, in the fewest
// digits, with no byte past the stated bound.
TEST(ThousandthsToStr, Forms) {
  struct Case {
    int line;
    std::int64_t value;
    std::string_view text;
  };
  const Case kCases[] = {
      {__LINE__, 0, "0"},
      {__LINE__, 1, "0.001"},
      {__LINE__, -1, "-0.001"},
      {__LINE__, 10, "0.01"},
      {__LINE__, 100, "0.1"},
      {__LINE__, 999, "0.999"},
      {__LINE__, 1000, "1"},
      {__LINE__, 14500, "14.5"},
      {__LINE__, 1250, "1.25"},
      {__LINE__, -3500, "-3.5"},
      {__LINE__, 91000, "91"},
      {__LINE__, 1001, "1.001"},
      {__LINE__, kMax, "9223372036854775.807"},
      {__LINE__, kMin, "-9223372036854775.808"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(svgtext::thousandthsToStr(c.value), c.text);
    char buffer[svgtext::kMaxIntText + 5];
    buffer[svgtext::kMaxIntText + 4] = '#';
    char* const end = svgtext::writeThousandths(buffer, c.value);
    EXPECT_EQ(std::string_view(buffer, static_cast<std::size_t>(end - buffer)), c.text);
    EXPECT_EQ(buffer[svgtext::kMaxIntText + 4], '#');
  }
}

TEST(FloatToStr, Forms) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int line;
    double value;
    std::string_view text;
  };
  const Case kCases[] = {
      {__LINE__, 15.0, "15.0"},
      {__LINE__, 14.5, "14.5"},
      {__LINE__, 13.0, "13.0"},
      {__LINE__, -1.0, "-1.0"},
      {__LINE__, 0.0, "0.0"},
      {__LINE__, -0.0, "-0.0"},
      {__LINE__, 0.1, "0.1"},
      {__LINE__, -2.5, "-2.5"},
      {__LINE__, 0.0001, "0.0001"},  // the smallest exponent still written plainly
      {__LINE__, 123456.5, "123456.5"},
      // The edges of the fast path for whole and half values.
      {__LINE__, -0.5, "-0.5"},
      {__LINE__, 0.5, "0.5"},
      {__LINE__, 0.25, "0.25"},
      {__LINE__, 999999999999999.5, "999999999999999.5"},
      {__LINE__, -999999999999999.5, "-999999999999999.5"},
      {__LINE__, 1e15, "1000000000000000.0"},
      {__LINE__, -1e15 - 0.5, "-1000000000000000.0"},
      // 2^53: sixteen digits, the largest exponent still written plainly.
      {__LINE__, 9007199254740992.0, "9007199254740992.0"},
      // 2^53 + 1 is not a double; the literal rounds to 2^53.
      {__LINE__, 9007199254740993.0, "9007199254740992.0"},
      {__LINE__, 9007199254740994.0, "9007199254740994.0"},
      // From 10^16 on the exponent form, which has a letter and so no ".0";
      // the exponent digits are the C library's.
      {__LINE__, 1e16, "1e+16"},
      {__LINE__, 18014398509481984.0, "1.801439850948198e+16"},  // 2^54, 17 digits cut to 16
      {__LINE__, 1e-5, "1e-05"},
      {__LINE__, 1.5e-5, "1.5e-05"},
      {__LINE__, nan, "nan"},
      {__LINE__, std::copysign(nan, -1.0), "nan"},
      {__LINE__, std::numeric_limits<double>::signaling_NaN(), "nan"},
      {__LINE__, inf, "inf"},
      {__LINE__, -inf, "-inf"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(svgtext::floatToStr(c.value), c.text);
  }
}

TEST(FloatToStr, AddFloatAppendsToWhatIsThere) {
  std::string out = "y=";
  svgtext::addFloat(out, 15.0);
  out += ',';
  svgtext::addFloat(out, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(out, "y=15.0,-inf");
}

TEST(FloatToStr, BufferHoldsTheRawConversion) {
  // Before the clean-up: no ".0", terminated, length without the terminator.
  std::array<char, 65> buffer;
  buffer.fill('#');
  EXPECT_EQ(svgtext::internal::writeFloatToBuffer(buffer, 15.0), 2u);
  EXPECT_EQ(std::string_view(buffer.data()), "15");
  EXPECT_EQ(svgtext::internal::writeFloatToBuffer(buffer, -1.0 / 3.0), 19u);
  EXPECT_EQ(std::string_view(buffer.data()), "-0.3333333333333333");
  // The longest texts: sixteen digits, a sign, a point and a three-digit exponent.
  const std::size_t length = svgtext::internal::writeFloatToBuffer(buffer, -2.225073858507201e-308);
  EXPECT_EQ(std::string_view(buffer.data(), length), "-2.225073858507201e-308");
  EXPECT_EQ(buffer[length], '\0');
}

TEST(FloatToStr, CleansUpEveryCLibrarySpelling) {
  // Spellings this C library does not produce but others do: a comma from a
  // locale, and the older and upper-case forms of the non-finite values.
  struct Case {
    int line;
    std::string_view formatted, text;
  };
  const Case kCases[] = {
      {__LINE__, "14,5", "14.5"},   {__LINE__, "-0,1", "-0.1"},    {__LINE__, "1,5e-05", "1.5e-05"},
      {__LINE__, "13", "13.0"},     {__LINE__, "-0", "-0.0"},      {__LINE__, "1e+16", "1e+16"},
      {__LINE__, "1E+16", "1E+16"}, {__LINE__, "nan", "nan"},      {__LINE__, "-nan", "nan"},
      {__LINE__, "NAN", "nan"},     {__LINE__, "-NAN", "nan"},     {__LINE__, "1.#QNAN", "nan"},
      {__LINE__, "-1.#IND", "nan"}, {__LINE__, "1.#SNAN", "nan"},  {__LINE__, "inf", "inf"},
      {__LINE__, "-inf", "-inf"},   {__LINE__, "INF", "inf"},      {__LINE__, "-INF", "-inf"},
      {__LINE__, "1.#INF", "inf"},  {__LINE__, "-1.#INF", "-inf"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // Appended after existing text, which must stay untouched.
    std::string out = "<";
    svgtext::internal::appendFloatText(out, c.formatted);
    EXPECT_EQ(std::string_view(out).substr(0, 1), "<");
    EXPECT_EQ(std::string_view(out).substr(1), c.text);
  }
}

TEST(ParseInt, Accepts) {
  struct Case {
    int line;
    std::string_view text;
    std::int64_t value;
  };
  const Case kCases[] = {
      {__LINE__, "0", 0},
      {__LINE__, "5", 5},
      {__LINE__, "+5", 5},
      {__LINE__, "-5", -5},
      {__LINE__, "-0", 0},
      {__LINE__, "+0", 0},
      {__LINE__, "007", 7},
      {__LINE__, "-007", -7},
      {__LINE__, "120", 120},
      {__LINE__, "1_000", 1000},
      {__LINE__, "1__0", 10},
      {__LINE__, "1__2", 12},
      {__LINE__, "12_", 12},
      {__LINE__, "1_", 1},
      {__LINE__, "-1_2_3__", -123},
      {__LINE__, "9223372036854775807", kMax},
      {__LINE__, "+9223372036854775807", kMax},
      {__LINE__, "-9223372036854775808", kMin},
      {__LINE__, "9_223_372_036_854_775_807", kMax},
      {__LINE__, "00000000000000000000009223372036854775807", kMax},
      {__LINE__, "-00000000000000000000009223372036854775808", kMin},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(parseInt(c.text), c.value);
  }
}

TEST(ParseInt, RejectsWithTheWholeText) {
  struct Case {
    int line;
    std::string_view text;
  };
  const Case kCases[] = {
      {__LINE__, ""},
      {__LINE__, "+"},
      {__LINE__, "-"},
      {__LINE__, "_"},
      {__LINE__, "_1"},
      {__LINE__, "-_1"},
      {__LINE__, "+-1"},
      {__LINE__, "--1"},
      {__LINE__, "++1"},
      {__LINE__, "1-"},
      {__LINE__, " 12"},
      {__LINE__, "12 "},
      {__LINE__, "1 2"},
      {__LINE__, "\t1"},
      {__LINE__, "0x10"},
      {__LINE__, "1.5"},
      {__LINE__, "1e3"},
      {__LINE__, "abc"},
      {__LINE__, "12px"},
      {__LINE__, "\xd9\xa1\xd9\xa2"},  // Arabic-Indic digits one and two, as UTF-8
      {__LINE__, "1\xd9\xa1"},
      {__LINE__, std::string_view("1\0"
                                  "2",
                                  3)},  // a zero byte ends nothing early
      // A full-range number followed by junk is invalid, not out of range.
      {__LINE__, "-9223372036854775808x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::string message = "invalid integer: ";
    message.append(c.text);
    expectValueError([&] { parseInt(c.text); }, message, "parseInt");
  }
}

TEST(ParseInt, RejectsOutOfRange) {
  struct Case {
    int line;
    std::string_view text;
  };
  const Case kCases[] = {
      {__LINE__, "9223372036854775808"},
      {__LINE__, "+9223372036854775808"},
      {__LINE__, "-9223372036854775809"},
      {__LINE__, "9223372036854775810"},
      {__LINE__, "92233720368547758070"},
      {__LINE__, "99999999999999999999"},
      {__LINE__, "-99999999999999999999"},
      {__LINE__, "9_223_372_036_854_775_808"},
      // The range is checked at the offending digit, before the junk is seen.
      {__LINE__, "99999999999999999999x"},
      {__LINE__, "99999999999999999999 "},
      {__LINE__, "-9223372036854775809abc"},
      // Without a sign the last digit fits the negative range and fails only
      // at the end; the junk after it is never looked at.
      {__LINE__, "9223372036854775808x"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    expectValueError([&] { parseInt(c.text); }, kRangeMessage, "integerOutOfRangeError");
  }
}

TEST(RawParseInt, ReadsAPrefixFromAnyStart) {
  struct Case {
    int line;
    std::string_view text;
    std::size_t start, used;
    std::int64_t value;
  };
  const Case kCases[] = {
      {__LINE__, "12px", 0, 2, 12},   {__LINE__, "-3_ rest", 0, 3, -3},
      {__LINE__, "x=+40;", 2, 3, 40}, {__LINE__, "x=+40;", 3, 2, 40},
      {__LINE__, "x=+40;", 5, 0, 0},  {__LINE__, "x=+40;", 6, 0, 0},  // at the end
      {__LINE__, "x=+40;", 60, 0, 0},                                 // past the end
      {__LINE__, "", 0, 0, 0},        {__LINE__, "-", 0, 0, 0},
      {__LINE__, "+_1", 0, 0, 0},     {__LINE__, "1.5", 0, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const svgtext::internal::RawInt raw = svgtext::internal::rawParseInt(c.text, c.start);
    EXPECT_EQ(raw.used, c.used);
    EXPECT_EQ(raw.value, c.value);
  }
}

TEST(RawParseInt, RangeErrorComesFromThePrefixParse) {
  expectValueError([] { svgtext::internal::rawParseInt("n=99999999999999999999", 2); }, kRangeMessage,
                   "integerOutOfRangeError");
}

}  // namespace
