// badge_cli's tokenizer over long parameter lists.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "emblemwright/cli/opt_parser.hpp"

namespace {

// `n` parameters cycling through the forms a command line holds: long
// options with '=' and ':', a value in the next parameter, short clusters
// and plain arguments.
std::vector<std::string> parameters(std::size_t n) {
  const char* const forms[] = {"--label=build", "--value:passing",        "--width=", "120", "-abc",
                               "plain",         "--\"style\"=flat square"};
  std::vector<std::string> params;
  for (std::size_t i = 0; i < n; ++i) params.emplace_back(forms[i % 7]);
  return params;
}

void BM_Tokenizer(benchmark::State& state) {
  const std::vector<std::string> params = parameters(static_cast<std::size_t>(state.range(0)));
  std::int64_t tokens = 0;
  for (auto _ : state) {
    using emblemwright::cli::CmdLineKind;
    emblemwright::cli::OptParser p = emblemwright::cli::initOptParser(params);
    for (next(p); p.kind != CmdLineKind::cmdEnd; next(p)) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Tokenizer)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
