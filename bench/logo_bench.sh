#!/usr/bin/env bash
# What a named logo costs, measured in one run, every process pinned to
# the same core with taskset, the sides of each comparison taking turns in
# rounds (each round in random order) and ratios taken within a round:
#   - a whole `emblem` run without a logo against one with `--logo github`;
#     beside them the lookup alone as a process (bench/icon_probe.cpp: find
#     the set, read its index and one SVG, recolour it), its floor, a static
#     C program that only reads the same two files, and the lookup timed
#     inside a process that has started (icon_probe --time);
#   - the service's start-up: `emblem serve` from its start until it says
#     it is listening, with the whole set loaded, against the same programs
#     copied where they find no set; the resident and peak memory then
#     (VmRSS, VmHWM); and the set's load alone inside a process
#     (icon_probe --all).
# Prints min/median/max in microseconds (milliseconds for the service) and
# the ratios, with the load average before and after.
#
#   bench/logo_bench.sh [ROUNDS] [CPU]
#
# Environment: EMBLEMWRIGHT_BENCH_BUILD (default build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-300}
cpu=${2:-2}
build=${EMBLEMWRIGHT_BENCH_BUILD:-build/bench}
if [ ! -f "$build/build.ninja" ]; then cmake --preset bench -B "$build" >/dev/null; fi
cmake --build "$build" --target emblem icon_probe emblemwright_icons >/dev/null
icons=$build/share/emblemwright/icons
[ -f "$icons/index.tsv" ] || { echo "logo_bench.sh: no icon set (icons/fetch.sh)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/floor.c" <<'C'
/* Reads the index and one icon, writes the icon: the least a lookup does. */
#include <fcntl.h>
#include <unistd.h>
static char buffer[1 << 18];
static int slurp(const char* path, int out) {
  int fd = open(path, O_RDONLY), n;
  if (fd < 0) return 1;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    if (out >= 0 && write(out, buffer, n) != n) return 1;
  return close(fd);
}
int main(int argc, char** argv) { return argc != 3 || slurp(argv[1], -1) || slurp(argv[2], 1); }
C
cc -O2 -static "$work/floor.c" -o "$work/floor"

# The programs again where they find no icon set: the service's start-up
# without one.
mkdir -p "$work/bare"
cp "$build/emblem/emblem" "$work/bare/"
[ -x "$build/emblem/emblem_dynamic" ] && cp "$build/emblem/emblem_dynamic" "$work/bare/"

python3 - "$rounds" "$cpu" "$build" "$icons" "$work" <<'PY'
import os, random, signal, statistics, subprocess, sys, time
rounds, cpu, build, icons, work = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
emblem = os.path.join(build, "emblem", "emblem")
probe = os.path.join(build, "bench", "icon_probe")
pin = ["taskset", "-c", cpu]
load_before = " ".join(f"{v:.2f}" for v in os.getloadavg())
devnull = os.open(os.devnull, os.O_WRONLY)

def once(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status = os.waitpid(pid, 0)
    took = (time.perf_counter_ns() - start) / 1000
    if status != 0:
        sys.exit(f"logo_bench.sh: {' '.join(argv)} failed")
    return took

def rounds_of(sides, count, run):
    """Every side once per round, in a new random order each round."""
    times = {name: [] for name in sides}
    for name, argv in sides.items():  # warm the caches
        for _ in range(3): run(argv)
    for _ in range(count):
        order = list(sides.items())
        random.shuffle(order)
        for name, argv in order:
            times[name].append(run(argv))
    return times

def spread(values, scale=1.0, digits=0):
    return " ".join(f"{v * scale:8.{digits}f}" for v in (min(values), statistics.median(values), max(values)))

def ratios(a, b):
    return [x / y for x, y in zip(a, b)]

print(f"rounds {rounds}, pinned to CPU {cpu}, load average {load_before} at the start")
sides = {
    "emblem, no logo": pin + [emblem, "build", "passing", "-o", "-"],
    "emblem --logo github": pin + [emblem, "build", "passing", "--logo", "github", "-o", "-"],
    "lookup (icon_probe github)": pin + [probe, "github"],
    "lookup floor (C, 2 reads)": pin + [os.path.join(work, "floor"), os.path.join(icons, "index.tsv"),
                                        os.path.join(icons, "github.svg")],
}
times = rounds_of(sides, rounds, once)
print(f"{'process':36} {'min':>8} {'median':>8} {'max':>8}  (microseconds)")
for name, values in times.items():
    print(f"{name:36} {spread(values)}")
inside = []
for _ in range(max(3, rounds // 4)):
    out = subprocess.run(pin + [probe, "--time", "github"], capture_output=True, text=True, check=True).stdout.split()
    inside.append(float(out[1]))
print(f"{'lookup inside a started process':36} {spread(inside)}")
print(f"{'emblem --logo github / no logo':36} "
      f"{spread(ratios(times['emblem --logo github'], times['emblem, no logo']), digits=2)}  (within a round)")

def serve(argv):
    """Start-up until the service says it listens, in ms, and its VmRSS and VmHWM then, in KiB."""
    start = time.perf_counter_ns()
    proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    line = proc.stderr.readline().decode()
    took = (time.perf_counter_ns() - start) / 1e6
    if "listening on" not in line:
        proc.kill()
        sys.exit(f"logo_bench.sh: {' '.join(argv)} did not start: {line}")
    status = dict(l.split(":", 1) for l in open(f"/proc/{proc.pid}/status"))
    rss, hwm = (int(status[k].split()[0]) for k in ("VmRSS", "VmHWM"))
    proc.send_signal(signal.SIGTERM)
    proc.wait()
    return took, rss, hwm

service = ["serve", "--listen", "127.0.0.1:0", "--access-log", "off"]
starts = rounds_of({"whole set": pin + [emblem] + service,
                    "no set": pin + [os.path.join(work, "bare", "emblem")] + service},
                   max(5, rounds // 10), serve)
print(f"{'emblem serve start-up':36} {'min':>8} {'median':>8} {'max':>8}  (ms; VmRSS / VmHWM medians, MiB)")
for name, runs in starts.items():
    print(f"{'  ' + name:36} {spread([r[0] for r in runs], digits=1)}  "
          f"{statistics.median(r[1] for r in runs) / 1024:.1f} / {statistics.median(r[2] for r in runs) / 1024:.1f}")
print(f"{'  whole set - no set (ms)':36} "
      f"{spread([a[0] - b[0] for a, b in zip(starts['whole set'], starts['no set'])], digits=1)}  (within a round)")
loads = [subprocess.run(pin + [probe, "--all"], capture_output=True, text=True, check=True).stdout.split()
         for _ in range(5)]
print(f"{'  the load alone (icon_probe --all)':36} {spread([float(l[3]) for l in loads], digits=1)}  "
      f"({loads[0][1]} icons, peak RSS {statistics.median(int(l[5]) for l in loads) / 1024:.1f} MiB)")
print(f"load average {' '.join(f'{v:.2f}' for v in os.getloadavg())} at the end")
PY
