// Echoed input made printable: terminal escapes and line ends become \xNN,
// text in any script stays; the log form escapes everything a
// space-separated log line cannot hold.
#include <gtest/gtest.h>

#include <string>

#include "printable.hpp"

namespace {

using emblem::appendPrintable;
using emblem::printable;
using emblem::Shown;

TEST(Printable, EscapesControlsAndKeepsText) {
  struct Case {
    int line;
    std::string in, out;
  };
  const Case kCases[] = {
      {__LINE__, "plain text, 93% <ok>", "plain text, 93% <ok>"},
      {__LINE__, "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},  // a terminal retitle
      {__LINE__, "\x1b[2J", "\\x1b[2J"},                     // a clear screen
      {__LINE__, "a\nb\rc\td", "a\\x0ab\\x0dc\\x09d"},       // one line stays one line
      {__LINE__, std::string("a\0b", 3), "a\\x00b"},
      {__LINE__, "\x7f", "\\x7f"},
      {__LINE__, "caf\xc3\xa9 \xe2\x9c\x93 \xe4\xb8\xad \xf0\x9f\x9a\x80",
       "caf\xc3\xa9 \xe2\x9c\x93 \xe4\xb8\xad \xf0\x9f\x9a\x80"},
      {__LINE__,
       "\xc2\x9b"
       "2J",
       "\\xc2\\x9b2J"},  // C1 CSI, as UTF-8
      {__LINE__,
       "\x9b"
       "2J",
       "\\x9b2J"},                                    // and as a bare byte
      {__LINE__, "\xc3", "\\xc3"},                    // cut short
      {__LINE__, "\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate: three invalid bytes
      {__LINE__, "back\\slash \"quoted\"", "back\\slash \"quoted\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(printable(c.in), c.out);
  }
}

TEST(Printable, TheLogFormKeepsOnlyPrintableAscii) {
  std::string log = "GET ";
  appendPrintable(log, "/badge/caf\xc3\xa9/a b\"\\\x1b", Shown::inLogField);
  EXPECT_EQ(log, "GET /badge/caf\\xc3\\xa9/a\\x20b\\x22\\x5c\\x1b");
}

}  // namespace
