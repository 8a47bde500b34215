// measureText and the tables under it: known advances and kerning pairs of
// both faces read back from the generated strings, the fallbacks, the
// characters letter spacing follows, and the rounding.
#include "emblemwright/metrics/measure.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "emblemwright/failure/failure.hpp"
#include "emblemwright/metrics/utf8.hpp"

namespace {

using metrics::advanceOf;
using metrics::drawnCharacters;
using metrics::Face;
using metrics::kerningOf;
using metrics::measureText;
using metrics::textAdvance;

// Values read from DejaVu Sans 2.37 with fontTools: the first and last
// code point of the table, both sides of gaps, and each plane it covers.
TEST(Advance, KnownCodePoints) {
  struct Case {
    int line;
    char32_t cp;
    std::int64_t advance;
  };
  const Case kCases[] = {
      {__LINE__, U' ', 651},    {__LINE__, U'b', 1300},    {__LINE__, U'i', 569},    {__LINE__, U'W', 2025},
      {__LINE__, U'~', 1716},   {__LINE__, 0x00A0, 651},   {__LINE__, 0x00E9, 1260}, {__LINE__, 0x03A9, 1565},
      {__LINE__, 0x0416, 2206}, {__LINE__, 0x0301, 0},     {__LINE__, 0x05D0, 1369}, {__LINE__, 0x0627, 569},
      {__LINE__, 0x263A, 2135}, {__LINE__, 0x1F600, 2135}, {__LINE__, 0xFFFD, 2100},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(advanceOf(c.cp), c.advance);
  }
}

TEST(Advance, CodePointsTheFontLacks) {
  struct Case {
    int line;
    char32_t cp;
    std::int64_t advance;
  };
  const Case kCases[] = {
      {__LINE__, 0x0001, metrics::kFallbackAdvance},    // a C0 control
      {__LINE__, 0x4E00, metrics::kUnitsPerEm},         // CJK: one em
      {__LINE__, 0xAC00, metrics::kUnitsPerEm},         // Hangul
      {__LINE__, 0xFF21, metrics::kUnitsPerEm},         // fullwidth A
      {__LINE__, 0x20000, metrics::kUnitsPerEm},        // CJK extension B
      {__LINE__, 0x1F923, metrics::kUnitsPerEm},        // an emoji the font lacks
      {__LINE__, 0x0009, metrics::kFallbackAdvance},    // tab: not in the font
      {__LINE__, 0xE0001, 0},                           // language tag
      {__LINE__, 0x10FFFF, metrics::kFallbackAdvance},  // past the table's last run
      {__LINE__, 0x0E01, metrics::kFallbackAdvance},    // Thai: not in the font
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(advanceOf(c.cp), c.advance);
  }
}

TEST(Kerning, KnownPairs) {
  struct Case {
    int line;
    char32_t left, right;
    std::int64_t adjustment;
  };
  const Case kCases[] = {
      {__LINE__, U'A', U'V', -131}, {__LINE__, U'T', U'e', -348}, {__LINE__, U'A', U'A', 57},
      {__LINE__, U'-', U'Y', -243}, {__LINE__, U'a', U'b', 0},    {__LINE__, U'V', U'A', -131},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(kerningOf(c.left, c.right), c.adjustment);
  }
}

TEST(TextAdvance, SumsAdvancesAndKerning) {
  struct Case {
    int line;
    std::string_view text;
    std::int64_t units;
  };
  const Case kCases[] = {
      {__LINE__, "", 0},
      {__LINE__, "build", 1300 + 1298 + 569 + 569 + 1300},
      {__LINE__, "AV", 1401 + 1401 - 131},
      {__LINE__, "\xE2\x9D\xA4", advanceOf(0x2764)},
      // Invalid sequences count as U+FFFD: a stray continuation byte, a
      // truncated sequence (one U+FFFD for both bytes), an overlong form.
      {__LINE__, "\x80", 2100},
      {__LINE__,
       "\xE2\x82"
       "A",
       2100 + 1401},
      {__LINE__, "\xC0\xAF", 2 * 2100},
      {__LINE__, "e\xCC\x81", 1260},  // e and a combining acute: one width
      // Arabic letters take their joined forms: beh alone, then initial
      // beh and final beh; lam-alef is one ligature, final after a beh.
      {__LINE__, "\xD8\xA8", 1928},
      {__LINE__, "\xD8\xA8\xD8\xA8", 570 + 2011},
      {__LINE__, "\xD9\x84\xD8\xA7", 1168},
      {__LINE__, "\xD8\xA8\xD9\x84\xD8\xA7", 570 + 1222},
      // Letters do not join across a space, but do across a mark.
      {__LINE__, "\xD8\xA8 \xD8\xA8", 1928 + 651 + 1928},
      {__LINE__, "\xD8\xA8\xD9\x8E\xD8\xA8", 570 + 2011},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(textAdvance(c.text), c.units);
  }
}

// Arabic texts are read into a buffer of 64 code points, or onto the heap
// when longer: a row of behs (two bytes each), alone and ending in a
// lam-alef, walked across that length.
TEST(TextAdvance, ArabicAcrossTheBufferLength) {
  const std::string beh = "\xD8\xA8", lamAlef = "\xD9\x84\xD8\xA7";
  constexpr std::int64_t kInitial = 570, kMedial = 618, kFinal = 2011, kFinalLamAlef = 1222;
  for (std::int64_t n = 28; n <= 36; ++n) {
    SCOPED_TRACE(n);
    std::string behs;
    for (std::int64_t i = 0; i < n; ++i) behs += beh;
    EXPECT_EQ(textAdvance(behs), kInitial + (n - 2) * kMedial + kFinal);
    EXPECT_EQ(drawnCharacters(behs, Face::regular), n);
    EXPECT_EQ(textAdvance(behs + lamAlef), kInitial + (n - 1) * kMedial + kFinalLamAlef);
    EXPECT_EQ(drawnCharacters(behs + lamAlef, Face::regular), n + 1);
  }
}

TEST(MeasureText, RoundsUpToWholeUnits) {
  struct Case {
    int line;
    std::string_view text;
    std::int64_t fontSize, width;
  };
  const Case kCases[] = {
      {__LINE__, "build", 11, 28},                                    // 27.05
      {__LINE__, "passing", 11, 43},                                  // 42.20
      {__LINE__, "build", 0, 0},      {__LINE__, "build", -11, -27},  // -27.05, toward +infinity
      {__LINE__, "\x4e", 2048, 1532},                                 // exact: no rounding
      {__LINE__, "", 11, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(measureText(c.text, c.fontSize), c.width);
  }
}

TEST(MeasureText, OverflowIsReported) {
  try {
    (void)measureText("build", std::numeric_limits<std::int64_t>::max());
    FAIL() << "no failure";
  } catch (const failure::OverflowError& e) {
    EXPECT_STREQ(e.what(), "over- or underflow");
  }
}

// Values read from DejaVu Sans Bold 2.37 with fontTools; what the bold
// face lacks falls back to its own U+FFFD, which is wider than the
// regular one.
TEST(BoldFace, KnownAdvancesAndPairs) {
  struct Case {
    int line;
    char32_t left, right;  // right == 0: the advance of left alone
    std::int64_t units;
  };
  const Case kCases[] = {
      {__LINE__, U'b', 0, 1466},     {__LINE__, U'i', 0, 702},     {__LINE__, U'W', 0, 2259},
      {__LINE__, 0x00E9, 0, 1389},   {__LINE__, 0x0416, 0, 2507},  {__LINE__, 0x0301, 0, 0},
      {__LINE__, 0x0628, 0, 2058},   {__LINE__, 0xFFFD, 0, 2280},  {__LINE__, 0x0001, 0, 2280},
      {__LINE__, 0x10FFFF, 0, 2280}, {__LINE__, 0x4E00, 0, 2048},  {__LINE__, 0xE0001, 0, 0},
      {__LINE__, U'A', U'V', -139},  {__LINE__, U'T', U'e', -272}, {__LINE__, U'L', U'T', -339},
      {__LINE__, U'A', U'A', 0},     {__LINE__, U'a', U'b', 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    if (c.right == 0) {
      EXPECT_EQ(advanceOf(c.left, Face::bold), c.units);
    } else {
      EXPECT_EQ(kerningOf(c.left, c.right, Face::bold), c.units);
    }
  }
}

TEST(TextAdvance, EachFaceItsOwn) {
  struct Case {
    int line;
    std::string_view text;
    Face face;
    std::int64_t units;
  };
  const Case kCases[] = {
      {__LINE__, "build", Face::regular, 5036},
      {__LINE__, "build", Face::bold, 1466 + 1458 + 702 + 702 + 1466},
      {__LINE__, "AV", Face::bold, 1585 + 1585 - 139},
      {__LINE__, "\x80", Face::bold, 2280},  // an invalid byte: the bold U+FFFD
      {__LINE__, "", Face::bold, 0},
      {__LINE__, "\xD8\xA8", Face::bold, 2058},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(textAdvance(c.text, c.face), c.units);
  }
}

// Letter spacing follows each character that is drawn with an advance of
// its own; what joins the character before it adds none.
TEST(DrawnCharacters, CountsWhatLetterSpacingFollows) {
  struct Case {
    int line;
    std::string_view text;
    std::int64_t count;
  };
  const Case kCases[] = {
      {__LINE__, "", 0},
      {__LINE__, "build", 5},
      {__LINE__, "a b", 3},                                // a space is spaced too
      {__LINE__, "\t\x01", 2},                             // controls: drawn as U+FFFD
      {__LINE__, "e\xCC\x81", 1},                          // e and a combining acute
      {__LINE__, "e\xE2\x80\x8D\x65", 2},                  // e, a zero-width joiner, e
      {__LINE__, "\x80", 1},                               // an invalid byte: one U+FFFD
      {__LINE__, "\xE2\x82\x41", 2},                       // a truncated sequence, then A
      {__LINE__, "\xC0\xAF", 2},                           // an overlong form: two
      {__LINE__, "\xE4\xB8\xAD\xE6\x96\x87", 2},           // CJK the font lacks
      {__LINE__, "\xF0\x9F\x98\x80", 1},                   // an emoji
      {__LINE__, "\xD8\xA8\xD8\xA8", 2},                   // two Arabic letters
      {__LINE__, "\xD9\x84\xD8\xA7", 1},                   // lam-alef: one ligature
      {__LINE__, "\xD8\xA8\xD9\x84\xD8\xA7 \xD9\x84", 4},  // beh, lam-alef, space, lam
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(drawnCharacters(c.text, Face::regular), c.count);
    EXPECT_EQ(drawnCharacters(c.text, Face::bold), c.count);
  }
}

TEST(MeasureText, LetterSpacingAfterEveryDrawnCharacter) {
  struct Case {
    int line;
    std::string_view text;
    std::int64_t fontSize;
    Face face;
    std::int64_t perMille, width;
  };
  const Case kCases[] = {
      {__LINE__, "build", 11, Face::regular, 0, 28},     // as measureText(text, size)
      {__LINE__, "build", 11, Face::regular, 100, 33},   // (5036 + 5 * 204.8) * 11 / 2048 = 32.55
      {__LINE__, "build", 11, Face::bold, 0, 32},        // 5794 * 11 / 2048 = 31.12
      {__LINE__, "build", 11, Face::bold, 100, 37},      // 36.62
      {__LINE__, "N", 2048, Face::regular, 500, 2556},   // exact: 1532 + 1024
      {__LINE__, "N", 1000, Face::regular, 1000, 1749},  // 1748.05
      {__LINE__, "e\xCC\x81", 2048, Face::regular, 100, 1260 + 205},  // 1464.8: one spacing
      {__LINE__, "build", 11, Face::regular, -100, 22},               // tighter: 21.55
      {__LINE__, "", 11, Face::bold, 100, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(measureText(c.text, c.fontSize, c.face, c.perMille), c.width);
  }
}

TEST(SpacedAdvance, ExactInThousandthsOfAUnit) {
  struct Case {
    int line;
    std::string_view text;
    Face face;
    std::int64_t perMille, advance;
  };
  const Case kCases[] = {
      {__LINE__, "build", Face::regular, 0, 5036000},
      {__LINE__, "build", Face::regular, 100, 5036000 + 5 * 100 * 2048},
      {__LINE__, "build", Face::bold, 100, 5794000 + 5 * 100 * 2048},
      {__LINE__, "build", Face::regular, -100, 5036000 - 5 * 100 * 2048},
      {__LINE__, "e\xCC\x81", Face::regular, 1, 1260000 + 2048},
      {__LINE__, "", Face::bold, 100, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(metrics::spacedAdvance(c.text, c.face, c.perMille), c.advance);
  }
}

TEST(MeasureText, OverflowWithLetterSpacingIsReported) {
  struct Case {
    int line;
    std::int64_t fontSize, perMille;
  };
  const Case kCases[] = {
      {__LINE__, std::numeric_limits<std::int64_t>::max(), 100},
      {__LINE__, 11, std::numeric_limits<std::int64_t>::max()},
      {__LINE__, 11, std::numeric_limits<std::int64_t>::max() / 2048},
      {__LINE__, 11, std::numeric_limits<std::int64_t>::max() / 10240},  // only the sum overflows
      {__LINE__, std::numeric_limits<std::int64_t>::max(), 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    try {
      (void)measureText("build", c.fontSize, Face::bold, c.perMille);
      ADD_FAILURE() << "no failure";
    } catch (const failure::OverflowError& e) {
      EXPECT_STREQ(e.what(), "over- or underflow");
    }
    if (c.fontSize != 11) continue;  // the spaced advance itself overflows too
    try {
      (void)metrics::spacedAdvance("build", Face::bold, c.perMille);
      ADD_FAILURE() << "no failure";
    } catch (const failure::OverflowError& e) {
      EXPECT_STREQ(e.what(), "over- or underflow");
    }
  }
}

TEST(Utf8, DecodesEveryLengthAndRejectsTheInvalid) {
  struct Case {
    int line;
    std::string_view text;
    char32_t cp;
    std::size_t length;
    bool valid;
  };
  const Case kCases[] = {
      {__LINE__, "A", U'A', 1, true},
      {__LINE__, "\xC3\xA9", 0xE9, 2, true},
      {__LINE__, "\xEF\xBF\xBF", 0xFFFF, 3, true},
      {__LINE__, "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {__LINE__, "\xF4\x90\x80\x80", 0xFFFD, 1, false},  // past U+10FFFF
      {__LINE__, "\xED\xBF\xBF", 0xFFFD, 1, false},      // a surrogate
      {__LINE__, "\xE0\x80\x80", 0xFFFD, 1, false},      // overlong
      {__LINE__, "\xF0\x9F\x98", 0xFFFD, 3, false},      // cut short at the end
      {__LINE__, "\xFF", 0xFFFD, 1, false},
      {__LINE__,
       "\xC3"
       "A",
       0xFFFD, 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const metrics::Utf8Step step = metrics::decodeUtf8(c.text, 0);
    EXPECT_EQ(step.codePoint, c.cp);
    EXPECT_EQ(step.length, c.length);
    EXPECT_EQ(step.valid, c.valid);
  }
}

}  // namespace
