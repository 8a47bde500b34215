#!/usr/bin/env bash
# One batch of badges against as many badge_cli processes, measured in one
# run: emblem --batch renders N badges (default 10,000) into fresh files,
# then badge_cli is started N times, one badge each, into other fresh files
# with the same names. The batch lines ask for badge_cli's own drawing
# (revision 2 and its defaults), so both sides write the same bytes, and the
# script checks that they did. Then the JSON parsers Debian offers are timed
# on the same lines (bench/batch_json_bench.cpp), the measurement that chose
# the batch's parser. Prints the rows of docs/performance.md.
#
#   bench/batch_bench.sh [N]
#
# Environment: EMBLEMWRIGHT_BENCH_BUILD (default build/bench) names the build
# folder, configured with the bench preset when it has no build yet.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

count=${1:-10000}
build=${EMBLEMWRIGHT_BENCH_BUILD:-build/bench}
say() { printf '== %s\n' "$*" >&2; }

if [ ! -f "$build/build.ninja" ]; then
  say "configuring $build"
  cmake --preset bench -B "$build" >/dev/null
fi
cmake --build "$build" --target emblem badge_cli >/dev/null
emblem=$repo/$build/emblem/emblem
badge_cli=$repo/$build/samples/badge_cli

# Each side is timed on the disk that holds TMPDIR and again in memory
# (/dev/shm, when it is a writable tmpfs): storing a small file is mostly
# the file system's work, the same for both sides, and it sets the batch's
# pace.
places=("${TMPDIR:-/tmp}")
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm)" = tmpfs ]; then places+=(/dev/shm); fi
work=$(mktemp -d "${TMPDIR:-/tmp}/emblemwright-batch.XXXXXX")
runs=()
cleanup() { rm -rf "$work" "${runs[@]}"; }
trap cleanup EXIT

# Varied texts, so that no two files are alike.
say "writing $count badges' input"
awk -v n="$count" -v dir="$work" 'BEGIN {
  for (i = 0; i < n; i++) {
    label = "build" (i % 7); value = "v" i "." (i % 13)
    printf "{\"label\": \"%s\", \"value\": \"%s\", \"layout\": \"r2\", \"style\": \"plastic\", " \
           "\"label_color\": \"#212121\", \"color\": \"#e0e0e0\", \"label_text_color\": \"#e0e0e0\", " \
           "\"text_color\": \"#212121\", \"width\": 120, \"font_size\": 12, \"output\": \"batch/%d.svg\"}\n",
           label, value, i > (dir "/badges.jsonl")
    printf "--label=%s --value=%s --filename=cli/%d.svg\n", label, value, i > (dir "/cli_args.txt")
  }
}'

now_ns() { date +%s%N; }
rows=()
for place in "${places[@]}"; do
  run=$(mktemp -d "$place/emblemwright-batch-run.XXXXXX")
  runs+=("$run")
  mkdir "$run/batch" "$run/cli"
  kind=$(stat -f -c %T "$run")
  say "$kind ($place): emblem --batch, $count badges"
  start=$(now_ns)
  (cd "$run" && "$emblem" --batch "$work/badges.jsonl" 2>/dev/null)
  batch_ns=$(($(now_ns) - start))
  # xargs starts each process itself, without a shell in between: what a
  # build script running badge_cli per badge pays at least.
  say "$kind ($place): badge_cli, $count processes"
  start=$(now_ns)
  (cd "$run" && xargs -L 1 -a "$work/cli_args.txt" "$badge_cli")
  cli_ns=$(($(now_ns) - start))
  diff -rq "$run/batch" "$run/cli" >/dev/null ||
    { echo "batch_bench: the batch and badge_cli wrote different files" >&2; exit 1; }
  [ "$(find "$run/batch" -type f | wc -l)" -eq "$count" ] || { echo "batch_bench: files missing" >&2; exit 1; }
  rows+=("$kind $batch_ns $cli_ns")
  rm -rf "$run"
done

say "JSON parsers on the same lines"
c++ -O2 -std=c++20 bench/batch_json_bench.cpp -o "$work/json_bench" -lbenchmark -lpthread -lsimdjson
"$work/json_bench" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null >"$work/json.csv"

printf '%s\n' "${rows[@]}" | awk -v n="$count" -v json="$work/json.csv" '
  function ms(ns) { return sprintf("%.0f ms", ns / 1e6) }
  function us(ns) { return ns >= 1e3 ? sprintf("%.2f µs", ns / 1e3) : sprintf("%.0f ns", ns) }
  function row(a, b, c, d, e, f) { printf "| %s | %s | %s | %s | %s | %s |\n", a, b, c, d, e, f }
  BEGIN {
    FS = ","
    while ((getline line < json) > 0) {
      split(line, f, ",")
      # real_time is in ms for all 10,000 lines of the parser benchmark
      if (f[1] ~ /Nlohmann/) nl = f[3] * 1e6 / 10000
      if (f[1] ~ /Simdjson/) sj = f[3] * 1e6 / 10000
    }
    FS = " "
    row("measure", "ours", "reference", "ratio", "target", "holds")
  }
  {
    kind = $1; b = $2; c = $3; ratio = c / b
    row(sprintf("%d badges, one emblem --batch (%s)", n, kind), ms(b), sprintf("%d badge_cli processes %s", n, ms(c)),
        sprintf("%.1f× faster", ratio), "≥ 50×", (ratio >= 50 ? "yes" : "NO"))
    row(sprintf("per badge (%s)", kind), us(b / n), sprintf("per badge_cli process %s", us(c / n)), "", "", "")
    share = 100 * nl * n / b
    shares = shares sprintf("%s%.1f %% (%s)", (shares == "" ? "" : ", "), share, kind)
  }
  END {
    row("batch line parsed, nlohmann-json", us(nl), sprintf("simdjson %s", us(sj)), sprintf("%.1f× slower", nl / sj), "", "")
    row("nlohmann-json share of the batch", shares, "", "", "", "")
  }'
