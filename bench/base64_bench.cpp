// The AVX2 base64 loop beside the fastest thing that could write its
// output: a memcpy of as many bytes as the encoder writes. Both write into
// buffers that were touched before timing, so neither pays page faults,
// and both run over 32 MiB, far beyond the caches, where the encoder should
// be bound by memory as the copy is. bench/compare.sh takes the ratio of
// the two times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base64_core.hpp"
#include "emblemwright/svgtext/base64.hpp"
#include "base64_scalar.hpp"
#include "noise.hpp"

namespace {

using bench::noise;

#ifdef SVGTEXT_BASE64_AVX2
void BM_Avx2Encode(benchmark::State& state) {
  if (!svgtext::internal::cpuHasAvx2()) {
    state.SkipWithError("this processor has no AVX2");
    return;
  }
  const std::string bytes = noise(static_cast<std::size_t>(state.range(0)));
  std::string out(svgtext::encodedSize(bytes.size()), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(svgtext::internal::encodeAvx2(bytes, out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Avx2Encode)->Arg(32 << 20)->Unit(benchmark::kMillisecond);
#endif

// Copies the encoder's output size (4/3 of the argument) between two
// buffers.
void BM_CopyOfEncodedSize(benchmark::State& state) {
  const std::size_t size = svgtext::encodedSize(static_cast<std::size_t>(state.range(0)));
  const std::string from = noise(size);
  std::string to(size, '\0');
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CopyOfEncodedSize)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
