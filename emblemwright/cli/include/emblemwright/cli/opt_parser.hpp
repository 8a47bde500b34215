// The option tokenizer: turns badge_cli's parameters into a stream of
// arguments, long options and short options with their keys and values.
//
// It accepts every input and reports nothing; deciding which tokens mean
// something is the caller's business. Keys and values are views into the
// tokenizer's own copy of the parameters and stay valid for its lifetime.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  bool allowWhitespaceAfterColon = true;
  std::string shortNoVal;               // kept for completeness; always empty here
  std::vector<std::string> longNoVal;   // likewise
  CmdLineKind kind = CmdLineKind::cmdEnd;
  std::string_view key;
  std::string_view val;
};

// A tokenizer over `params`, starting at the first one.
OptParser initOptParser(std::vector<std::string> params, std::string shortNoVal = {},
                        std::vector<std::string> longNoVal = {},
                        bool allowWhitespaceAfterColon = true);

// Reads the next token into p.kind, p.key and p.val.
void next(OptParser& p);

// Reads a long option's key from `param` at byte `i` (delimiters: blank,
// tab, ':' and '='; a leading '"' quotes the key) and returns the position
// after it.
std::size_t parseWord(std::string_view param, std::size_t i, std::string_view& key);

// Reads one short option of the current parameter at byte `i`.
void handleShortOption(OptParser& p, std::size_t i);

}  // namespace emblemwright::cli
