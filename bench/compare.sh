#!/usr/bin/env bash
# Measures emblemwright beside the JavaScript badge makers and the machine's
# own floor, in one run, and prints the table of docs/performance.md.
#
#   bench/compare.sh            the full run (about five minutes)
#   bench/compare.sh --smoke    every step, briefly: numbers too short to
#                               trust, for CI to keep the script working
#
# Every comparison runs in rounds (at least 5), both sides in each round in
# turn, and reports the median of the rounds' ratios with their minimum and
# maximum; bench/compare.py does the measuring. This script builds the
# `bench` preset (the programs as shipped, and badge_cli's dynamically
# linked twin), writes and compiles the static C floor (bench/floor.c,
# writing the very bytes badge_cli writes), installs badgen and badge-maker
# with npm into a temporary folder (the peer rows are skipped, with a
# message, without npm or a registry) and makes the icon files. Nothing is
# written into the repository but the build folder.
#
# Environment: EMBLEMWRIGHT_BENCH_BUILD (default build/bench) names the build
# folder; it is configured with the bench preset when it has no build yet.
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=0
case "${1:-}" in
  --smoke) smoke=1 ;;
  "") ;;
  *) echo "usage: bench/compare.sh [--smoke]" >&2; exit 2 ;;
esac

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
# The twin exists only where the programs are linked fully static.
cmake --build "$build" --target badge_cli_dynamic >/dev/null 2>&1 || true
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
bench_exe=$(abs "$build/bench/emblemwright_bench")
badge_cli=$(abs "$build/samples/badge_cli")
badge_cli_dynamic=""
[ -x "$build/samples/badge_cli_dynamic" ] && badge_cli_dynamic=$(abs "$build/samples/badge_cli_dynamic")

# --- the floor ---------------------------------------------------------------
mkdir -p "$work/run"
(cd "$work/run" && "$badge_cli" --label=build --value=passing)
python3 - "$work/run/CLI.svg" >"$work/floor_bytes.h" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
print('static const char kFloorName[] = "CLI.svg";')
print("static const unsigned char kFloorBytes[] = {")
for i in range(0, len(data), 16):
    print("  " + ", ".join(str(b) for b in data[i:i + 16]) + ",")
print("};")
EOF
{ cc -O2 -static -I"$work" bench/floor.c -o "$work/floor" &&
    cc -O2 -static -DFLOOR_RENAME -I"$work" bench/floor.c -o "$work/floor_rename"; } ||
  { echo "compare.sh: the floor needs a C compiler and the static C library" >&2; exit 1; }
cc -O2 -static bench/peak_rss.c -o "$work/peak_rss"
(cd "$work/run" && cp CLI.svg expected.svg && rm CLI.svg && "$work/floor" && cmp -s CLI.svg expected.svg) ||
  { echo "compare.sh: the floor does not write badge_cli's bytes" >&2; exit 1; }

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
    "work": "$work", "bench": "$bench_exe", "badge_cli": "$badge_cli",
    "badge_cli_dynamic": "$badge_cli_dynamic", "floor": "$work/floor",
    "floor_rename": "$work/floor_rename", "peak_rss": "$work/peak_rss",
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
python3 bench/compare.py --config "$work/config.json"
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
