#!/usr/bin/env bash
# What a named logo costs, measured in one run:
#   - a whole `emblem` run without a logo, against one with `--logo github`
#     when emblem has that option, in paired rounds (each pair in random
#     order), every process pinned to the same core with taskset;
#   - beside them the lookup alone as a process (bench/icon_probe.cpp: find
#     the set, read its index and one SVG, recolour it) and its floor, a
#     static C program that only reads the same two files, and the lookup
#     timed inside a process that has started (icon_probe --time); until
#     emblem has --logo, the run with a logo is estimated as a run without
#     one plus that in-process lookup;
#   - the service's start-up share: every icon loaded into the in-memory
#     table, its time and the process's peak RSS.
# Prints min/median/max in microseconds and the ratio, with the load
# average.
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

python3 - "$rounds" "$cpu" "$build" "$icons" "$work" <<'PY'
import os, random, statistics, subprocess, sys, time
rounds, cpu, build, icons, work = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
emblem = os.path.join(build, "emblem", "emblem")
has_logo = "--logo" in subprocess.run([emblem, "--help"], capture_output=True, text=True).stdout
pin = ["taskset", "-c", cpu]
sides = {
    "emblem, no logo": pin + [emblem, "build", "passing", "-o", "-"],
    "lookup (icon_probe github)": pin + [os.path.join(build, "bench", "icon_probe"), "github"],
    "lookup floor (C, 2 reads)": pin + [os.path.join(work, "floor"), os.path.join(icons, "index.tsv"),
                                        os.path.join(icons, "github.svg")],
}
if has_logo:
    sides["emblem --logo github"] = pin + [emblem, "build", "passing", "--logo", "github", "-o", "-"]
times = {name: [] for name in sides}
devnull = os.open(os.devnull, os.O_WRONLY)
def once(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
    _, status = os.waitpid(pid, 0)
    took = (time.perf_counter_ns() - start) / 1000
    if status != 0:
        sys.exit(f"logo_bench.sh: {' '.join(argv)} failed")
    return took
for name, argv in sides.items():  # warm the caches
    for _ in range(5): once(argv)
for _ in range(rounds):
    order = list(sides.items())
    random.shuffle(order)
    for name, argv in order:
        times[name].append(once(argv))
print(f"rounds {rounds}, pinned to CPU {cpu}, load average {os.getloadavg()[0]:.2f} "
      f"{os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}")
print(f"{'process':34} {'min':>8} {'median':>8} {'max':>8}  (microseconds)")
for name, values in times.items():
    print(f"{name:34} {min(values):8.0f} {statistics.median(values):8.0f} {max(values):8.0f}")
base = statistics.median(times["emblem, no logo"])
if has_logo:
    print(f"emblem --logo github / no logo, median: {statistics.median(times['emblem --logo github']) / base:.2f}")
inside = []
for _ in range(max(3, rounds // 4)):
    out = subprocess.run(pin + [os.path.join(build, "bench", "icon_probe"), "--time", "github"], capture_output=True,
                         text=True, check=True).stdout.split()
    inside.append(float(out[1]))
print(f"{'lookup inside a started process':34} {min(inside):8.0f} {statistics.median(inside):8.0f} {max(inside):8.0f}")
if not has_logo:
    print(f"emblem has no --logo yet; estimated (no logo + lookup inside) / no logo, medians: "
          f"{(base + statistics.median(inside)) / base:.2f}")
loads = [subprocess.run(pin + [os.path.join(build, "bench", "icon_probe"), "--all"], capture_output=True,
                        text=True, check=True).stdout.split() for _ in range(5)]
ms = sorted(float(l[3]) for l in loads)
rss = sorted(int(l[5]) for l in loads)
print(f"service start-up share: {loads[0][1]} icons loaded in {ms[0]:.1f}/{ms[2]:.1f}/{ms[4]:.1f} ms "
      f"(min/median/max of 5), peak RSS {rss[2] / 1024:.1f} MiB")
PY
