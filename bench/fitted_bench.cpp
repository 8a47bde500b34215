// toSvg of build/passing in each fitted style beside revision 2, the badge
// they are held to (at most 1.5 times its time and instructions):
// bench/fitted_compare.sh runs these interleaved and pinned, and counts
// instructions with render_count.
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

// One case per style, named after it ("BM_Fitted/for-the-badge").
const bool kRegistered = [] {
  for (const emblemwright::StyleName& style : emblemwright::kStyleNames) {
    benchmark::RegisterBenchmark(("BM_Fitted/" + std::string(style.name)).c_str(),
                                 [badge = fittedbench::buildPassing(style.name)](benchmark::State& state) {
                                   renderLoop(state, badge, Revision::fitted);
                                 });
  }
  return true;
}();

}  // namespace
