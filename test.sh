#!/usr/bin/env bash
# Runs every test suite: the release build, clang++ with library assertions,
# the sanitizer build, the fuzz targets with the fault, soak and memcheck
# runs, the benchmarks once each, the installed package as another project
# uses it, and the Windows programs cross-built and run under Wine. Assumes
# ./setup.sh --deps has installed the tools (the Windows step installs its
# own).
set -euo pipefail
cd "$(dirname "$0")"

for preset in release clang asan; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done

echo "== fuzzing, soak, memcheck"
scripts/test_hardening.sh

echo "== benchmarks, once each"
scripts/bench_smoke.sh

echo "== installed package, man page"
scripts/test_consumer.sh

echo "== Windows programs under Wine"
scripts/test_windows.sh
