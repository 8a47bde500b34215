#!/usr/bin/env bash
# Measures emblemwright beside the JavaScript badge makers and the machine's
# own floor, in one run, and prints the ratios the performance targets are
# stated in (docs/performance.md).
#
#   bench/compare.sh            the full run (a few minutes)
#   bench/compare.sh --smoke    every step once, briefly: numbers too short to
#                               trust, for CI to keep the script working
#
# Steps: build the `bench` preset; run our benchmarks; install badgen and
# badge-maker with npm into a temporary folder and time their in-process
# renders of the same badges (skipped, with a message, without npm or a
# registry); time whole badge_cli runs against a static C program that
# writes a 1 KB file, with hyperfine (or a plain loop); measure the peak RSS
# of a badge_cli run with a 50 MiB icon with GNU time. Nothing is written
# into the repository but the build folder.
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

if ((smoke)); then
  min_time=0.01 repetitions=1 peer_budget_ms=100 cli_runs=20 cli_warmup=3 peer_cli_runs=3 npm_timeout=60
else
  min_time=0.5 repetitions=3 peer_budget_ms=2000 cli_runs=1000 cli_warmup=100 peer_cli_runs=30 npm_timeout=300
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/emblemwright-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
say() { printf '== %s\n' "$*" >&2; }

# --- tools -------------------------------------------------------------------
# hyperfine and GNU time are Debian packages; install them when this user
# may, and do without otherwise.
missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
[ -x /usr/bin/time ] || missing+=(time)
if ((${#missing[@]})) && command -v apt-get >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  say "installing ${missing[*]}"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
      $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >&2 ||
    say "could not install ${missing[*]}: falling back"
fi

# --- build -------------------------------------------------------------------
build=${EMBLEMWRIGHT_BENCH_BUILD:-build/bench}
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  say "configuring $build"
  cmake --preset bench -B "$build" >/dev/null
fi
say "building $build"
cmake --build "$build" >/dev/null
bench_exe="$build/bench/emblemwright_bench"
badge_cli="$build/samples/badge_cli"
badge_cli_static="$build/bench/badge_cli_static"  # absent where no static C library is

# --- our benchmarks ----------------------------------------------------------
say "running our benchmarks"
"$bench_exe" --benchmark_min_time="$min_time" --benchmark_repetitions="$repetitions" \
  --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null 2>"$work/bench.log" ||
  { cat "$work/bench.log" >&2; exit 1; }

# --- the peers ---------------------------------------------------------------
head -c 1048576 /dev/urandom >"$work/icon-1m.png"
peers_json=""
peer_note=""
if ! command -v npm >/dev/null || ! command -v node >/dev/null; then
  peer_note="npm or node missing: peer comparison skipped"
else
  say "installing badgen and badge-maker with npm (temporary folder)"
  mkdir -p "$work/peers"
  if timeout "$npm_timeout" npm install --prefix "$work/peers" --no-audit --no-fund --no-save \
       --loglevel=error --fetch-retries=1 badgen@3.3.2 badge-maker@6.0.0 >"$work/npm.log" 2>&1; then
    say "timing the peers in process"
    peers_json=$(node bench/peers.mjs "$work/peers" "$work/icon-1m.png" "$peer_budget_ms")
  else
    peer_note="npm install failed (offline or no registry): peer comparison skipped"
    tail -3 "$work/npm.log" >&2 || true
  fi
fi
[ -n "$peer_note" ] && say "$peer_note"

# --- whole runs --------------------------------------------------------------
# The floor: a static C program that writes a 1 KB file and exits.
cat >"$work/floor.c" <<'EOF'
#include <fcntl.h>
#include <unistd.h>
int main(void) {
  static char text[1024];
  for (int i = 0; i < 1024; ++i) text[i] = (char)('a' + i % 26);
  int fd = open("floor.svg", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || write(fd, text, sizeof text) != (ssize_t)sizeof text || close(fd) != 0) return 1;
  return 0;
}
EOF
floor_note="static"
cc -O2 -static "$work/floor.c" -o "$work/floor" 2>/dev/null ||
  { floor_note="dynamic (no static C library)"; cc -O2 "$work/floor.c" -o "$work/floor"; }

if [ -n "$peers_json" ]; then
  cat >"$work/peers/badgen-cli.js" <<'EOF'
const { badgen } = require('badgen');
const { writeFileSync } = require('fs');
writeFileSync('badgen.svg', badgen({ label: 'build', status: 'passing' }));
EOF
fi

mkdir -p "$work/run"
cli_abs=$(cd "$(dirname "$badge_cli")" && pwd)/$(basename "$badge_cli")
static_abs=""
[ -x "$badge_cli_static" ] && static_abs=$(cd "$(dirname "$badge_cli_static")" && pwd)/$(basename "$badge_cli_static")
runs_json="$work/runs.json"
say "timing whole runs"
(
  cd "$work/run"
  if command -v hyperfine >/dev/null; then
    static_run=()
    if [ -n "$static_abs" ]; then
      static_run=(--command-name badge_cli_static "$static_abs --label=build --value=passing")
    fi
    hyperfine -N --warmup "$cli_warmup" --runs "$cli_runs" --export-json "$runs_json" \
      --command-name floor "$work/floor" \
      --command-name badge_cli "$cli_abs --label=build --value=passing" "${static_run[@]}" \
      >/dev/null 2>&1
    # Node starts slowly: the peers get fewer runs.
    if [ -n "$peers_json" ]; then
      hyperfine -N --warmup 2 --runs "$peer_cli_runs" --export-json "$work/peer-runs.json" \
        --command-name node_empty "node -e ''" \
        --command-name badgen_cli "node $work/peers/badgen-cli.js" \
        --command-name badge_maker_cli \
        "node $work/peers/node_modules/badge-maker/lib/badge-cli.js build passing :green" \
        >/dev/null 2>&1
    fi
  else
    # A plain loop: each command started by the shell, so both carry the
    # same fork cost; the median per-run time is reported.
    say "hyperfine missing: timing with a shell loop"
    printf '{"results": [' >"$runs_json"
    first=1
    for entry in "floor|$work/floor" "badge_cli|$cli_abs --label=build --value=passing"; do
      name=${entry%%|*}
      read -r -a argv <<<"${entry#*|}"
      times=()
      for ((r = 0; r < cli_runs; ++r)); do
        t0=$(date +%s%N); "${argv[@]}" >/dev/null; t1=$(date +%s%N)
        times+=("$((t1 - t0))")
      done
      ((first)) || printf ',' >>"$runs_json"
      first=0
      printf '{"command": "%s", "times": [%s]}' "$name" \
        "$(printf '%s\n' "${times[@]}" | awk '{printf "%s%.9f", NR > 1 ? "," : "", $1 / 1e9}')" >>"$runs_json"
    done
    printf ']}' >>"$runs_json"
  fi
)

# --- peak memory -------------------------------------------------------------
say "peak RSS with a 50 MiB icon"
icon_bytes=$((50 * 1024 * 1024))
head -c "$icon_bytes" /dev/urandom >"$work/icon-50m.png"
rss_kb=""
if [ -x /usr/bin/time ]; then
  rss_kb=$(cd "$work/run" && /usr/bin/time -f '%M' "$cli_abs" --image_path="$work/icon-50m.png" \
             --filename=big.svg 2>&1 >/dev/null | tail -1)
else
  rss_kb=$(cd "$work/run" && python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$cli_abs" --image_path="$work/icon-50m.png" --filename=big.svg)
fi
rm -f "$work/run/big.svg" "$work/icon-50m.png"

# --- the table ---------------------------------------------------------------
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
avx2=no
grep -qw avx2 /proc/cpuinfo 2>/dev/null && avx2=yes
echo
echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: ${cpu:-unknown cpu}, $(nproc) cores, AVX2 $avx2, $(uname -sr)," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)"
echo "compiler: $(c++ --version | head -1); node: $(node --version 2>/dev/null || echo none)"
echo
python3 - "$work/ours.json" "$runs_json" "$work/peer-runs.json" "$rss_kb" "$icon_bytes" \
  "${peers_json:-null}" "$floor_note" "$peer_note" "$smoke" <<'EOF'
import json, os, statistics, sys

ours_path, runs_path, peer_runs_path, rss_kb, icon_bytes, peers, floor_note, peer_note, smoke = sys.argv[1:]
peers = json.loads(peers)
ours = {}
for b in json.load(open(ours_path))["benchmarks"]:
    # With repetitions, the median aggregate; else the single run.
    name = b.get("run_name", b["name"])
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
        continue
    if b.get("run_type") == "aggregate" or name not in ours:
        ours[name] = b

def ns(name):
    b = ours[name]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    return b["real_time"] * scale

def rate(name):  # bytes per second of input
    return ours[name]["bytes_per_second"]

def whole_runs(path):
    if not os.path.exists(path):
        return {}
    return {r["command"]: statistics.median(r["times"]) for r in json.load(open(path))["results"]}

runs = whole_runs(runs_path)
runs.update(whole_runs(peer_runs_path))

rows = []  # measure, ours, reference, ratio text, target, holds
def row(measure, ours_text, ref_text="", ratio="", target="", holds=None):
    rows.append((measure, ours_text, ref_text, ratio, target, "" if holds is None else "yes" if holds else "NO"))

def fmt_ns(v):
    if v < 1e3: return f"{v:.0f} ns"
    if v < 1e6: return f"{v / 1e3:.2f} µs"
    return f"{v / 1e6:.2f} ms"

typical = ns("BM_ToSvg_SampleShadow")
icon1m = ns("BM_ToSvg_Icon/1048576")
if peers:
    r = peers["badgen_typical_ns"] / typical
    row("typical badge in process (sample_shadow)", fmt_ns(typical), "badgen " + fmt_ns(peers["badgen_typical_ns"]),
        f"{r:.1f}× faster", "≥ 10×", r >= 10)
    r = peers["badgen_icon_ns"] / icon1m
    row("badge with a 1 MiB icon in process", fmt_ns(icon1m), "badgen " + fmt_ns(peers["badgen_icon_ns"]),
        f"{r:.1f}× faster", "≥ 4×", r >= 4)
    r = peers["badge_maker_typical_ns"] / typical
    row("typical badge in process", fmt_ns(typical), "badge-maker " + fmt_ns(peers["badge_maker_typical_ns"]),
        f"{r:.0f}× faster")
    r = peers["badge_maker_icon_ns"] / icon1m
    row("badge with a 1 MiB icon in process", fmt_ns(icon1m), "badge-maker " + fmt_ns(peers["badge_maker_icon_ns"]),
        f"{r:.0f}× faster")
else:
    row("typical badge in process (sample_shadow)", fmt_ns(typical), "(peers skipped)", "", "≥ 10× badgen")
    row("badge with a 1 MiB icon in process", fmt_ns(icon1m), "(peers skipped)", "", "≥ 4× badgen")
row("typical badge, badge_cli's defaults (rev. 2)", fmt_ns(ns("BM_ToSvg_CliDefault")))
row("badge with 40-byte label and value", fmt_ns(ns("BM_ToSvg_Text40")))
row("badge with a 2 KiB icon (file read included)", fmt_ns(ns("BM_ToSvg_Icon/2048")))

for size, label in (("1048576", "1 MiB"), ("33554432", "32 MiB")):
    core = rate(f"BM_EncodeDispatchedCore/{size}") / 1e9
    row(f"encode {label}, dispatched core", f"{core:.1f} GB/s", "", "", "≥ 4 GB/s (AVX2)", core >= 4)
    scalar = rate(f"BM_EncodeScalarCore/{size}") / 1e9
    row(f"encode {label}, scalar core", f"{scalar:.2f} GB/s", "", "", "≥ 1.5 GB/s", scalar >= 1.5)
    whole = rate(f"BM_Encode/{size}") / 1e9
    row(f"encode {label}, into a new string", f"{whole:.2f} GB/s")

if "floor" in runs and "badge_cli" in runs:
    r = runs["badge_cli"] / runs["floor"]
    row("badge_cli whole run (median)", fmt_ns(runs["badge_cli"] * 1e9),
        f"C floor ({floor_note}) " + fmt_ns(runs["floor"] * 1e9), f"{r:.2f}× the floor", "≤ 1.3×", r <= 1.3)
if "floor" in runs and "badge_cli_static" in runs:
    r = runs["badge_cli_static"] / runs["floor"]
    row("badge_cli linked fully static (not shipped)", fmt_ns(runs["badge_cli_static"] * 1e9),
        f"C floor ({floor_note}) " + fmt_ns(runs["floor"] * 1e9), f"{r:.2f}× the floor")
for peer, label in (("badgen_cli", "badgen in a 4-line script"), ("badge_maker_cli", "badge-maker's CLI"),
                    ("node_empty", "node -e ''")):
    if peer in runs and "badge_cli" in runs:
        r = runs[peer] / runs["badge_cli"]
        row("badge_cli whole run (median)", fmt_ns(runs["badge_cli"] * 1e9), f"{label} " + fmt_ns(runs[peer] * 1e9),
            f"{r:.0f}× faster")

if rss_kb:
    ratio = int(rss_kb) * 1024 / int(icon_bytes)
    row("peak RSS, badge_cli with a 50 MiB icon", f"{int(rss_kb) / 1024:.1f} MiB", "icon 50.0 MiB",
        f"{ratio:.2f}× the icon", "≤ 3×", ratio <= 3)

def growth(small, large, what):
    r = ns(large) / ns(small)
    row(f"growth: {what}", f"{fmt_ns(ns(small))} → {fmt_ns(ns(large))}", "", f"{r:.1f}× for 10×", "≤ ~11×", r <= 11.5)
growth("BM_ToText/1000", "BM_ToText/10000", "toText, 1,000 → 10,000 nodes")
growth("BM_ToText/10000", "BM_ToText/100000", "toText, 10,000 → 100,000 nodes")
growth("BM_ToSvg_Icon/1048576", "BM_ToSvg_Icon/10485760", "toSvg, 1 MiB → 10 MiB icon")
growth("BM_ToSvg_Icon/10485760", "BM_ToSvg_Icon/104857600", "toSvg, 10 MiB → 100 MiB icon")
growth("BM_Tokenizer/1000", "BM_Tokenizer/10000", "tokenizer, 1,000 → 10,000 parameters")
per_put = {n: ns(f"BM_TablePut/{n}") / n for n in (10, 50, 200)}
row("attribute table: time per put at 10 / 50 / 200 names", " / ".join(fmt_ns(v) for v in per_put.values()),
    "", "", "flat (amortised O(1))")
row("attribute tables of one revision-3 badge (17)", fmt_ns(ns("BM_AttributeTables_OneBadge")))
row("parseInt, one short text", fmt_ns(ns("BM_ParseInt") / 4))

widths = [max(len(str(r[i])) for r in rows + [("measure", "ours", "reference", "ratio", "target", "holds")])
          for i in range(6)]
def line(cells):
    return "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
print(line(("measure", "ours", "reference", "ratio", "target", "holds")))
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print(line(r))
if smoke == "1":
    print("\n(smoke run: every step ran once, briefly; the numbers are not meant to be read)")
EOF
