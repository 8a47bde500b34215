#!/usr/bin/env bash
# Hardening checks, run by CI besides test.sh (which already runs the whole
# suite under ASan+UBSan and under clang++ with library assertions):
#   fuzz:      the fuzz targets (clang++, libFuzzer, ASan+UBSan): the seed
#              corpus replayed, then each target fuzzed for FUZZ_SECONDS, all
#              at once;
#   memcheck:  the five programs under valgrind memcheck (ctest label
#              memcheck) and the soak: EMBLEMWRIGHT_SOAK_RUNS random
#              parameter lists through the real badge_cli (ctest label soak).
#   scripts/test_hardening.sh [fuzz] [memcheck]     (no argument: both)
# ./test.sh runs the fuzz part here and the memcheck part within its release
# suite, on the build it has made, so that neither runs twice.
# Environment: FUZZ_SECONDS (default 30), EMBLEMWRIGHT_SOAK_RUNS (default
# 10000), BUILD_ROOT (default build: the presets' own folders, so a tree
# that test.sh has built is reused), EMBLEMWRIGHT_BUILD_NICENESS (a
# niceness for the builds alone: ./test.sh lets other suites' tests go
# before the compilers, but not before the fuzzers, whose 30 s should be
# spent fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${FUZZ_SECONDS:-30}
build_root=${BUILD_ROOT:-build}
export EMBLEMWRIGHT_SOAK_RUNS=${EMBLEMWRIGHT_SOAK_RUNS:-10000}
targets="fuzz_opt_parser fuzz_split_command_line fuzz_parse_int fuzz_serialise fuzz_render fuzz_badge_cli"
targets="$targets fuzz_serve_request fuzz_fitted fuzz_image fuzz_endpoint_document"
started=$SECONDS
parts=" ${*:-fuzz memcheck} "
build_nice=()
[ -n "${EMBLEMWRIGHT_BUILD_NICENESS:-}" ] && build_nice=(nice -n "$EMBLEMWRIGHT_BUILD_NICENESS")

if [[ $parts == *" fuzz "* ]]; then
  echo "== fuzz targets: build and replay the seed corpus"
  cmake --preset fuzz -B "$build_root/fuzz" >/dev/null
  # The targets alone: the programs are built and tested by the other
  # presets, and clang++ 14 cannot compile the service's coroutines with
  # the sanitizers on ("Cannot represent a difference across sections").
  # shellcheck disable=SC2086  # one word per target
  "${build_nice[@]}" cmake --build "$build_root/fuzz" --target $targets
  ctest --test-dir "$build_root/fuzz" -L fuzz --output-on-failure

  echo "== fuzz targets: ${fuzz_seconds} s each"
  work="$build_root/fuzz/fuzz-work"
  rm -rf "$work"
  for target in $targets; do
    mkdir -p "$work/$target"
    # New inputs go to the scratch folder, never into fuzz/corpus.
    dict=()
    case $target in fuzz_opt_parser | fuzz_badge_cli) dict=(-dict=fuzz/options.dict) ;; esac
    "$build_root/fuzz/fuzz/$target" -max_total_time="$fuzz_seconds" -timeout=10 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="$work/$target-" "$work/$target" "fuzz/corpus/$target" >"$work/$target.log" 2>&1 &
  done
  failed=0
  for target in $targets; do
    wait -n || failed=1
  done
  for target in $targets; do
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
    if [ -z "$runs" ] || ls "$work/$target"-* >/dev/null 2>&1; then
      echo "$target: FAILED"
      tail -n 40 "$work/$target.log"
      ls "$work/$target"-* 2>/dev/null | sed 's/^/  finding: /'
      failed=1
    else
      echo "$target: $runs executions, no finding"
    fi
  done
  [ "$failed" = 0 ] || { echo "fuzzing found a problem; add the finding to fuzz/corpus/<target>/"; exit 1; }
fi

if [[ $parts == *" memcheck "* ]]; then
  echo "== memcheck and soak (release build)"
  cmake --preset release -B "$build_root/release" >/dev/null
  "${build_nice[@]}" cmake --build "$build_root/release"
  ctest --test-dir "$build_root/release" -L 'memcheck|soak' --output-on-failure -j 2 --timeout 900
  soak_log="$build_root/release/Testing/Temporary/LastTest.log"
  grep -ho '^[0-9]* runs:.*' "$soak_log" || true
fi

echo "== hardening checks passed in $((SECONDS - started)) s"
