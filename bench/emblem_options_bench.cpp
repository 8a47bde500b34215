// What emblem's command line costs a run: a typical run's words parsed
// (parseArguments, as every run does, which sets up only the options the
// words name), beside CLI11 set up by hand with only those options, the
// least that parsing them through CLI11 takes.
#include <benchmark/benchmark.h>

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "options.hpp"

namespace {

const std::vector<std::string> kTypicalRun = {"build", "passing", "-o", "x.svg"};

void BM_EmblemOptions_TypicalRun(benchmark::State& state) {
  for (auto _ : state) {
    auto invocation = emblem::parseArguments(kTypicalRun);
    benchmark::DoNotOptimize(invocation);
  }
}
BENCHMARK(BM_EmblemOptions_TypicalRun);

void BM_Cli11_OnlyTheOptionsUsed(benchmark::State& state) {
  for (auto _ : state) {
    CLI::App app("emblem", "emblem");
    std::vector<std::string> texts;
    std::string output;
    app.add_option("TEXTS", texts);
    app.add_option("-o,--output", output);
    // CLI11 takes its parameters last first.
    std::vector<std::string> reversed(kTypicalRun.rbegin(), kTypicalRun.rend());
    app.parse(reversed);
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(BM_Cli11_OnlyTheOptionsUsed);

}  // namespace
