#!/usr/bin/env bash
# Measures `emblem serve` against a minimal Node http server that answers
# the same URLs with badgen's render (bench/serve_peer.mjs), on this machine,
# in one run, interleaved round by round, and prints the table of
# docs/performance.md.
#
#   bench/serve_bench.sh            ROUNDS rounds (default 3) of 10 s per measure
#   bench/serve_bench.sh --smoke    one round of 1 s: numbers too short to trust
#
# Each round: wrk, 64 connections, for a typical badge URL and for its 304
# revalidation (If-None-Match with the ETag), against each server. Then, as
# wrk cannot hold a rate, bench/serve_load.cpp (open loop, latency from the
# moment each request was due) offers half of our best rate and reports our
# p99 there. Peak RSS is the kernel's high-water mark (VmHWM) after the load.
#
# Environment: EMBLEM (default build/release/emblem/emblem, built when
# missing), SERVE_THREADS (our worker threads, default 4: wrk needs the
# other cores), ROUNDS. Installs wrk from Debian when missing and it may;
# badgen comes from npm into a temporary folder (without npm the peer
# columns say so). Nothing is written into the repository but the build.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=10 rounds=${ROUNDS:-3}
if [ "${1:-}" = "--smoke" ]; then seconds=1 rounds=1; fi
threads=${SERVE_THREADS:-4}
work=$(mktemp -d "${TMPDIR:-/tmp}/emblem-serve-bench.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
say() { printf '== %s\n' "$*" >&2; }

if ! command -v wrk >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  say "installing wrk"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq wrk; } >&2
fi

emblem=${EMBLEM:-build/release/emblem/emblem}
if [ ! -x "$emblem" ] || [ -z "${EMBLEM:-}" ]; then
  [ -f build/release/build.ninja ] || cmake --preset release >/dev/null
  cmake --build --preset release --target emblem >&2
fi
c++ -O2 -std=c++20 -pthread bench/serve_load.cpp -o "$work/serve_load"

# Starts a server whose first output line ends in "listening on ADDR:PORT";
# prints the port.
start() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 &
  pids+=($!)
  echo $! >"$log.pid"
  for _ in $(seq 200); do
    if grep -q 'listening on' "$log"; then
      sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$log" | head -n1
      return
    fi
    sleep 0.05
  done
  echo "server did not start: $(cat "$log")" >&2
  exit 1
}

ours_port=$(start "$work/ours.log" "$emblem" serve --listen 127.0.0.1:0 --access-log off --threads "$threads")
ours_pid=$(cat "$work/ours.log.pid")
peer_port="" peer_note=""
if command -v npm >/dev/null && command -v node >/dev/null &&
   timeout 300 npm install --prefix "$work/peer" --no-audit --no-fund --no-save --loglevel=error badgen@3.3.2 \
     >"$work/npm.log" 2>&1; then
  peer_port=$(start "$work/peer.log" node bench/serve_peer.mjs "$work/peer")
  peer_pid=$(cat "$work/peer.log.pid")
else
  peer_note="npm, node or the registry missing: no peer"
fi

url_path=/badge/build/passing/green
etag_of() { curl -s -o /dev/null -D - "http://127.0.0.1:$1$url_path" | sed -n 's/^[Ee][Tt]ag: *//p' | tr -d '\r'; }
ours_tag=$(etag_of "$ours_port")
[ -n "$peer_port" ] && peer_tag=$(etag_of "$peer_port")

# One wrk run; prints "rps p50_us p99_us non2xx3xx" (all 0 and the output
# on standard error when wrk printed no figures).
measure() {
  local port=$1 header=${2:-}
  local args=(-t4 -c64 -d"${seconds}s" --latency)
  [ -n "$header" ] && args+=(-H "$header")
  wrk "${args[@]}" "http://127.0.0.1:$port$url_path" >"$work/wrk.out" 2>&1 || true
  python3 - "$work/wrk.out" <<'PY' || { cat "$work/wrk.out" >&2; echo "0 0 0 0"; }
import re, sys
text = open(sys.argv[1]).read()
def us(label):
    n, unit = re.search(label + r"\s+([\d.]+)(us|ms|s|m)\b", text).groups()
    return float(n) * {"us": 1, "ms": 1e3, "s": 1e6, "m": 6e7}[unit]
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
bad = re.search(r"Non-2xx or 3xx responses:\s+(\d+)", text)
print(f"{rps:.0f} {us('50%'):.0f} {us('99%'):.0f} {bad.group(1) if bad else 0}")
PY
}

: >"$work/runs"
for round in $(seq "$rounds"); do
  say "round $round of $rounds"
  echo "ours typical $(measure "$ours_port")" >>"$work/runs"
  [ -n "$peer_port" ] && echo "peer typical $(measure "$peer_port")" >>"$work/runs"
  echo "ours revalidate $(measure "$ours_port" "If-None-Match: $ours_tag")" >>"$work/runs"
  [ -n "$peer_port" ] && echo "peer revalidate $(measure "$peer_port" "If-None-Match: $peer_tag")" >>"$work/runs"
done

best=$(awk '$1 == "ours" && $2 == "typical" && $3 > m { m = $3 } END { print m + 0 }' "$work/runs")
best304=$(awk '$1 == "ours" && $2 == "revalidate" && $3 > m { m = $3 } END { print m + 0 }' "$work/runs")
say "open loop at half our best rate: $((best / 2)) and $((best304 / 2)) requests/s"
open_typical=$("$work/serve_load" "$ours_port" "$url_path" "$((best / 2))" "$seconds" 64)
open_304=$("$work/serve_load" "$ours_port" "$url_path" "$((best304 / 2))" "$seconds" 64 "If-None-Match: $ours_tag")
rss_ours=$(awk '/VmHWM/ { print $2 }' "/proc/$ours_pid/status")
rss_peer=""
[ -n "$peer_port" ] && rss_peer=$(awk '/VmHWM/ { print $2 }' "/proc/$peer_pid/status")

python3 - "$work/runs" "$open_typical" "$open_304" "$rss_ours" "${rss_peer:-}" "$peer_note" "$threads" "$seconds" <<'PY'
import statistics, sys
runs_file, open_typical, open_304, rss_ours, rss_peer, peer_note, threads, seconds = sys.argv[1:]
runs = {}
for line in open(runs_file):
    who, what, rps, p50, p99, bad = line.split()
    runs.setdefault((who, what), []).append((float(rps), float(p50), float(p99), int(bad)))
def med(who, what, i):
    rows = runs.get((who, what))
    return statistics.median(r[i] for r in rows) if rows else None
def lat(v):
    if v is None:
        return "—"
    return f"{v / 1e6:.2f} s" if v >= 1e6 else f"{v / 1000:.2f} ms" if v >= 1000 else f"{v:.0f} µs"
def openloop(text):
    f = text.split()
    return {f[i]: float(f[i + 1]) for i in range(0, len(f) - 1, 2)}
print(f"rounds: {len(runs.get(('ours', 'typical'), []))}, {seconds} s per run, wrk -t4 -c64; "
      f"emblem serve --threads {threads}; medians over the rounds")
print()
print("| measure | emblem serve | Node http + badgen | ratio | target | holds |")
print("|---|---|---|---|---|---|")
for what, label in (("typical", "typical badge URL"), ("revalidate", "304 revalidation")):
    ours, peer = med("ours", what, 0), med("peer", what, 0)
    ratio = f"{ours / peer:.1f}×" if peer else "—"
    holds = ("yes" if ours / peer >= 10 else "NO") if peer else "—"
    print(f"| {label}: requests/s | {ours:,.0f} | {f'{peer:,.0f}' if peer else peer_note or '—'} | {ratio} | ≥ 10× | {holds} |")
    print(f"| {label}: p50 / p99 (closed loop) | {lat(med('ours', what, 1))} / {lat(med('ours', what, 2))} "
          f"| {lat(med('peer', what, 1))} / {lat(med('peer', what, 2))} | | | |")
    bad = sum(r[3] for who in ("ours", "peer") for r in runs.get((who, what), []))
    if bad:
        print(f"| {label}: answers other than 2xx/3xx | {bad} | | | 0 | NO |")
for text, label in ((open_typical, "typical badge URL"), (open_304, "304 revalidation")):
    o = openloop(text)
    holds = "yes" if o["p99"] < 1000 else "NO"
    print(f"| {label}: p99 at half our best rate ({o['rate']:,.0f}/s, open loop) | {lat(o['p99'])} "
          f"(p50 {lat(o['p50'])}, p99.9 {lat(o['p999'])}) | | | < 1 ms | {holds} |")
ours_mb = int(rss_ours) / 1024
peer_mb = f"{int(rss_peer) / 1024:.1f} MB" if rss_peer else "—"
print(f"| peak RSS after all the load | {ours_mb:.1f} MB | {peer_mb} | | < 50 MB | {'yes' if ours_mb < 50 else 'NO'} |")
PY
