// A typical badge as a PNG file, three ways (bench/png_bench.sh runs them in
// interleaved, pinned rounds and prints the ratios):
//   PngInProcess         toPng on the badge's SVG text, written to a file:
//                        what emblem does for `-o badge.png`;
//   RsvgConvertProcess   rsvg-convert started on the SVG file per badge, as
//                        people convert badges by hand or in a script;
//   FloorProcess         the least any process per badge costs: a static C
//                        program (bench/png_floor.c) that writes the same
//                        PNG bytes and exits.
// Environment: EMBLEMWRIGHT_PNG_FLOOR names the floor program (its row is
// skipped without it); rsvg-convert is found where CMake found it.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "emblemwright/badge.hpp"
#include "emblemwright/raster/raster.hpp"
#include "emblemwright/render.hpp"

extern char** environ;

namespace {

constexpr int kScale = 2;  // emblem's default --png-scale

// "build: passing" as emblem draws it by default: flat, fitted, brightgreen.
const std::string& typicalSvg() {
  static const std::string svg = emblemwright::toSvg(emblemwright::makeBadge({.label = "build",
                                                                              .value = "passing",
                                                                              .style = "flat",
                                                                              .label_color = "#555",
                                                                              .value_color = "#4c1",
                                                                              .label_text_color = "#fff",
                                                                              .value_text_color = "#fff"}),
                                                     emblemwright::Revision::fitted);
  return svg;
}

// A folder of this process's own for the files the runs write.
const std::string& workDir() {
  static const std::string dir = [] {
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                          std::string("/png_bench.XXXXXX");
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return dir;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::abort();
}

// Starts argv and waits for it; a failed run ends the benchmark.
void runProcess(benchmark::State& state, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    state.SkipWithError("cannot start the program");
    return;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    state.SkipWithError("the program failed");
  }
}

void PngInProcess(benchmark::State& state) {
  const std::string out = workDir() + "/inprocess.png";
  for (auto _ : state) writeFile(out, emblemwright::raster::toPng(typicalSvg(), kScale));
}
BENCHMARK(PngInProcess)->UseRealTime();

void RsvgConvertProcess(benchmark::State& state) {
  const std::string svg = workDir() + "/badge.svg";
  writeFile(svg, typicalSvg());
  const std::string out = workDir() + "/rsvg.png";
  for (auto _ : state) {
    runProcess(state, {RSVG_CONVERT, "-z", std::to_string(kScale), "-o", out, svg});
  }
}
BENCHMARK(RsvgConvertProcess)->UseRealTime();

void FloorProcess(benchmark::State& state) {
  const char* floor = std::getenv("EMBLEMWRIGHT_PNG_FLOOR");
  if (!floor) {
    state.SkipWithError("EMBLEMWRIGHT_PNG_FLOOR names no floor program");
    return;
  }
  const std::string png = workDir() + "/floor-source.png";
  writeFile(png, emblemwright::raster::toPng(typicalSvg(), kScale));
  const std::string out = workDir() + "/floor.png";
  for (auto _ : state) runProcess(state, {floor, png, out});
}
BENCHMARK(FloorProcess)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::string dir = workDir();
  for (const char* name : {"/inprocess.png", "/badge.svg", "/rsvg.png", "/floor-source.png", "/floor.png"}) {
    std::remove((dir + name).c_str());
  }
  rmdir(dir.c_str());
  return 0;
}
