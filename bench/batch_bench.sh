#!/usr/bin/env bash
# One batch of badges against its floor and against Node, measured in one
# run. N badge lines (default 10,000) are stored three ways, each a whole
# process pinned to the same cores:
#   emblem     emblem --batch, which parses, renders and stores each line;
#   floor      bench/batch_floor.c, a C program that only stores the very
#              documents emblem wrote, each as a temporary file created,
#              written, closed and renamed into place (the least storing
#              that never leaves a half-written file takes);
#   node       bench/batch_peer.mjs, Node parsing the same lines, drawing
#              them with badgen and writing each with fs.writeFileSync (in
#              place: cut and written again, as Node programs write files).
# Each is timed into a fresh empty folder (new names) and then again into
# the folder it filled (replacing), on the disk that holds the build folder
# and in memory (/dev/shm, when it is a writable tmpfs). The sides run in
# turn within each round, in an order that rotates, and the ratios of each
# round are reported as min / median / max, with the load average before
# and after. The script also counts the system calls per badge with strace
# (a batch of N less one of N/2, so that start-up and end cancel), and
# times the JSON parsers Debian offers on the same lines
# (bench/batch_json_bench.cpp), the measurement that chose the batch's
# parser. Prints the rows of docs/performance.md.
#
#   bench/batch_bench.sh [N]
#
# Environment: EMBLEMWRIGHT_BENCH_BUILD (default build/bench) names the build
# folder, configured with the bench preset when it has no build yet;
# EMBLEMWRIGHT_BENCH_CORES (default 2,3) the cores every measured process is
# pinned to (taskset); EMBLEMWRIGHT_BENCH_ROUNDS (default 7) the rounds.
# Node's side is left out, with a message, without node, npm or a registry.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

count=${1:-10000}
build=${EMBLEMWRIGHT_BENCH_BUILD:-build/bench}
cores=${EMBLEMWRIGHT_BENCH_CORES:-2,3}
rounds=${EMBLEMWRIGHT_BENCH_ROUNDS:-7}
say() { printf '== %s\n' "$*" >&2; }

if [ ! -f "$build/build.ninja" ]; then
  say "configuring $build"
  cmake --preset bench -B "$build" >/dev/null
fi
cmake --build "$build" --target emblem >/dev/null
emblem=$repo/$build/emblem/emblem

work=$(mktemp -d "$repo/$build/batch-bench.XXXXXX")
places=("$work")
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" = tmpfs ]; then
  places+=("$(mktemp -d /dev/shm/emblemwright-batch.XXXXXX)")
fi
cleanup() { rm -rf "${places[@]}"; }
trap cleanup EXIT

say "building the floor"
cc -O2 -o "$work/batch_floor" bench/batch_floor.c

# Varied texts, so that no two files are alike; the default layout.
say "writing $count badges' input"
awk -v n="$count" -v dir="$work" 'BEGIN {
  for (i = 0; i < n; i++) {
    printf "{\"label\": \"build%d\", \"value\": \"v%d.%d\", \"color\": \"#4c1\", " \
           "\"label_color\": \"#555\", \"output\": \"out/%d.svg\"}\n", i % 7, i, i % 13, i > (dir "/badges.jsonl")
    if (i < n / 2) printf "{\"label\": \"build%d\", \"value\": \"v%d.%d\", \"color\": \"#4c1\", " \
           "\"label_color\": \"#555\", \"output\": \"out/%d.svg\"}\n", i % 7, i, i % 13, i > (dir "/half.jsonl")
  }
}'

# The floor stores exactly what emblem wrote.
say "packing emblem's documents for the floor"
mkdir "$work/reference" "$work/reference/out"
(cd "$work/reference" && "$emblem" --batch "$work/badges.jsonl" 2>/dev/null)
python3 - "$work/reference/out" "$work/badges.pack" "$count" <<'EOF'
import struct, sys
folder, pack, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
with open(pack, "wb") as out:
    for i in range(count):
        name = f"{i}.svg".encode()
        with open(f"{folder}/{i}.svg", "rb") as f:
            doc = f.read()
        out.write(struct.pack("<II", len(name), len(doc)) + name + doc)
EOF

peers=""
if command -v node >/dev/null && command -v npm >/dev/null; then
  say "installing badgen with npm (temporary folder)"
  if timeout 300 npm install --prefix "$work/peers" --no-audit --no-fund --no-save --loglevel=error \
       --fetch-retries=1 badgen@3.3.2 >"$work/npm.log" 2>&1; then
    peers=$work/peers
  else
    say "npm install failed (offline or no registry): the node side is left out"
  fi
else
  say "node or npm missing: the node side is left out"
fi

sides=(emblem floor)
[ -n "$peers" ] && sides+=(node)

# run SIDE FOLDER: one run of SIDE storing every badge into FOLDER/out;
# prints its wall time in microseconds.
run() {
  local side=$1 folder=$2 start end
  start=$EPOCHREALTIME
  case $side in
    emblem) (cd "$folder" && taskset -c "$cores" "$emblem" --batch "$work/badges.jsonl" 2>/dev/null) ;;
    floor) taskset -c "$cores" "$work/batch_floor" "$work/badges.pack" "$folder/out" ;;
    node) (cd "$folder" && taskset -c "$cores" node "$repo/bench/batch_peer.mjs" "$peers" "$work/badges.jsonl") ;;
  esac
  end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
say "$rounds rounds on ${#places[@]} file systems, pinned to cores $cores"
times=()
for ((round = 0; round < rounds; round++)); do
  for place in "${places[@]}"; do
    kind=$(df --output=fstype "$place" | tail -1)
    order=("${sides[@]:round % ${#sides[@]}}" "${sides[@]:0:round % ${#sides[@]}}")
    for side in "${order[@]}"; do
      folder=$place/$side
      rm -rf "$folder"
      mkdir -p "$folder/out"
      sync -f "$place" 2>/dev/null || true
      new=$(run "$side" "$folder")
      again=$(run "$side" "$folder")
      [ "$(find "$folder/out" -type f | wc -l)" -eq "$count" ] ||
        { echo "batch_bench: $side left files missing or extra" >&2; exit 1; }
      if [ "$side" = floor ] && ! diff -rq "$folder/out" "$work/reference/out" >/dev/null; then
        echo "batch_bench: the floor did not write emblem's bytes" >&2
        exit 1
      fi
      times+=("$round $kind $side $new $again")
    done
    rm -rf "${place:?}"/{emblem,floor,node}
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# System calls per badge: a batch of N less one of N/2, new names then the
# same names again.
calls_per_badge=""
if command -v strace >/dev/null; then
  say "counting system calls with strace"
  count_calls() {  # LINES: total calls of one emblem --batch in $work/calls
    (cd "$work/calls" && strace -c -o "$work/strace.txt" "$emblem" --batch "$1" 2>/dev/null)
    awk '$NF == "total" { print $(NF - 2) }' "$work/strace.txt"
  }
  per_badge() {  # new|replacing
    local full half
    rm -rf "$work/calls" && mkdir -p "$work/calls/out"
    [ "$1" = replacing ] && (cd "$work/calls" && "$emblem" --batch "$work/badges.jsonl" 2>/dev/null)
    full=$(count_calls "$work/badges.jsonl")
    rm -rf "$work/calls" && mkdir -p "$work/calls/out"
    [ "$1" = replacing ] && (cd "$work/calls" && "$emblem" --batch "$work/half.jsonl" 2>/dev/null)
    half=$(count_calls "$work/half.jsonl")
    awk -v f="$full" -v h="$half" -v n="$count" 'BEGIN { printf "%.1f", (f - h) / (n - int(n / 2)) }'
  }
  calls_per_badge="$(per_badge new) new, $(per_badge replacing) replacing"
fi

say "JSON parsers on the same lines"
json_csv=$work/json.csv
if c++ -O2 -std=c++20 bench/batch_json_bench.cpp -o "$work/json_bench" -lbenchmark -lpthread -lsimdjson \
     2>/dev/null; then
  "$work/json_bench" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null >"$json_csv"
else
  say "the JSON parser benchmark needs libbenchmark-dev and libsimdjson-dev: left out"
  : >"$json_csv"
fi

printf '%s\n' "${times[@]}" | awk -v n="$count" -v json="$json_csv" -v calls="$calls_per_badge" \
  -v before="$load_before" -v after="$load_after" -v cores="$cores" -v rounds="$rounds" '
  function ms(v) { return sprintf("%.0f ms", v / 1e3) }
  function us(v) { return sprintf("%.2f µs", v) }
  function sorted(a, k,    i, j, t) {
    for (i = 2; i <= k; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  }
  function median(a, k) { return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2 }
  # The median time of one side, in microseconds.
  function mid(kind, side, mode,    k, i, v) {
    k = 0
    for (i = 0; i < rounds; i++) v[++k] = took[kind, side, mode, i]
    sorted(v, k)
    return median(v, k)
  }
  # The rounds ratios emblem / `peer`: their median, min and max.
  function spread(kind, peer, mode,    k, i, v) {
    k = 0
    for (i = 0; i < rounds; i++) v[++k] = took[kind, "emblem", mode, i] / took[kind, peer, mode, i]
    sorted(v, k)
    lowest = v[1]; middle = median(v, k); highest = v[k]
    return sprintf("%.2f× (%.2f–%.2f)", middle, lowest, highest)
  }
  function row(a, b, c, d, e, f) { printf "| %s | %s | %s | %s | %s | %s |\n", a, b, c, d, e, f }
  function table(peer, title, mode,    kind, target, r) {
    row("measure", "emblem --batch", title, "emblem ÷ " peer, "target", "holds")
    row("---", "---", "---", "---", "---", "---")
    for (kind in kinds) for (m = 0; m < 2; m++) {
      mode = m ? "replacing" : "new"
      if (peer == "floor") target = mode == "new" ? (kind == "tmpfs" ? 1.3 : 1.1) : 0
      else target = 1
      r = spread(kind, peer, mode)
      row(sprintf("%d badges, %s names (%s)", n, mode, kind),
          sprintf("%s (%s a badge)", ms(mid(kind, "emblem", mode)), us(mid(kind, "emblem", mode) / n)),
          ms(mid(kind, peer, mode)), r,
          target == 0 ? "" : peer == "floor" ? sprintf("≤ %.1f×", target) : "< 1×",
          target == 0 ? "" : (peer == "floor" ? middle <= target : middle < target) ? "yes" : "NO")
    }
    printf "\n"
  }
  {
    took[$2, $3, "new", $1] = $4; took[$2, $3, "replacing", $1] = $5
    kinds[$2] = 1; sides[$3] = 1
  }
  END {
    FS = ","
    while ((getline line < json) > 0) {
      split(line, f, ",")
      # real_time is in ms for all 10,000 lines of the parser benchmark
      if (f[1] ~ /Nlohmann/) nl = f[3] * 1e3 / 10000
      if (f[1] ~ /Simdjson/) sj = f[3] * 1e3 / 10000
    }
    printf "%d rounds, every process pinned to cores %s; load average %s before, %s after\n\n", rounds, cores, before, after
    table("floor", "floor (C: openat, write, close, rename)")
    if ("node" in sides) table("node", "node, badgen, writeFileSync")
    if (calls != "") printf "system calls per badge (strace): %s; the floor: 4\n", calls
    if (nl != "") printf "batch line parsed: nlohmann-json %s, simdjson %s (%.1f× slower)\n", us(nl), us(sj), nl / sj
  }'
