#!/usr/bin/env bash
# A typical badge's PNG drawn in process (what emblem does) against
# rsvg-convert started on its SVG file per badge, with the floor of any
# process per badge beside them: bench/png_bench.cpp's three benchmarks,
# run in rounds, each round running the three in turn (the order turning
# round by round), every process pinned to the same core with taskset.
# Prints each side's time per badge and the ratios to the in-process time
# as min / median / max over the rounds, with the load average.
#
#   bench/png_bench.sh            7 rounds of 0.5 s per benchmark
#   bench/png_bench.sh --smoke    2 short rounds: keeps the script working
#
# Environment: EMBLEMWRIGHT_BENCH_BUILD (default build/bench) names the build
# folder, configured with the bench preset when it has no build yet;
# EMBLEMWRIGHT_BENCH_CORE (default the last core) the core to pin to.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=7 min_time=0.5
case "${1:-}" in
  --smoke) rounds=2 min_time=0.01 ;;
  "") ;;
  *) echo "usage: bench/png_bench.sh [--smoke]" >&2; exit 2 ;;
esac

build=${EMBLEMWRIGHT_BENCH_BUILD:-build/bench}
[ -f "$build/build.ninja" ] || cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target emblemwright_png_bench >/dev/null
bench=$build/bench/emblemwright_png_bench
core=${EMBLEMWRIGHT_BENCH_CORE:-$(($(nproc) - 1))}
work=$(mktemp -d "${TMPDIR:-/tmp}/emblemwright-png.XXXXXX")
trap 'rm -rf "$work"' EXIT
cc -O2 -static -o "$work/png_floor" bench/png_floor.c
export EMBLEMWRIGHT_PNG_FLOOR=$work/png_floor

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
sides=(PngInProcess RsvgConvertProcess FloorProcess)
for ((round = 0; round < rounds; ++round)); do
  for ((i = 0; i < ${#sides[@]}; ++i)); do
    side=${sides[$(((i + round) % ${#sides[@]}))]}
    taskset -c "$core" "$bench" --benchmark_filter="^$side/" --benchmark_min_time="$min_time" \
      --benchmark_format=json >"$work/$round-$side.json"
  done
done

python3 - "$work" "$rounds" "$core" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)" <<'PY'
import json, statistics, sys

work, rounds, core, before, after = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
sides = ["PngInProcess", "RsvgConvertProcess", "FloorProcess"]
times = {s: [] for s in sides}  # microseconds per badge, by round
for r in range(rounds):
    for s in sides:
        run = json.load(open(f"{work}/{r}-{s}.json"))["benchmarks"][0]
        if run.get("error_occurred"):
            sys.exit(f"{s}: {run.get('error_message')}")
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[run["time_unit"]]
        times[s].append(run["real_time"] * scale)

def spread(values, unit=""):
    return f"{min(values):10.1f}{unit} {statistics.median(values):10.1f}{unit} {max(values):10.1f}{unit}"

print(f"PNG of a typical badge (build: passing, scale 2), {rounds} interleaved rounds on core {core}")
print(f"load average {before} before, {after} after")
print(f"{'':34} {'min':>10} {'median':>11} {'max':>11}")
for s in sides:
    print(f"{s + ', us per badge':34} {spread(times[s])}")
for s in sides[1:]:
    ratios = [o / i for o, i in zip(times[s], times["PngInProcess"])]
    print(f"{s + ' / PngInProcess':34} {spread(ratios, 'x')}")
PY
