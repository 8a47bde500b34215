// Splitting a Windows command line into parameters. Windows hands a program
// one string; this turns it into the list the tokenizer reads. It is plain
// byte work with no system call, so it builds and is tested everywhere; only
// the Windows start-up calls it.
#include "emblemwright/cli/split_command_line.hpp"

#include <cstddef>
#include <utility>

namespace emblemwright::cli {
namespace {

constexpr bool endsParam(char c) noexcept { return c == ' ' || c == '\t'; }

// Between parameters CR and LF are skipped too; inside one they are bytes.
constexpr bool skippedBetween(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> params;
  const std::size_t n = line.size();
  std::size_t i = 0;
  bool programName = true;
  for (;;) {
    while (i < n && skippedBetween(line[i])) ++i;
    if (i >= n) break;

    std::string param;
    bool quoted = false;
    while (i < n) {
      const char c = line[i];
      if (c == '\\') {
        std::size_t run = 0;
        while (i + run < n && line[i + run] == '\\') ++run;
        if (i + run < n && line[i + run] == '"') {
          // `\\"` is a backslash and then a live quote; `\\\"` is a backslash
          // and a literal quote.
          param.append(run / 2, '\\');
          i += run;
          if (run % 2 == 1) {
            param += '"';
            ++i;
          }
        } else {
          param.append(run, '\\');
          i += run;
        }
        continue;
      }
      if (c == '"') {
        if (!quoted) {
          quoted = true;
          ++i;
          continue;
        }
        if (i + 1 < n && line[i + 1] == '"') {
          param += '"';
          i += 2;
          continue;
        }
        // The closing quote ends the parameter as well: `"a b"c` is `a b`, `c`.
        ++i;
        break;
      }
      if (!quoted && endsParam(c)) break;
      param += c;
      ++i;
    }

    // The program name goes through the same rules so that the parameters
    // after it start at the right byte; only then is it dropped.
    if (programName) {
      programName = false;
    } else {
      params.push_back(std::move(param));
    }
  }
  return params;
}

}  // namespace emblemwright::cli
