// The option tokenizer: turns badge_cli's parameters into a stream of
// arguments, long options and short options with their keys and values.
//
// It accepts every input and reports nothing; deciding which tokens mean
// something is the caller's business. It never splits or joins parameters:
// a parameter with blanks in it is still one parameter. Keys and values are
// views into the tokenizer's own copy of the parameters; they stay valid
// until the next call of next() and only while that OptParser is alive and
// unmoved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/cli/export.hpp"

namespace emblemwright::cli {

enum class CmdLineKind : std::uint8_t {
  cmdEnd = 0,          // no parameter left (and on every later call)
  cmdArgument = 1,     // key = the whole parameter
  cmdLongOption = 2,   // --key, --key=value, --key:value
  cmdShortOption = 3,  // one letter of -k, -abc, -k=value
};

struct OptParser {
  std::vector<std::string> cmds;  // the parameters, copied
  std::int64_t idx = 0;           // current parameter
  std::int64_t pos = 0;           // byte where the next token starts
  bool inShortState = false;      // inside a cluster such as -abc
  // A long option whose separator ends its parameter (`--label=` `Hello`)
  // takes the whole next parameter as its value.
  bool allowWhitespaceAfterColon = true;
  std::string shortNoVal;              // kept for completeness; always empty here
  std::vector<std::string> longNoVal;  // likewise
  CmdLineKind kind = CmdLineKind::cmdEnd;
  std::string_view key;
  std::string_view val;
};

// A tokenizer over `params`, starting at the first one. The no-value lists
// are stored but have no effect: nothing here ever fills them.
EMBLEMWRIGHT_CLI_API OptParser initOptParser(std::vector<std::string> params, std::string shortNoVal = {},
                                             std::vector<std::string> longNoVal = {},
                                             bool allowWhitespaceAfterColon = true);

// Reads the next token into p.kind, p.key and p.val. Once the parameters are
// exhausted every call yields cmdEnd.
EMBLEMWRIGHT_CLI_API void next(OptParser& p);

}  // namespace emblemwright::cli
