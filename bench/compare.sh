#!/usr/bin/env bash
# Measures emblemwright beside the JavaScript badge makers and the machine's
# own floor, in one run, and prints the table of docs/performance.md.
#
#   bench/compare.sh               the full run (about ten minutes)
#   bench/compare.sh --smoke       every step, briefly: numbers too short to
#                                  trust, for CI to keep the script working
#   bench/compare.sh --cores 6,7   the cores every measured process runs on
#                                  (default: the last two of the machine)
#
# Every comparison runs in rounds (at least 5), both sides in each round in
# turn, and reports the median of the rounds' ratios with their minimum and
# maximum; bench/compare.py does the measuring. Every process it starts,
# ours, the floors' and node's alike, is pinned with taskset to the same
# stated cores, so each side of a comparison has the same cores, one after
# the other. This script builds the `bench` preset (the programs as
# shipped, and the dynamically linked twins), writes and compiles the static
# C floors (bench/floor.c, writing the very bytes badge_cli and emblem
# write), installs badgen and badge-maker with npm into a temporary folder
# (the peer rows are skipped, with a message, without npm or a registry)
# and makes the icon files. Nothing is written into the repository but the
# build folder.
#
# Environment: EMBLEMWRIGHT_BENCH_BUILD (default build/bench) names the build
# folder; it is configured with the bench preset when it has no build yet.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bench/compare.sh [--smoke] [--cores LIST]" >&2; exit 2; }
smoke=0
cores=""
while (($#)); do
  case "$1" in
    --smoke) smoke=1 ;;
    --cores) [ $# -ge 2 ] || usage; cores=$2; shift ;;
    *) usage ;;
  esac
  shift
done
if [ -z "$cores" ]; then
  last=$(($(nproc) - 1))
  cores=$((last > 0 ? last - 1 : 0)),$last
fi
command -v taskset >/dev/null || { echo "compare.sh: taskset (util-linux) is needed to pin the runs" >&2; exit 1; }
taskset -c "$cores" true 2>/dev/null || { echo "compare.sh: cannot run on cores $cores" >&2; exit 2; }

# rounds; whole-run pairs per round and unrecorded runs first; peer runs and
# icon runs per round; seconds per benchmark per round; peer warm-up and
# per-round budget in ms; repetitions of the other benchmarks; icon sizes of
# the whole runs and of the in-process benchmark.
if ((smoke)); then
  rounds=5 pairs=4 warmup=2 peer_runs=1 growth_runs=1 min_time=0.01 peer_warm_ms=50 peer_budget_ms=20
  repetitions=1 npm_timeout=60 icon_mib=(1 2 4) gib_icon=0 bench_icon_sizes="1048576, 10485760"
else
  rounds=7 pairs=300 warmup=50 peer_runs=4 growth_runs=3 min_time=0.3 peer_warm_ms=2000 peer_budget_ms=300
  repetitions=3 npm_timeout=300 icon_mib=(1 10 100) gib_icon=1
  bench_icon_sizes="1048576, 10485760, 104857600"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/emblemwright-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
say() { printf '== %s\n' "$*" >&2; }

# --- tools -------------------------------------------------------------------
# strace counts the system calls of a run; install it from Debian when this
# user may, and leave that row out otherwise.
if ! command -v strace >/dev/null && command -v apt-get >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  say "installing strace"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
      $sudo apt-get install -y -qq --no-install-recommends strace; } >&2 ||
    say "could not install strace: the system-call row is left out"
fi

# --- build -------------------------------------------------------------------
build=${EMBLEMWRIGHT_BENCH_BUILD:-build/bench}
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  say "configuring $build"
  cmake --preset bench -B "$build" >/dev/null
fi
say "building $build"
cmake --build "$build" >/dev/null
# badge_cli's twin exists only where the programs are linked fully static.
cmake --build "$build" --target badge_cli_dynamic >/dev/null 2>&1 || true
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
bench_exe=$(abs "$build/bench/emblemwright_bench")
render_count=$(abs "$build/bench/emblemwright_render_count")
badge_cli=$(abs "$build/samples/badge_cli")
emblem=$(abs "$build/emblem/emblem")
twin() { if [ -x "$1_dynamic" ]; then abs "$1_dynamic"; fi; }
badge_cli_dynamic=$(twin "$build/samples/badge_cli")
emblem_dynamic=$(twin "$build/emblem/emblem")

# --- the floors --------------------------------------------------------------
# One per program: a static C program writing the very bytes that program
# writes, to the same name, the same through a temporary file and a
# rename, and the same making the system calls the store makes.
mkdir -p "$work/run"
(cd "$work/run" && "$badge_cli" --label=build --value=passing && "$emblem" build passing -o x.svg &&
   "$emblem" build passing --layout r2 -o r2.svg)
floor() {  # floor NAME FILE: builds $work/NAME/floor and .../floor_rename writing FILE's bytes
  mkdir -p "$work/$1"
  python3 - "$work/run/$2" "$2" >"$work/$1/floor_bytes.h" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
print(f'static const char kFloorName[] = "{sys.argv[2]}";')
print("static const unsigned char kFloorBytes[] = {")
for i in range(0, len(data), 16):
    print("  " + ", ".join(str(b) for b in data[i:i + 16]) + ",")
print("};")
EOF
  { cc -O2 -static -I"$work/$1" bench/floor.c -o "$work/$1/floor" &&
      cc -O2 -static -DFLOOR_RENAME -I"$work/$1" bench/floor.c -o "$work/$1/floor_rename" &&
      cc -O2 -static -DFLOOR_STORE_CALLS -I"$work/$1" bench/floor.c -o "$work/$1/floor_calls"; } ||
    { echo "compare.sh: the floor needs a C compiler and the static C library" >&2; exit 1; }
  (cd "$work/run" && cp "$2" expected.svg && rm "$2" && "$work/$1/floor" && cmp -s "$2" expected.svg) ||
    { echo "compare.sh: the floor does not write the bytes of $2" >&2; exit 1; }
}
floor cli_floor CLI.svg
floor emblem_floor x.svg
floor emblem_r2_floor r2.svg
cc -O2 -static bench/peak_rss.c -o "$work/peak_rss"

# Every program whose whole run is measured, ours and the floors alike, runs
# from a copy written in one piece just now: how the kernel keeps a file's
# pages in memory depends on how the file was written (a linker's output,
# written piecemeal, in small pages; a copy in large ones), and mapping a
# program from small pages took a tenth longer here. So both sides of a
# ratio are mapped from files written the same way, as an installed program
# is.
mkdir -p "$work/bin"
fresh() {  # fresh FILE: replaces FILE by a copy of itself
  cp "$1" "$1.copy" && mv -f "$1.copy" "$1"
}
for program in badge_cli emblem badge_cli_dynamic emblem_dynamic; do
  if [ -n "${!program}" ]; then
    cp "${!program}" "$work/bin/$program"
    printf -v "$program" '%s' "$work/bin/$program"
  fi
done
for name in cli_floor emblem_floor emblem_r2_floor; do
  fresh "$work/$name/floor"
  fresh "$work/$name/floor_rename"
  fresh "$work/$name/floor_calls"
done
fresh "$work/peak_rss"

# --- icons -------------------------------------------------------------------
icons_json="" icon_sizes=""
for mib in "${icon_mib[@]}"; do
  bytes=$((mib << 20))
  head -c "$bytes" /dev/urandom >"$work/icon-$mib.png"
  icons_json+="${icons_json:+, }\"$bytes\": \"$work/icon-$mib.png\""
  icon_sizes+="${icon_sizes:+, }$bytes"
done
head -c 1048576 /dev/urandom >"$work/icon-1m.png"
icon_gib=""
if ((gib_icon)); then
  # Only where it fits: the run holds the icon and its document in memory.
  avail_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
  disk_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
  if ((avail_kb > 6 << 20 && disk_kb > 6 << 20)); then
    head -c $((1 << 30)) /dev/urandom >"$work/icon-gib.png"
    icon_gib="$work/icon-gib.png"
  else
    say "less than 6 GiB of memory or disk free: the 1 GiB icon run is left out"
  fi
fi

# --- the peers ---------------------------------------------------------------
peers="" peer_note="" node=""
if ! command -v npm >/dev/null || ! command -v node >/dev/null; then
  peer_note="npm or node missing: peer comparison skipped"
else
  node=$(command -v node)
  say "installing badgen and badge-maker with npm (temporary folder)"
  mkdir -p "$work/peers"
  if timeout "$npm_timeout" npm install --prefix "$work/peers" --no-audit --no-fund --no-save \
       --loglevel=error --fetch-retries=1 badgen@3.3.2 badge-maker@6.0.0 >"$work/npm.log" 2>&1; then
    peers="$work/peers"
    cat >"$peers/badgen-cli.js" <<'EOF'
const { badgen } = require('badgen');
const { writeFileSync } = require('fs');
writeFileSync('badgen.svg', badgen({ label: 'build', status: 'passing' }));
EOF
  else
    peer_note="npm install failed (offline or no registry): peer comparison skipped"
    tail -3 "$work/npm.log" >&2 || true
  fi
fi
[ -n "$peer_note" ] && say "$peer_note"

# --- measure -----------------------------------------------------------------
python3 - "$work/config.json" <<EOF
import json, sys
json.dump({
    "work": "$work", "bench": "$bench_exe", "render_count": "$render_count",
    "badge_cli": "$badge_cli", "badge_cli_dynamic": "$badge_cli_dynamic",
    "emblem": "$emblem", "emblem_dynamic": "$emblem_dynamic",
    "floor": "$work/cli_floor/floor", "floor_rename": "$work/cli_floor/floor_rename",
    "floor_calls": "$work/cli_floor/floor_calls",
    "emblem_floor": "$work/emblem_floor/floor", "emblem_floor_rename": "$work/emblem_floor/floor_rename",
    "emblem_floor_calls": "$work/emblem_floor/floor_calls",
    "emblem_r2_floor": "$work/emblem_r2_floor/floor",
    "emblem_r2_floor_rename": "$work/emblem_r2_floor/floor_rename",
    "emblem_r2_floor_calls": "$work/emblem_r2_floor/floor_calls",
    "peak_rss": "$work/peak_rss", "cores": "$cores",
    "valgrind": "$(command -v valgrind || true)", "callgrind_annotate": "$(command -v callgrind_annotate || true)",
    "strace": "$(command -v strace || true)", "node": "$node", "peers": "$peers",
    "peer_note": "$peer_note", "peers_script": "$(abs bench/peers.mjs)",
    "icon_1m": "$work/icon-1m.png", "icons": {$icons_json}, "icon_sizes": [$icon_sizes],
    "bench_icon_sizes": [$bench_icon_sizes],
    "icon_gib": "$icon_gib",
    "rounds": $rounds, "pairs": $pairs, "warmup": $warmup, "peer_runs": $peer_runs,
    "growth_runs": $growth_runs, "min_time": $min_time, "peer_warm_ms": $peer_warm_ms,
    "peer_budget_ms": $peer_budget_ms, "repetitions": $repetitions, "smoke": bool($smoke),
}, open(sys.argv[1], "w"), indent=1)
EOF

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
avx2=no
grep -qw avx2 /proc/cpuinfo 2>/dev/null && avx2=yes
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: ${cpu:-unknown cpu}, $(nproc) cores, AVX2 $avx2, $(uname -sr)," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
echo "compiler: $(c++ --version | head -1); $(ldd --version 2>/dev/null | head -1 | sed 's/^ldd //');" \
     "node: $(node --version 2>/dev/null || echo none)"
echo "pinned: every process measured, the driver and node included, on cores $cores (taskset);" \
     "the machine is shared, so the other cores' work still reaches them through caches and memory"
taskset -c "$cores" python3 bench/compare.py --config "$work/config.json"
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
