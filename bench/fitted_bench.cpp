// toSvg of build/passing in each fitted style beside revision 2, the badge
// they are held to (at most 1.5 times its time and instructions):
// bench/fitted_compare.sh runs these interleaved and pinned, and counts
// instructions with fitted_count.
#include <benchmark/benchmark.h>

#include <string>

#include "emblemwright/render.hpp"
#include "emblemwright/styles.hpp"
#include "fitted_badges.hpp"

namespace {

using emblemwright::Revision;

void renderLoop(benchmark::State& state, const emblemwright::Badge& badge, Revision revision) {
  for (auto _ : state) {
    std::string text = emblemwright::toSvg(badge, revision);
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_Fitted_Revision2(benchmark::State& state) {
  renderLoop(state, fittedbench::buildPassingRevision2(), Revision::v2);
}
BENCHMARK(BM_Fitted_Revision2);

// One case per style, named after it ("BM_Fitted/for-the-badge"), and its
// floor: the finished document copied into a new string, which every
// rendering ends with.
const bool kRegistered = [] {
  for (const emblemwright::StyleName& style : emblemwright::kStyleNames) {
    const emblemwright::Badge badge = fittedbench::buildPassing(style.name);
    benchmark::RegisterBenchmark(
        ("BM_Fitted/" + std::string(style.name)).c_str(),
        [badge](benchmark::State& state) { renderLoop(state, badge, Revision::fitted); });
    benchmark::RegisterBenchmark(
        ("BM_Fitted_Floor/" + std::string(style.name)).c_str(),
        [document = emblemwright::toSvg(badge, Revision::fitted)](benchmark::State& state) {
          for (auto _ : state) {
            std::string copy(document);
            benchmark::DoNotOptimize(copy.data());
          }
        });
  }
  return true;
}();

}  // namespace
