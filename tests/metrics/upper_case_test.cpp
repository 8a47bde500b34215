// upperCase and upperCaseFirst over the scripts that have case, the ones
// that do not, and invalid UTF-8.
#include "emblemwright/metrics/upper_case.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using metrics::upperCase;
using metrics::upperCaseFirst;
using metrics::upperCaseOf;

TEST(UpperCase, SimpleMappingOfEveryScript) {
  struct Case {
    int line;
    std::string_view text, upper;
  };
  const Case kCases[] = {
      {__LINE__, "", ""},
      {__LINE__, "build passing", "BUILD PASSING"},
      {__LINE__, "v1.2.3-RC_4 [x]{y}@`~", "V1.2.3-RC_4 [X]{Y}@`~"},
      // Latin-1: ß has no one-character capital and stays; ÿ's is in
      // Latin Extended-A; µ becomes Greek capital mu.
      {__LINE__, "stra\xC3\x9F\x65", "STRA\xC3\x9F\x45"},
      {__LINE__, "\xC3\xBF \xC3\xA9t\xC3\xA9 \xC3\xA6\xC3\xB8\xC3\xA5",
       "\xC5\xB8 \xC3\x89T\xC3\x89 \xC3\x86\xC3\x98\xC3\x85"},
      {__LINE__, "\xC2\xB5", "\xCE\x9C"},
      // Latin Extended-A alternates capitals and letters: ł, ő, ž.
      {__LINE__, "\xC5\x82\xC3\xB3\x64\xC5\xBA", "\xC5\x81\xC3\x93\x44\xC5\xB9"},
      {__LINE__, "\xC5\x91\xC5\xBE", "\xC5\x90\xC5\xBD"},
      // The dotless i and the long s lose a byte.
      {__LINE__, "\xC4\xB1\xC5\xBF", "IS"},
      // ɐ becomes Ɐ, a byte longer.
      {__LINE__, "\xC9\x90", "\xE2\xB1\xAF"},
      // Greek: both the medial and the final sigma become Σ; accents stay.
      {__LINE__, "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82", "\xCE\x9B\xCE\x8C\xCE\x93\xCE\x9F\xCE\xA3"},
      {__LINE__, "\xCF\x83\xCF\x82", "\xCE\xA3\xCE\xA3"},
      // Cyrillic: привет, ёж; Armenian: բարեւ.
      {__LINE__, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
       "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2"},
      {__LINE__, "\xD1\x91\xD0\xB6", "\xD0\x81\xD0\x96"},
      {__LINE__, "\xD5\xA2\xD5\xA1\xD6\x80\xD5\xA5\xD6\x82", "\xD4\xB2\xD4\xB1\xD5\x90\xD4\xB5\xD5\x92"},
      // Armenian ech-yiwn, a ligature: no one-character capital.
      {__LINE__, "\xD6\x87", "\xD6\x87"},
      // Georgian Mkhedruli letters become Mtavruli capitals: ა ბ.
      {__LINE__, "\xE1\x83\x90\xE1\x83\x91", "\xE1\xB2\x90\xE1\xB2\x91"},
      // Scripts without case, and symbols: unchanged.
      {__LINE__, "\xE4\xB8\xAD\xE6\x96\x87 \xE3\x81\x8B\xE3\x81\xAA",
       "\xE4\xB8\xAD\xE6\x96\x87 \xE3\x81\x8B\xE3\x81\xAA"},
      {__LINE__, "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
       "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
      {__LINE__, "ok \xF0\x9F\x98\x80 \xE2\x9C\x93", "OK \xF0\x9F\x98\x80 \xE2\x9C\x93"},
      // Past the BMP: Deseret 𐐨 becomes 𐐀.
      {__LINE__, "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},
      // Combining marks stay after their capital.
      {__LINE__, "e\xCC\x81", "E\xCC\x81"},
      // Invalid sequences are copied byte for byte, the text around them
      // upper-cased: a stray continuation, a truncated sequence, an
      // overlong form, a surrogate, a byte that is never UTF-8.
      {__LINE__, "a\x80\x62", "A\x80\x42"},
      {__LINE__, "\xE2\x82\x61", "\xE2\x82\x41"},
      {__LINE__, "\xC0\xAFz", "\xC0\xAFZ"},
      {__LINE__, "\xED\xA0\x80\xC3\xA9", "\xED\xA0\x80\xC3\x89"},
      {__LINE__, "\xFF\xFE", "\xFF\xFE"},
      {__LINE__, "\xC3", "\xC3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(upperCase(c.text), c.upper);
  }
}

TEST(UpperCase, FirstCharacterOnly) {
  struct Case {
    int line;
    std::string_view text, upper;
  };
  const Case kCases[] = {
      {__LINE__, "", ""},
      {__LINE__, "stars", "Stars"},
      {__LINE__, "Stars", "Stars"},
      {__LINE__, "a", "A"},
      {__LINE__, "github stars", "Github stars"},
      {__LINE__, "1 fork", "1 fork"},
      {__LINE__, " space", " space"},
      {__LINE__, "\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},  // été: Été
      {__LINE__, "\xCF\x83\xCF\x82", "\xCE\xA3\xCF\x82"},    // σς: Σς
      {__LINE__, "\xD0\xB7\xD0\xB2\xD1\x91\xD0\xB7\xD0\xB4\xD1\x8B",
       "\xD0\x97\xD0\xB2\xD1\x91\xD0\xB7\xD0\xB4\xD1\x8B"},
      {__LINE__, "\xC4\xB1i", "Ii"},                   // one byte shorter
      {__LINE__, "\xC9\x90\x62", "\xE2\xB1\xAF\x62"},  // one byte longer
      {__LINE__, "\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
      {__LINE__, "\x80xyz", "\x80xyz"},  // invalid first: unchanged
      {__LINE__, "\xE2\x82xy", "\xE2\x82xy"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(upperCaseFirst(c.text), c.upper);
  }
}

// The edges of the runs the table is made of: each end of a run, both
// sides of an every-other run, and code points next to them.
TEST(UpperCase, EdgesOfTheTable) {
  struct Case {
    int line;
    char32_t cp, upper;
  };
  const Case kCases[] = {
      {__LINE__, 0x0000, 0x0000},   {__LINE__, U'`', U'`'},         {__LINE__, U'a', U'A'},
      {__LINE__, U'z', U'Z'},       {__LINE__, U'{', U'{'},         {__LINE__, 0x00DF, 0x00DF},
      {__LINE__, 0x00E0, 0x00C0},   {__LINE__, 0x00F7, 0x00F7},     {__LINE__, 0x00FE, 0x00DE},
      {__LINE__, 0x0100, 0x0100},   {__LINE__, 0x0101, 0x0100},     {__LINE__, 0x012F, 0x012E},
      {__LINE__, 0x0130, 0x0130},   {__LINE__, 0x0131, 0x0049},     {__LINE__, 0x01C4, 0x01C4},
      {__LINE__, 0x01C5, 0x01C4},   {__LINE__, 0x01C6, 0x01C4},     {__LINE__, 0x0390, 0x0390},
      {__LINE__, 0x1F80, 0x1F88},   {__LINE__, 0x1E9E, 0x1E9E},     {__LINE__, 0xFB00, 0xFB00},
      {__LINE__, 0xFF41, 0xFF21},   {__LINE__, 0x1E922, 0x1E900},   {__LINE__, 0x1E943, 0x1E921},
      {__LINE__, 0x1E944, 0x1E944}, {__LINE__, 0x10FFFF, 0x10FFFF}, {__LINE__, 0x110000, 0x110000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(upperCaseOf(c.cp), c.upper);
  }
}

TEST(UpperCase, NamesItsUnicodeVersion) { EXPECT_EQ(metrics::upperCaseUnicodeVersion(), "15.0.0"); }

}  // namespace
