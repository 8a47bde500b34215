// measureText over texts of a few kinds, in bold with letter spacing as
// for-the-badge measures them, upper-casing, and the fitted layout's toSvg
// beside revision 2's for the same badges: measuring both texts is what the
// fitted layout adds to a rendering.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "badges.hpp"
#include "emblemwright/badge.hpp"
#include "emblemwright/metrics/measure.hpp"
#include "emblemwright/metrics/upper_case.hpp"
#include "emblemwright/render.hpp"

namespace {

using emblemwright::Badge;
using emblemwright::Revision;

void measureLoop(benchmark::State& state, std::string_view text) {
  for (auto _ : state) {
    std::int64_t width = metrics::measureText(text, 11);
    benchmark::DoNotOptimize(width);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_MeasureText_Passing(benchmark::State& state) { measureLoop(state, "passing"); }
BENCHMARK(BM_MeasureText_Passing);

void BM_MeasureText_Ascii40(benchmark::State& state) {
  measureLoop(state, "Continuous integration, every platform..");
}
BENCHMARK(BM_MeasureText_Ascii40);

void BM_MeasureText_Cyrillic(benchmark::State& state) {
  measureLoop(
      state,
      "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9 \xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82");
}
BENCHMARK(BM_MeasureText_Cyrillic);

void BM_MeasureText_Cjk(benchmark::State& state) {
  measureLoop(
      state,
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88");
}
BENCHMARK(BM_MeasureText_Cjk);

void BM_MeasureText_Arabic(benchmark::State& state) {
  measureLoop(
      state,
      "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85");
}
BENCHMARK(BM_MeasureText_Arabic);

// The value of a for-the-badge badge: bold capitals, a tenth of an em apart.
void BM_MeasureText_BoldSpacedPassing(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t width = metrics::measureText("PASSING", 11, metrics::Face::bold, 100);
    benchmark::DoNotOptimize(width);
  }
}
BENCHMARK(BM_MeasureText_BoldSpacedPassing);

void upperCaseLoop(benchmark::State& state, std::string_view text) {
  for (auto _ : state) {
    std::string upper = metrics::upperCase(text);
    benchmark::DoNotOptimize(upper.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_UpperCase_Passing(benchmark::State& state) { upperCaseLoop(state, "passing"); }
BENCHMARK(BM_UpperCase_Passing);

void BM_UpperCase_Cyrillic(benchmark::State& state) {
  upperCaseLoop(
      state,
      "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9 \xD1\x82\xD0\xB5\xD0\xBA\xD1\x81\xD1\x82");
}
BENCHMARK(BM_UpperCase_Cyrillic);

void renderLoop(benchmark::State& state, const Badge& badge, Revision revision) {
  for (auto _ : state) {
    std::string text = emblemwright::toSvg(badge, revision);
    benchmark::DoNotOptimize(text.data());
  }
}

// A typical badge: build/passing in the peers' colours.
using benchbadges::paletteBadge;

void BM_ToSvg_TypicalRevision2(benchmark::State& state) { renderLoop(state, paletteBadge(), Revision::v2); }
BENCHMARK(BM_ToSvg_TypicalRevision2);

// Revision 3 draws the typical badge with a shadow filter block, which the
// fitted layout draws only for a badge with shadows.
void BM_ToSvg_TypicalRevision3(benchmark::State& state) { renderLoop(state, paletteBadge(), Revision::v3); }
BENCHMARK(BM_ToSvg_TypicalRevision3);

void BM_ToSvg_TypicalFitted(benchmark::State& state) { renderLoop(state, paletteBadge(), Revision::fitted); }
BENCHMARK(BM_ToSvg_TypicalFitted);

Badge longBadge() {
  return emblemwright::makeBadge({.label = "Continuous integration, every platform..",
                                  .value = "passing on x86-64 and arm64, 1289 tests."});
}

void BM_ToSvg_Text40Revision2(benchmark::State& state) { renderLoop(state, longBadge(), Revision::v2); }
BENCHMARK(BM_ToSvg_Text40Revision2);

void BM_ToSvg_Text40Fitted(benchmark::State& state) { renderLoop(state, longBadge(), Revision::fitted); }
BENCHMARK(BM_ToSvg_Text40Fitted);

// Texts that need replacing: the copy of the record made first.
void BM_ToSvg_ReplacedBytesFitted(benchmark::State& state) {
  renderLoop(state, emblemwright::makeBadge({.label = "build\x01", .value = "pass\xFFing"}),
             Revision::fitted);
}
BENCHMARK(BM_ToSvg_ReplacedBytesFitted);

}  // namespace
