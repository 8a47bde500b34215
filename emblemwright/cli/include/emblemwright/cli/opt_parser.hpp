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

#include <cstddef>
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

// A long option's key and the position just after it in its parameter.
struct Word {
  std::string_view text;
  std::size_t end = 0;
};

// Reads a long option's key from `param` at byte `i`. The key runs up to the
// first blank, tab, ':' or '='; if it starts with '"' it runs to the next '"'
// instead (quotes dropped, `end` just past the closing one, or the end of
// `param` when there is none). The key may be empty.
EMBLEMWRIGHT_CLI_API Word parseWord(std::string_view param, std::size_t i);

// Reads one short option at byte `i` of the current parameter (p.idx must
// name one) into p, and moves p.pos / p.idx / p.inShortState on to the next
// token.
EMBLEMWRIGHT_CLI_API void handleShortOption(OptParser& p, std::size_t i);

}  // namespace emblemwright::cli
