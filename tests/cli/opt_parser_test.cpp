// Tests for the option tokenizer. Each row is a parameter list and every
// token it must yield up to cmdEnd; one helper drives the tokenizer the way
// badge_cli's settings loop does and also checks, for every row, that keys
// and values point into the tokenizer's own parameters and that cmdEnd stays
// put once reached.
#include "emblemwright/cli/opt_parser.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace emblemwright::cli {
namespace {

using namespace std::string_literals;

constexpr CmdLineKind kArg = CmdLineKind::cmdArgument;
constexpr CmdLineKind kLong = CmdLineKind::cmdLongOption;
constexpr CmdLineKind kShort = CmdLineKind::cmdShortOption;

std::ostream& operator<<(std::ostream& os, CmdLineKind kind) {
  switch (kind) {
    case CmdLineKind::cmdEnd: return os << "cmdEnd";
    case CmdLineKind::cmdArgument: return os << "cmdArgument";
    case CmdLineKind::cmdLongOption: return os << "cmdLongOption";
    case CmdLineKind::cmdShortOption: return os << "cmdShortOption";
  }
  return os << "CmdLineKind(" << static_cast<int>(kind) << ")";
}

struct Token {
  CmdLineKind kind;
  std::string key;
  std::string val;
  bool operator==(const Token&) const = default;
};

void PrintTo(const Token& t, std::ostream* os) {
  *os << "{" << t.kind << ", " << testing::PrintToString(t.key) << ", " << testing::PrintToString(t.val)
      << "}";
}

// True when `part` is empty or lies inside one of `cmds`: tokens must be views
// of the tokenizer's copy, not of some temporary.
bool viewsInto(std::string_view part, const std::vector<std::string>& cmds) {
  if (part.empty()) return true;
  for (const std::string& s : cmds) {
    const char* begin = s.data();
    const char* end = begin + s.size();
    if (part.data() >= begin && part.data() + part.size() <= end) return true;
  }
  return false;
}

std::vector<Token> tokenize(std::vector<std::string> params, bool allowWhitespaceAfterColon = true) {
  OptParser p = initOptParser(std::move(params), {}, {}, allowWhitespaceAfterColon);
  p.pos = 0;  // the settings loop resets both before it starts
  p.idx = 0;
  std::vector<Token> tokens;
  // A tokenizer that stops advancing would loop for ever; no row here comes
  // close to this many tokens.
  for (int guard = 0; guard < 64; ++guard) {
    next(p);
    if (p.kind == CmdLineKind::cmdEnd) {
      for (int again = 0; again < 3; ++again) {
        next(p);
        EXPECT_EQ(p.kind, CmdLineKind::cmdEnd) << "call " << again << " after the end";
      }
      return tokens;
    }
    EXPECT_TRUE(viewsInto(p.key, p.cmds)) << "key " << testing::PrintToString(p.key);
    EXPECT_TRUE(viewsInto(p.val, p.cmds)) << "val " << testing::PrintToString(p.val);
    tokens.push_back({p.kind, std::string(p.key), std::string(p.val)});
  }
  ADD_FAILURE() << "no cmdEnd after 64 tokens";
  return tokens;
}

struct Case {
  int line;
  std::vector<std::string> params;
  std::vector<Token> tokens;
};

TEST(OptParser, Tokens) {
  const Case kCases[] = {
      {__LINE__, {}, {}},

      // Long options: both separators, missing and trailing values.
      {__LINE__, {"--label=Hello"}, {{kLong, "label", "Hello"}}},
      {__LINE__, {"--label:Hello"}, {{kLong, "label", "Hello"}}},
      {__LINE__, {"--label"}, {{kLong, "label", ""}}},
      {__LINE__, {"--label", "Hello"}, {{kLong, "label", ""}, {kArg, "Hello", ""}}},
      {__LINE__, {"--key", "value"}, {{kLong, "key", ""}, {kArg, "value", ""}}},
      {__LINE__, {"--label Hello"}, {{kLong, "label", ""}}},
      {__LINE__, {"--Label=x"}, {{kLong, "Label", "x"}}},
      {__LINE__, {"--a=b=c"}, {{kLong, "a", "b=c"}}},
      {__LINE__, {"--label=a=b:c d"}, {{kLong, "label", "a=b:c d"}}},
      {__LINE__, {"--label=x  "}, {{kLong, "label", "x  "}}},
      {__LINE__, {"--label=   Hello"}, {{kLong, "label", "Hello"}}},
      {__LINE__, {"--label =Hello"}, {{kLong, "label", "Hello"}}},
      {__LINE__, {"--label = Hello"}, {{kLong, "label", "Hello"}}},
      {__LINE__, {"--label\t=\tHello"}, {{kLong, "label", "Hello"}}},
      {__LINE__, {"---x=1"}, {{kLong, "-x", "1"}}},
      {__LINE__, {"--lab\"el\"=x"}, {{kLong, "lab\"el\"", "x"}}},
      // CR and LF are not blanks: they stay in keys and values.
      {__LINE__, {"--label=\r\n"}, {{kLong, "label", "\r\n"}}},
      {__LINE__, {"--a\r=b"}, {{kLong, "a\r", "b"}}},
      {__LINE__, {"--a=b\0c"s}, {{kLong, "a", "b\0c"s}}},

      // A separator that ends its parameter takes the next one whole.
      {__LINE__, {"--label=", "Hello"}, {{kLong, "label", "Hello"}}},
      {__LINE__, {"--label:", "--width=5"}, {{kLong, "label", "--width=5"}}},
      {__LINE__, {"--label=", "--width=5", "x"}, {{kLong, "label", "--width=5"}, {kArg, "x", ""}}},
      {__LINE__, {"--label=", "  Hello  "}, {{kLong, "label", "  Hello  "}}},
      {__LINE__, {"--label= \t", "Hello"}, {{kLong, "label", "Hello"}}},
      {__LINE__, {"--label =", "Hello"}, {{kLong, "label", "Hello"}}},
      {__LINE__, {"--label=", ""}, {{kLong, "label", ""}}},
      {__LINE__, {"--label=", "", "x"}, {{kLong, "label", ""}, {kArg, "x", ""}}},
      {__LINE__, {"--label="}, {{kLong, "label", ""}}},
      {__LINE__, {"--a=", "--b=", "c"}, {{kLong, "a", "--b="}, {kArg, "c", ""}}},

      // Quoted keys.
      {__LINE__, {"--\"my key\"=v"}, {{kLong, "my key", "v"}}},
      {__LINE__, {"--\"a:b=c\":d"}, {{kLong, "a:b=c", "d"}}},
      {__LINE__, {"--\"abc"}, {{kLong, "abc", ""}}},
      {__LINE__, {"--\"a\"b=c"}, {{kLong, "a", ""}}},
      {__LINE__, {"--\"a\" = b"}, {{kLong, "a", "b"}}},
      {__LINE__, {"--\"a\"=", "next"}, {{kLong, "a", "next"}}},
      {__LINE__, {"--\"\"=v"}, {{kLong, "", "v"}}},
      {__LINE__, {"--\""}, {{kLong, "", ""}}},

      // Empty keys; `--` does not end option processing.
      {__LINE__, {"--"}, {{kLong, "", ""}}},
      {__LINE__, {"--", "x", "--y=1"}, {{kLong, "", ""}, {kArg, "x", ""}, {kLong, "y", "1"}}},
      {__LINE__, {"--=v"}, {{kLong, "", "v"}}},

      // Short options and clusters.
      {__LINE__, {"-"}, {{kShort, "", ""}}},
      {__LINE__, {"-", "x"}, {{kShort, "", ""}, {kArg, "x", ""}}},
      {__LINE__, {"-abc"}, {{kShort, "a", ""}, {kShort, "b", ""}, {kShort, "c", ""}}},
      {__LINE__, {"-ab=c"}, {{kShort, "a", ""}, {kShort, "b", "c"}}},
      {__LINE__, {"-kv"}, {{kShort, "k", ""}, {kShort, "v", ""}}},
      {__LINE__, {"-k=v"}, {{kShort, "k", "v"}}},
      {__LINE__, {"-k:v"}, {{kShort, "k", "v"}}},
      {__LINE__, {"-k: v"}, {{kShort, "k", "v"}}},
      {__LINE__, {"-k = v w"}, {{kShort, "k", "v w"}}},
      {__LINE__, {"-k=v=w "}, {{kShort, "k", "v=w "}}},
      {__LINE__, {"-k:", "next"}, {{kShort, "k", ""}, {kArg, "next", ""}}},
      {__LINE__, {"-k=", "-x"}, {{kShort, "k", ""}, {kShort, "x", ""}}},
      {__LINE__, {"-:"}, {{kShort, ":", ""}}},
      {__LINE__, {"-a-b"}, {{kShort, "a", ""}, {kShort, "-", ""}, {kShort, "b", ""}}},
      {__LINE__, {"-a", "b"}, {{kShort, "a", ""}, {kArg, "b", ""}}},
      {__LINE__, {"-ab", "-c"}, {{kShort, "a", ""}, {kShort, "b", ""}, {kShort, "c", ""}}},

      // Several tokens out of one parameter.
      {__LINE__, {"-a b"}, {{kShort, "a", ""}, {kArg, "-a b", ""}}},
      {__LINE__, {"-ab c"}, {{kShort, "a", ""}, {kShort, "b", ""}, {kArg, "-ab c", ""}}},
      {__LINE__, {"-a --label=x"}, {{kShort, "a", ""}, {kLong, "label", "x"}}},
      {__LINE__, {"-a --label=", "x"}, {{kShort, "a", ""}, {kLong, "label", "x"}}},
      {__LINE__, {"-a  -b"}, {{kShort, "a", ""}, {kShort, "b", ""}}},
      {__LINE__, {"-a\t-b=c"}, {{kShort, "a", ""}, {kShort, "b", "c"}}},
      // A hyphen followed by a blank makes the blank the key.
      {__LINE__, {"-a - b"}, {{kShort, "a", ""}, {kShort, " ", ""}, {kShort, "b", ""}}},
      {__LINE__, {"-a ", "x"}, {{kShort, "a", ""}, {kArg, "x", ""}}},

      // Blanks around and instead of everything.
      {__LINE__, {""}, {{kArg, "", ""}}},
      {__LINE__, {"   "}, {{kArg, "   ", ""}}},
      {__LINE__, {" \t "}, {{kArg, " \t ", ""}}},
      {__LINE__, {"", "", "x"}, {{kArg, "", ""}, {kArg, "", ""}, {kArg, "x", ""}}},
      {__LINE__, {"  --x=1"}, {{kLong, "x", "1"}}},
      {__LINE__, {"\t-a"}, {{kShort, "a", ""}}},
      {__LINE__, {"  x y "}, {{kArg, "  x y ", ""}}},
      {__LINE__, {"\n--x=1"}, {{kArg, "\n--x=1", ""}}},

      // Arguments and options mixed, in order.
      {__LINE__,
       {"out.svg", "--label=Build", "-v", "--value:ok"},
       {{kArg, "out.svg", ""}, {kLong, "label", "Build"}, {kShort, "v", ""}, {kLong, "value", "ok"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(tokenize(c.params), c.tokens);
  }
}

// Without allowWhitespaceAfterColon a separator at the end of the parameter
// gives an empty value and the next parameter is a token of its own.
TEST(OptParser, SeparatorAtEndWithoutTakingNext) {
  const Case kCases[] = {
      {__LINE__, {"--label=", "Hello"}, {{kLong, "label", ""}, {kArg, "Hello", ""}}},
      {__LINE__, {"--label:  ", "Hello"}, {{kLong, "label", ""}, {kArg, "Hello", ""}}},
      {__LINE__, {"--label="}, {{kLong, "label", ""}}},
      {__LINE__, {"--label=x"}, {{kLong, "label", "x"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(tokenize(c.params, false), c.tokens);
  }
}

// The state fields are public; odd values set by a caller must not make the
// tokenizer read outside its parameters.
TEST(OptParser, OutOfRangeStateStaysInside) {
  OptParser p = initOptParser({"--x=1", "y"});
  p.idx = -1;
  next(p);
  EXPECT_EQ(p.kind, CmdLineKind::cmdEnd);

  p.idx = 2;
  next(p);
  EXPECT_EQ(p.kind, CmdLineKind::cmdEnd);

  p.idx = 0;
  p.pos = 100;
  next(p);
  EXPECT_EQ(p.kind, CmdLineKind::cmdArgument);
  EXPECT_EQ(p.key, "--x=1");

  p.idx = 1;
  p.pos = 1;
  p.inShortState = true;  // at the end of "y": an empty short key
  next(p);
  EXPECT_EQ(p.kind, CmdLineKind::cmdShortOption);
  EXPECT_EQ(p.key, "");
  next(p);
  EXPECT_EQ(p.kind, CmdLineKind::cmdEnd);
}

}  // namespace
}  // namespace emblemwright::cli
