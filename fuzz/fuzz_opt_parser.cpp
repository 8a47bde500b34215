// Fuzz target: the option tokenizer over arbitrary parameter lists (the
// input split at NUL bytes). Every run must end with cmdEnd, which then
// stays; every parameter is used up exactly once, either as the source of
// its tokens or whole as a long option's value; every key and value lies
// inside the parameter it came from. A second pass starts the tokenizer in
// odd states (negative or huge positions, a cluster flag on a blank) and
// checks that it still reads nothing outside the parameters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "emblemwright/cli/opt_parser.hpp"
#include "fuzz_input.hpp"

namespace {

using emblemwright::cli::CmdLineKind;
using emblemwright::cli::OptParser;

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "tokenizer invariant broken: %s\n", what);
  std::abort();
}

void check(bool condition, const char* what) {
  if (!condition) broken(what);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// An empty view may point anywhere; a non-empty one must lie inside `param`.
bool inside(std::string_view part, const std::string& param) {
  if (part.empty()) return true;
  const char* first = param.data();
  return part.data() >= first && part.data() + part.size() <= first + param.size();
}

bool sameBytes(std::string_view part, const std::string& param) {
  return part.data() == param.data() && part.size() == param.size();
}

void tokenizeFromTheStart(const std::vector<std::string>& params) {
  OptParser p = emblemwright::cli::initOptParser(params, {}, {}, true);
  const auto count = static_cast<std::int64_t>(p.cmds.size());
  // Each token uses up at least one byte or one parameter.
  std::size_t bound = p.cmds.size() + 1;
  for (const std::string& param : p.cmds) bound += param.size();

  for (std::size_t tokens = 0;; ++tokens) {
    check(tokens <= bound, "too many tokens: no progress");
    const std::int64_t idx = p.idx, pos = p.pos;
    next(p);
    if (p.kind == CmdLineKind::cmdEnd) {
      check(idx == count && p.idx == count, "cmdEnd before every parameter was used");
      break;
    }
    check(idx >= 0 && idx < count, "token from outside the list");
    const std::string& param = p.cmds[static_cast<std::size_t>(idx)];
    const std::int64_t step = p.idx - idx;
    check(step >= 0 && step <= 2, "idx moved back or skipped a parameter");
    if (step == 0) {
      check(p.pos > pos, "no progress inside a parameter");
      check(p.pos <= static_cast<std::int64_t>(param.size()), "pos past the parameter");
    } else {
      check(p.pos == 0, "pos not reset at a new parameter");
    }
    if (p.inShortState) {
      check(step == 0, "cluster flag across parameters");
      const auto at = static_cast<std::size_t>(p.pos);
      check(at < param.size() && !isBlank(param[at]), "cluster flag on a blank or at the end");
    }
    check(inside(p.key, param), "key outside its parameter");
    switch (p.kind) {
      case CmdLineKind::cmdArgument:
        check(sameBytes(p.key, param) && p.val.empty() && step == 1, "argument is not its whole parameter");
        break;
      case CmdLineKind::cmdShortOption:
        check(p.key.size() <= 1 && step <= 1, "short option key longer than a byte");
        check(inside(p.val, param), "short option value outside its parameter");
        break;
      case CmdLineKind::cmdLongOption:
        check(step >= 1, "long option did not finish its parameter");
        if (step == 2) {
          // The only way to use up two parameters: the value is the next one whole.
          check(sameBytes(p.val, p.cmds[static_cast<std::size_t>(idx + 1)]),
                "value is not the next parameter");
        } else {
          check(inside(p.val, param), "long option value outside its parameter");
        }
        break;
      case CmdLineKind::cmdEnd: break;
    }
  }
  for (int again = 0; again < 3; ++again) {
    next(p);
    check(p.kind == CmdLineKind::cmdEnd && p.idx == count, "cmdEnd is not sticky");
  }
}

void tokenizeFromAnOddState(const std::vector<std::string>& params, fuzzing::FuzzInput& in) {
  OptParser p = emblemwright::cli::initOptParser(params, {}, {}, true);
  const auto count = static_cast<std::int64_t>(p.cmds.size());
  p.idx = static_cast<std::int64_t>(in.below(static_cast<std::uint64_t>(count) + 3)) - 1;
  static constexpr std::int64_t kOddPositions[] = {-1, INT64_MIN, INT64_MAX, 1, 2, 3, 7, 100};
  p.pos = kOddPositions[in.below(std::size(kOddPositions))];
  p.inShortState = in.flag();
  std::size_t bound = p.cmds.size() + 2;
  for (const std::string& param : p.cmds) bound += param.size();
  for (std::size_t tokens = 0; tokens <= bound; ++tokens) {
    const std::int64_t idx = p.idx;
    next(p);
    if (p.kind == CmdLineKind::cmdEnd) return;
    check(idx >= 0 && idx < count, "token from outside the list");
    const std::string& param = p.cmds[static_cast<std::size_t>(idx)];
    check(inside(p.key, param), "key outside its parameter");
    if (p.idx - idx != 2) check(inside(p.val, param), "value outside its parameter");
  }
  broken("no cmdEnd from an odd state");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> params = fuzzing::splitAtNul(bytes);
  tokenizeFromTheStart(params);
  // The odd state is chosen from the input's last bytes.
  fuzzing::FuzzInput tail(data + size - (size < 4 ? size : 4), size < 4 ? size : 4);
  tokenizeFromAnOddState(params, tail);
  return 0;
}
