#!/usr/bin/env bash
# Measures each fitted style against the revision-2 badge it is held to (at
# most 1.5 times its time and its instructions) and prints a Markdown table.
#
#   bench/fitted_compare.sh [CPU]     (CPU: the core every process is pinned
#                                      to, default 2)
#
# Time: bench/fitted_bench.cpp's cases, each in a process of its own pinned
# to CPU, in rounds; in each round every style is measured right after a
# run of revision 2 (A B A C ...), and its ratio is taken to that run, so
# that a change in the machine's load reaches both sides of a ratio alike.
# The table gives the minimum, median and maximum of the rounds'
# nanoseconds and ratios, with the load average before and after. The floor row is copying the finished document into a new string,
# which every rendering ends with. Instructions: callgrind's count for 2,000
# renderings less that for 1,000, over 1,000 (bench/fitted_count.cpp), so
# that start-up and the first touch are left out; they do not depend on the
# load.
#
# Environment: EMBLEMWRIGHT_BENCH_BUILD (default build/bench) names the build
# folder, configured with the bench preset when it has no build yet;
# ROUNDS (default 9) and MIN_TIME (seconds per case per round, default 0.2).
set -euo pipefail
cd "$(dirname "$0")/.."

cpu=${1:-2}
rounds=${ROUNDS:-9}
min_time=${MIN_TIME:-0.2}
build=${EMBLEMWRIGHT_BENCH_BUILD:-build/bench}
[ -f "$build/build.ninja" ] || cmake --preset bench -B "$build" >/dev/null
cmake --build "$build" --target emblemwright_bench emblemwright_fitted_count >/dev/null

python3 - "$build" "$cpu" "$rounds" "$min_time" <<'PY'
import json, os, re, statistics, subprocess, sys

build, cpu, rounds, min_time = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
bench = os.path.join(build, "bench", "emblemwright_bench")
counter = os.path.join(build, "bench", "emblemwright_fitted_count")
styles = ["flat", "flat-square", "plastic", "for-the-badge", "social"]

def nanoseconds(case):
    out = subprocess.run(["taskset", "-c", cpu, bench, f"--benchmark_filter=^{case}$",
                          f"--benchmark_min_time={min_time}", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    found = json.loads(out)["benchmarks"]
    if not found:
        sys.exit(f"no benchmark named {case}")
    return found[0]["real_time"]

def instructions(which):
    def refs(n):
        done = subprocess.run(["taskset", "-c", cpu, "valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                               counter, which, str(n)], check=True, capture_output=True, text=True)
        return int(re.search(r"Collected : (\d+)", done.stderr).group(1))
    return (refs(2000) - refs(1000)) / 1000

load_before = open("/proc/loadavg").read().split()[:3]
times = {case: [] for case in ["r2"] + styles}
ratios = {style: [] for style in styles}
floors = {style: [] for style in styles}
for _ in range(rounds):
    for style in styles:
        reference = nanoseconds("BM_Fitted_Revision2")
        ours = nanoseconds(f"BM_Fitted/{style}")
        times["r2"].append(reference)
        times[style].append(ours)
        ratios[style].append(ours / reference)
        floors[style].append(nanoseconds(f"BM_Fitted_Floor/{style}"))
load_after = open("/proc/loadavg").read().split()[:3]
counts = {which: instructions(which) for which in ["r2"] + styles}

def spread(values, digits=0):
    f = f"{{:.{digits}f}}"
    return " / ".join(f.format(v) for v in (min(values), statistics.median(values), max(values)))

print(f"pinned to CPU {cpu}, {rounds} rounds of {min_time} s a case; load average "
      f"{' '.join(load_before)} before, {' '.join(load_after)} after\n")
print("| badge | ns, min / median / max | ÷ revision 2, min / median / max | instructions | ÷ revision 2 | floor ns (median) |")
print("|---|---|---|---|---|---|")
print(f"| revision 2, build/passing | {spread(times['r2'])} | | {counts['r2']:,.0f} | | |")
for style in styles:
    print(f"| fitted {style} | {spread(times[style])} | {spread(ratios[style], 2)} | {counts[style]:,.0f} | "
          f"{counts[style] / counts['r2']:.2f} | {statistics.median(floors[style]):.0f} |")
PY
