#!/usr/bin/env bash
# CI's check that the benchmarks and bench/compare.sh keep building and
# running; it measures nothing worth reading. Builds the bench preset (or
# the folder EMBLEMWRIGHT_BENCH_BUILD names), runs
# every benchmark once with a tiny minimum time, then compare.sh in its
# smoke form (which skips the peers with a message when npm or the registry
# is not there), bench/logo_bench.sh for a few rounds when the named
# icons were fetched, and png_bench.sh in its smoke form.
#   scripts/bench_smoke.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${EMBLEMWRIGHT_BENCH_BUILD:-build/bench}
# A folder configured already (./test.sh passes its release build, made
# with the benchmarks) is used as it is.
[ -f "$build/build.ninja" ] || cmake --preset bench -B "$build" >/dev/null
cmake --build "$build"
"$build/bench/emblemwright_bench" --benchmark_min_time=0.001 >/dev/null
EMBLEMWRIGHT_BENCH_BUILD="$build" bench/compare.sh --smoke
if [ -f icons/simple-icons/package.json ]; then
  EMBLEMWRIGHT_BENCH_BUILD="$build" bench/logo_bench.sh 3 >/dev/null
fi
# The PNG comparison, where the PNG drawing is built.
if [ -x "$build/bench/emblemwright_png_bench" ]; then
  EMBLEMWRIGHT_BENCH_BUILD="$build" bench/png_bench.sh --smoke >/dev/null
fi
