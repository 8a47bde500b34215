// toSvg of whole badges: the two program badges, long texts, and icons of
// growing size (read from a file at every rendering, as in real use).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "badges.hpp"
#include "emblemwright/badge.hpp"
#include "emblemwright/render.hpp"

namespace {

using emblemwright::Badge;
using emblemwright::Revision;

using benchbadges::cliDefaultBadge;
using benchbadges::shadowBadge;
using benchbadges::text40Badge;
using benchbadges::typicalBadge;

// Icon files of the sizes asked for, in one temporary folder removed at exit.
class IconFiles {
 public:
  ~IconFiles() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  const std::string& path(std::size_t bytes) {
    auto it = paths_.find(bytes);
    if (it != paths_.end()) return it->second;
    if (dir_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "emblemwright-bench-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
      dir_ = pattern;
    }
    const std::string name = (dir_ / ("icon-" + std::to_string(bytes) + ".png")).string();
    std::string content(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) content[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::ofstream(name, std::ios::binary) << content;
    return paths_.emplace(bytes, name).first->second;
  }

 private:
  std::filesystem::path dir_;
  std::map<std::size_t, std::string> paths_;
};

IconFiles& iconFiles() {
  static IconFiles files;
  return files;
}

void renderLoop(benchmark::State& state, const Badge& badge, Revision revision) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = emblemwright::toSvg(badge, revision);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["doc_bytes"] = static_cast<double>(bytes);
}

void BM_ToSvg_SampleShadow(benchmark::State& state) { renderLoop(state, shadowBadge(), Revision::v3); }
BENCHMARK(BM_ToSvg_SampleShadow);

void BM_ToSvg_CliDefault(benchmark::State& state) { renderLoop(state, cliDefaultBadge(), Revision::v2); }
BENCHMARK(BM_ToSvg_CliDefault);

void BM_ToSvg_Typical(benchmark::State& state) { renderLoop(state, typicalBadge(), Revision::v2); }
BENCHMARK(BM_ToSvg_Typical);

// The same badge written into one string again and again, as a program
// rendering many badges does: no allocation once the string has grown.
void BM_ToSvgInto_Typical(benchmark::State& state) {
  const Badge badge = typicalBadge();
  std::string text;
  for (auto _ : state) {
    emblemwright::toSvg(badge, Revision::v2, text);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["doc_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ToSvgInto_Typical);

void BM_ToSvg_Text40(benchmark::State& state) { renderLoop(state, text40Badge(), Revision::v3); }
BENCHMARK(BM_ToSvg_Text40);

// sample_shadow's badge with an icon, whose size in bytes is the argument.
// 1, 10 and 100 MiB show how the cost grows: the first still fits in the
// processor's caches, the other two do not.
void BM_ToSvg_Icon(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  Badge b = shadowBadge();
  emblemwright::setIcon(b, iconFiles().path(bytes));
  renderLoop(state, b, Revision::v3);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ToSvg_Icon)
    ->Arg(2 << 10)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Arg(100 << 20)
    ->Unit(benchmark::kMicrosecond);

// The same badge streamed to a sink that only counts: the icon is read and
// encoded 768 KiB at a time, so the memory touched stays the same as the
// icon grows.
void BM_ToSvgStream_Icon(benchmark::State& state) {
  class CountingSink final : public emblemwright::DocumentSink {
   public:
    void write(std::string_view bytes) override { size += bytes.size(); }
    std::size_t size = 0;
  };
  Badge b = shadowBadge();
  emblemwright::setIcon(b, iconFiles().path(static_cast<std::size_t>(state.range(0))));
  CountingSink sink;
  for (auto _ : state) {
    emblemwright::toSvg(b, Revision::v3, sink);
    benchmark::DoNotOptimize(sink.size);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ToSvgStream_Icon)->Arg(1 << 20)->Arg(10 << 20)->Arg(100 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
