// The uncaught-failure report, byte for byte, and the frame seen through a
// real process: exit status, standard error, signals.
#include <gtest/gtest.h>

#include <string>

#include "emblemwright/frame/frame.hpp"
#include "run_program.hpp"

namespace {

using failure::RaiseSite;

// A row pins a whole report, blanks included. The file and line are padded to 25 columns before
// the raising function's name: "convert.cpp(12)" is 15 bytes, so 10 blanks follow it. An empty
// message still keeps the blanks on both sides of it, which is why two stand before
// "[IndexError]".
TEST(Report, Layout) {
  // 1990 bytes are below the 1999-byte limit on their own, but the 34-byte site line and the 28
  // bytes of "Error: unhandled exception: " come first, and 62 + 1990 = 2052 does not fit.
  const std::string big(1990, 'm');
  struct Case {
    int line;
    std::string name, message;
    RaiseSite site;
    bool hasSite;
    std::string expected;
  };
  const Case kCases[] = {
      {__LINE__,
       "ValueError",
       "invalid integer: abc",
       {"parseInt", 12, "convert.cpp"},
       true,
       "convert.cpp(12)          parseInt\n"
       "Error: unhandled exception: invalid integer: abc [ValueError]\n"},
      // 25 and 24 bytes of file and line get exactly one blank; 23 get two.
      {__LINE__,
       "IOError",
       "m",
       {"raiseEIO", 123, "abcdefghijklmnop.cpp"},
       true,
       "abcdefghijklmnop.cpp(123) raiseEIO\nError: unhandled exception: m [IOError]\n"},
      {__LINE__,
       "IOError",
       "m",
       {"raiseEIO", 12, "abcdefghijklmnop.cpp"},
       true,
       "abcdefghijklmnop.cpp(12) raiseEIO\nError: unhandled exception: m [IOError]\n"},
      {__LINE__,
       "IOError",
       "m",
       {"raiseEIO", 1, "abcdefghijklmnop.cpp"},
       true,
       "abcdefghijklmnop.cpp(1)  raiseEIO\nError: unhandled exception: m [IOError]\n"},
      // A line of 0 is left out with its parentheses.
      {__LINE__,
       "IOError",
       "m",
       {"raiseEIO", 0, "io.cpp"},
       true,
       "io.cpp                   raiseEIO\nError: unhandled exception: m [IOError]\n"},
      {__LINE__,
       "IndexError",
       "",
       {"childAt", 3, "element.cpp"},
       true,
       "element.cpp(3)           childAt\nError: unhandled exception:  [IndexError]\n"},
      {__LINE__, "ValueError", "x", {}, false, "Error: unhandled exception: x [ValueError]\n"},
      // Too long a message is left out whole; the pieces after it still fit.
      {__LINE__,
       "ValueError",
       big,
       {"parseInt", 1, "c.cpp"},
       true,
       "c.cpp(1)                 parseInt\nError: unhandled exception:  [ValueError]\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // A row without a site passes null, and its report is then the error line alone.
    EXPECT_EQ(frame::formatReport(c.name, c.message, c.hasSite ? &c.site : nullptr), c.expected);
  }
}

TEST(Report, NeverExceedsTheLimitAndLeavesPiecesOutWhole) {
  const RaiseSite site{"parseInt", 1, "c.cpp"};  // a 34-byte first line
  // The pieces around the message: the site line, "Error: unhandled exception: ", " [",
  // "ValueError" and "]\n", 76 bytes together. That leaves 1999 - 76 = 1923 bytes for a message
  // that fills the report exactly.
  const std::size_t fixed = 34 + 28 + 2 + 10 + 2;
  const std::string fits(1999 - fixed, 'm');
  EXPECT_EQ(frame::formatReport("ValueError", fits, &site).size(), 1999u);
  // One byte more and the closing "]\n" no longer fits; it alone is left out.
  const std::string report = frame::formatReport("ValueError", fits + "m", &site);
  // 34 + 28 + 1924 + 2 + 10 = 1998: the two closing bytes would make 2000, so both go, though one
  // of them would still have fitted.
  EXPECT_EQ(report.size(), 1998u);
  EXPECT_EQ(report.substr(report.size() - 13), "m [ValueError");
  // A message that cannot fit at all is the piece left out.
  const std::string tooLong(1999 - 34 - 28 + 1, 'm');
  // 1938 bytes after the first 62 make 2000, one over the limit. Dropping the message makes room
  // again for the name and the closing bracket.
  EXPECT_EQ(frame::formatReport("ValueError", tooLong, &site),
            "c.cpp(1)                 parseInt\nError: unhandled exception:  [ValueError]\n");
}

TEST(Report, FailureCarriesItsParts) {
  const failure::OverflowError failure("over- or underflow", FAILURE_SITE("sysFatal"));
  EXPECT_EQ(failure.name(), "OverflowError");
  // The site holds the bare file name without its directories, so reports do not depend on where
  // the sources were built.
  EXPECT_EQ(failure.site().filename, "report_test.cpp");
  EXPECT_GT(failure.site().line, 0);
  // The 16 bytes compared are the file name and its opening parenthesis; the line number after
  // them is left open, since edits to this file move it.
  EXPECT_EQ(frame::formatReport(failure).substr(0, 16), "report_test.cpp(");
}

struct ProgramCase {
  int line;
  // The argument that tells the probe program how to end.
  std::string what;
  int status;
  std::string err;
};

TEST(Frame, RealProcess) {
  const ProgramCase kCases[] = {
      {__LINE__, "ok", 0, ""},
      {__LINE__, "value", 1,
       "convert.cpp(42)          parseInt\nError: unhandled exception: invalid integer: abc [ValueError]\n"},
      {__LINE__, "overflow", 1,
       "geometry.cpp(7)          sysFatal\nError: unhandled exception: over- or underflow [OverflowError]\n"},
      {__LINE__, "io", 1,
       "io.cpp                   raiseEIO\nError: unhandled exception: errno: 2 `No such file or directory` "
       "[IOError]\n"},
      {__LINE__, "index", 1, "element.cpp(1)           childAt\nError: unhandled exception:  [IndexError]\n"},
      {__LINE__, "oom", 1, "out of memory"},
      {__LINE__, "segv", 1, "SIGSEGV: Illegal storage access. (Attempt to read from nil?)\n"},
      {__LINE__, "abort", 1, "SIGABRT: Abnormal termination.\n"},
  };
  // Failures and signals alike must end with status 1, and standard error is compared whole, so an
  // extra line or a missing newline fails the row. The "oom" text is expected without a newline.
  for (const ProgramCase& c : kCases) {
    SCOPED_TRACE(c.line);
    const auto run = testsupport::runProgram(FRAME_PROBE, {c.what}, ".");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

// The interrupted run must end with status 1 and this message alone, like the signal rows above.
TEST(Frame, CtrlCEndsTheRunWithItsMessage) {
  const auto run = testsupport::runProgram(FRAME_PROBE, {"sleep"}, ".", std::chrono::milliseconds(300));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "SIGINT: Interrupted by Ctrl-C.\n");
}

}  // namespace
