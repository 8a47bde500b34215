// The option tokenizer's steps: next() picks the kind of token from the
// current position, a long option reads its key and value in one go, and a
// short option reads one letter of a cluster at a time.
//
// Every index is checked against the parameter's size before a byte is read,
// so a caller that sets idx or pos to something odd gets cmdEnd or a clamped
// position, never a read outside the parameters.
#include "emblemwright/cli/opt_parser.hpp"

#include <utility>

#include "opt_parser_steps.hpp"

namespace emblemwright::cli {
namespace internal {
namespace {

// Only space and tab: CR, LF and the other control bytes are ordinary bytes
// of a parameter here.
constexpr bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }

constexpr bool isSeparator(char c) noexcept { return c == ':' || c == '='; }

std::size_t skipBlanks(std::string_view s, std::size_t i) noexcept {
  while (i < s.size() && isBlank(s[i])) ++i;
  return i;
}

std::string_view currentParam(const OptParser& p) { return p.cmds[static_cast<std::size_t>(p.idx)]; }

// The current parameter is used up: the next token starts at the next one.
void finishParam(OptParser& p) {
  ++p.idx;
  p.pos = 0;
}

void readLongOption(OptParser& p, std::size_t i) {
  const std::string_view param = currentParam(p);
  p.kind = CmdLineKind::cmdLongOption;
  const Word word = parseWord(param, i);
  p.key = word.text;
  i = skipBlanks(param, word.end);
  if (i < param.size() && isSeparator(param[i])) {
    i = skipBlanks(param, i + 1);
    if (i == param.size() && p.allowWhitespaceAfterColon) {
      // `--label=` `Hello`: the value is the next parameter whole, even if it
      // starts with blanks or looks like an option itself.
      finishParam(p);
      if (p.idx < static_cast<std::int64_t>(p.cmds.size())) {
        p.val = currentParam(p);
        finishParam(p);
      }
      return;
    }
    p.val = param.substr(i);  // trailing blanks and separators included
  }
  // Without a separator the value stays empty and whatever follows the key in
  // this parameter is dropped; the next parameter is never taken.
  finishParam(p);
}

}  // namespace
}  // namespace internal

OptParser initOptParser(std::vector<std::string> params, std::string shortNoVal,
                        std::vector<std::string> longNoVal, bool allowWhitespaceAfterColon) {
  // An empty list stays empty: the only caller already passes the process's
  // own parameters, so there is nothing else to fall back on.
  OptParser p;
  p.cmds = std::move(params);
  p.shortNoVal = std::move(shortNoVal);
  p.longNoVal = std::move(longNoVal);
  p.allowWhitespaceAfterColon = allowWhitespaceAfterColon;
  return p;
}

namespace internal {

Word parseWord(std::string_view param, std::size_t i) {
  if (i > param.size()) i = param.size();
  if (i < param.size() && param[i] == '"') {
    const std::size_t close = param.find('"', i + 1);
    if (close == std::string_view::npos) return {param.substr(i + 1), param.size()};
    return {param.substr(i + 1, close - (i + 1)), close + 1};
  }
  std::size_t end = param.find_first_of(" \t:=", i);
  if (end == std::string_view::npos) end = param.size();
  return {param.substr(i, end - i), end};
}

void handleShortOption(OptParser& p, std::size_t i) {
  const std::string_view param = currentParam(p);
  p.kind = CmdLineKind::cmdShortOption;
  if (i < param.size()) {
    p.key = param.substr(i, 1);  // any byte, even ':' or a blank
    ++i;
  } else {
    p.key = {};
    i = param.size();
  }
  p.inShortState = true;
  const std::size_t afterBlanks = skipBlanks(param, i);
  // `-a b`: a blank ends the cluster; what follows is read as a fresh token.
  if (afterBlanks != i) p.inShortState = false;
  i = afterBlanks;
  if (i < param.size() && isSeparator(param[i])) {
    p.inShortState = false;
    p.val = param.substr(skipBlanks(param, i + 1));
    finishParam(p);
    return;
  }
  p.val = {};
  p.pos = static_cast<std::int64_t>(i);
  if (i == param.size()) {
    p.inShortState = false;
    finishParam(p);
  }
}

}  // namespace internal

void next(OptParser& p) {
  using namespace internal;
  p.key = {};
  p.val = {};
  if (p.idx < 0 || p.idx >= static_cast<std::int64_t>(p.cmds.size())) {
    p.kind = CmdLineKind::cmdEnd;
    return;
  }
  const std::string_view param = currentParam(p);
  std::size_t i = 0;
  if (p.pos > 0) {
    const auto pos = static_cast<std::uint64_t>(p.pos);
    i = pos < param.size() ? static_cast<std::size_t>(pos) : param.size();
  }
  i = skipBlanks(param, i);
  p.pos = static_cast<std::int64_t>(i);

  if (p.inShortState) {
    p.inShortState = false;
    handleShortOption(p, i);
    return;
  }
  if (i < param.size() && param[i] == '-') {
    if (i + 1 < param.size() && param[i + 1] == '-') {
      readLongOption(p, i + 2);
    } else {
      p.pos = static_cast<std::int64_t>(i + 1);
      handleShortOption(p, i + 1);
    }
    return;
  }
  // An argument is the parameter exactly as given, even when this token
  // started in its middle (`-a b` yields `a`, then the argument `-a b`).
  p.kind = CmdLineKind::cmdArgument;
  p.key = param;
  finishParam(p);
}

}  // namespace emblemwright::cli
