#!/usr/bin/env bash
# Runs every test suite: the release build (with memcheck and the long
# soak), clang++ with library assertions, the sanitizer build, the fuzz
# targets, the benchmarks once each, the installed package as another
# project uses it, the Windows programs cross-built and run under Wine, the
# container image built and run, and the Kubernetes file checked. Assumes
# ./setup.sh --deps has installed the tools (the Windows step installs its
# own).
#
# The suites run at once, each in its own build folder, with ctest running
# as many tests at a time as there are cores: on a machine of many cores
# the run takes about as long as its longest suite, not their sum. Each
# build gets half the cores (the builds together keep every core busy, and
# half as many compilers at once keep memory within bounds). Compilers and
# the suites that only need throughput (Wine, the container, the package)
# run at a lower priority than the three test runs and the fuzzers, whose
# tests wait on signals and timeouts and must not starve behind a compiler,
# and whose 30 s must be spent fuzzing. Each suite writes
# build/test-logs/NAME.log; a failed suite's log is printed at the end, and
# the run exits 1 if any failed.
#   ./test.sh
set -uo pipefail
cd "$(dirname "$0")"

cores=$(nproc)
export CTEST_PARALLEL_LEVEL=$cores
export CMAKE_BUILD_PARALLEL_LEVEL=$(((cores + 1) / 2 + 1))
background="nice -n 10"
logs=build/test-logs
# ccache, where installed, compiles a source again only when it changed.
# The base folder, and leaving the working folder out of what debug builds
# are keyed by, make a clone in another folder hit the same cache (its
# debug information may then name the folder that compiled it first).
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
fi
rm -rf "$logs"
mkdir -p "$logs"
started=$SECONDS

# Runs a preset's configure, build and test steps; extra arguments go to
# the configure step.
preset() {
  local name=$1
  shift
  cmake --preset "$name" "$@" >/dev/null && $background cmake --build --preset "$name" && ctest --preset "$name"
}

# The release suite also builds the benchmarks, so that the benchmark and
# package suites, started once it is built, reuse its tree instead of
# building the libraries again. Its test run holds memcheck and the long
# soak, which the hardening script would otherwise run a second time.
release_suite() {
  cmake --preset release -DEMBLEMWRIGHT_BUILD_BENCH=ON >/dev/null && $background cmake --build --preset release ||
    return 1
  start bench $background env EMBLEMWRIGHT_BENCH_BUILD=build/release scripts/bench_smoke.sh
  start consumer $background env EMBLEMWRIGHT_STATIC_BUILD=build/release scripts/test_consumer.sh
  start soak soak
  ctest --preset release -LE soak
}

# The long soak, one process after another for half a minute or more, runs
# beside the release tests rather than after them: its test program on its
# own, as ctest would run it, so that the two runs keep separate logs.
soak() {
  (cd build/release/tests/faults/soak && EMBLEMWRIGHT_SOAK_RUNS=10000 ./emblemwright_soak_tests)
}

# Starts a suite in the background: its output goes to its log, its exit
# status and time to NAME.status. The suites it starts itself are waited
# for after that, so that waiting for the top-level suites waits for all.
start() {
  local name=$1
  shift
  (
    begun=$SECONDS
    "$@" >"$logs/$name.log" 2>&1
    code=$?
    # The processor time of the suite's processes, user and system.
    # (`times` itself, not in a pipe: a subshell has no children of its own.)
    times >"$logs/$name.times"
    cpu=$(tail -n 1 "$logs/$name.times" | awk '{ for (i = 1; i <= 2; ++i) { split($i, t, "m"); s += t[1] * 60 + t[2] } printf "%d", s }')
    echo "$code $((SECONDS - begun)) $cpu" >"$logs/$name.status"
    wait
  ) &
}

start release release_suite
start clang preset clang
start asan preset asan
start fuzz env EMBLEMWRIGHT_BUILD_NICENESS=10 scripts/test_hardening.sh fuzz
# Wine now and then fails to start a test program, with no output at all,
# when many start at once on a loaded machine (seen twice in a dozen runs,
# a different test each time, none failing when run alone): half the cores'
# worth of Wine processes at a time.
start windows $background scripts/test_windows.sh -j "$(((cores + 1) / 2))"
start container $background scripts/test_container.sh
start deploy $background scripts/check_deploy.sh

wait
failed=()
for log in "$logs"/*.log; do
  name=$(basename "$log" .log)
  code=killed seconds=0 cpu=0
  [ -f "$logs/$name.status" ] && read -r code seconds cpu <"$logs/$name.status"
  if [ "$code" = 0 ]; then
    printf '== %-10s passed in %4d s (%5d s of processor time)\n' "$name" "$seconds" "$cpu"
  else
    printf '== %-10s FAILED (exit status %s) after %d s\n' "$name" "$code" "$seconds"
    failed+=("$name")
  fi
done
for name in "${failed[@]}"; do
  echo
  echo "==== $name: $logs/$name.log"
  tail -n 150 "$logs/$name.log"
done
grep -ho '^[0-9]* runs:.*' "$logs/soak.log" 2>/dev/null | sed 's/^/== soak: /'
echo "== all suites: $((SECONDS - started)) s on $cores cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
[ "${#failed[@]}" = 0 ]
