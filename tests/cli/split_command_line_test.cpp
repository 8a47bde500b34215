// Tests for splitting a Windows command line into parameters: one row per
// command line with the parameters it must give, the program name already
// dropped.
#include "emblemwright/cli/split_command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace emblemwright::cli {
namespace {

// Every line is split from a view that stops short of more bytes in the same
// buffer: once followed by quotes, once by a backslash and a quote. A split
// that reads past its input then gives a different answer, even where ASan
// has nothing to say because the bytes are there.
void expectSplit(std::string_view line, const std::vector<std::string>& expected) {
  for (const std::string_view tail : {"\"\"x", "\\\"x"}) {
    SCOPED_TRACE(testing::Message() << "followed by " << tail);
    const std::string buffer = std::string(line) + std::string(tail);
    EXPECT_EQ(splitCommandLine(std::string_view(buffer).substr(0, line.size())), expected);
  }
}

TEST(SplitCommandLine, Parameters) {
  struct Case {
    int line;
    std::string_view commandLine;
    std::vector<std::string> params;
  };
  const Case kCases[] = {
      // Only the program name, or nothing at all.
      {__LINE__, "", {}},
      {__LINE__, " \t\r\n", {}},
      {__LINE__, "p", {}},
      {__LINE__, "  p  ", {}},
      {__LINE__, "\"C:\\Program Files\\badge_cli.exe\"", {}},
      {__LINE__, "\"C:\\Program Files\\badge_cli.exe\" --label=x", {"--label=x"}},
      // The program name follows the same rules: its closing quote ends it.
      {__LINE__, "\"my\"prog x", {"prog", "x"}},
      {__LINE__, "p\\\" x", {"x"}},

      // Blanks between parameters.
      {__LINE__, "p a b", {"a", "b"}},
      {__LINE__, "p  a\t\tb  ", {"a", "b"}},
      {__LINE__, " \t p a", {"a"}},
      {__LINE__, "p a \t", {"a"}},

      // Quoted stretches.
      {__LINE__, "p \"a b\"", {"a b"}},
      {__LINE__, "p \"a\tb\"", {"a\tb"}},
      {__LINE__, "p \" a \"", {" a "}},
      {__LINE__, "p \"a b\"c", {"a b", "c"}},
      {__LINE__, "p a\"b c\"d", {"ab c", "d"}},
      {__LINE__, "p --label=\"a b\"", {"--label=a b"}},
      {__LINE__, "p \"--label=\" Hello", {"--label=", "Hello"}},
      {__LINE__, "p \"\"", {""}},
      {__LINE__, "p \"\" \"\"", {"", ""}},
      {__LINE__, "p \"\"x", {"", "x"}},
      {__LINE__, "p \"", {""}},
      {__LINE__, "p \"a b", {"a b"}},
      {__LINE__, "p a\"", {"a"}},

      // Doubled quotes inside a stretch.
      {__LINE__, "p \"a\"\"b\"", {"a\"b"}},
      {__LINE__, "p \"a\"\"b c\"", {"a\"b c"}},
      {__LINE__, "p \"\"\"", {"\""}},
      {__LINE__, "p \"\"\"\"", {"\""}},
      {__LINE__, "p \"a\"\"\"", {"a\""}},
      {__LINE__, "p \"a\"\"\" b", {"a\"", "b"}},

      // Backslashes before a quote: halved, and an odd one quotes the quote.
      {__LINE__, "p \\\"a", {"\"a"}},
      {__LINE__, "p \\\\\"a b\"", {"\\a b"}},
      {__LINE__, "p \\\\\\\"a b", {"\\\"a", "b"}},
      {__LINE__, "p \\\\\\\\\"a b\"", {"\\\\a b"}},
      {__LINE__, "p \"a\\\"b c\"", {"a\"b c"}},
      {__LINE__, "p \"a\\\\\"b", {"a\\", "b"}},
      {__LINE__, "p \"a\\\\\\\"\"", {"a\\\""}},
      {__LINE__, "p \"a\\\\\"\"b\"", {"a\\\"b"}},

      // Backslashes elsewhere are copied as they are.
      {__LINE__, "p a\\b", {"a\\b"}},
      {__LINE__, "p a\\\\\\b", {"a\\\\\\b"}},
      {__LINE__, "p C:\\dir\\ x", {"C:\\dir\\", "x"}},
      {__LINE__, "p a\\", {"a\\"}},
      {__LINE__, "p a\\\\", {"a\\\\"}},
      {__LINE__, "p \"a\\ b\"", {"a\\ b"}},
      {__LINE__, "p \"a\\", {"a\\"}},

      // CR and LF: skipped before a parameter, part of it once it started.
      {__LINE__, "p \r\na", {"a"}},
      {__LINE__, "\r\np a", {"a"}},
      {__LINE__, "p a\r\nb", {"a\r\nb"}},
      {__LINE__, "p a\r", {"a\r"}},
      {__LINE__, "p a \r\n", {"a"}},
      {__LINE__, "p \"a\r\nb\"", {"a\r\nb"}},
      {__LINE__, "p\r\na", {}},
      {__LINE__, "p \"a\"\nb", {"a", "b"}},

      // Other bytes pass through untouched.
      {__LINE__, "p \xc3\xa9t\xc3\xa9", {"\xc3\xa9t\xc3\xa9"}},
      {__LINE__, "p a'b' 'c d'", {"a'b'", "'c", "d'"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    expectSplit(c.commandLine, c.params);
  }
}

}  // namespace
}  // namespace emblemwright::cli
