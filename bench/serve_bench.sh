#!/usr/bin/env bash
# Measures `emblem serve` on equal cores against its floor and against a
# Node cluster, in one run, rounds interleaved, every process pinned, and
# prints the table of docs/performance.md.
#
#   bench/serve_bench.sh            ROUNDS rounds (default 5) of SERVE_SECONDS (default 5) per measure
#   bench/serve_bench.sh --smoke    one round of 1 s: numbers too short to trust
#
# The three servers run on the same SERVER_CORES (default 2,3), one after
# the other, each with as many workers as there are cores there:
#   - the floor, bench/serve_floor.c: a minimal C epoll loop that answers
#     every request head with the bytes `emblem serve` sends for the typical
#     badge (or its 304), parsing nothing; the least any server on this
#     transport can spend per request;
#   - `emblem serve --threads N --access-log off`;
#   - bench/serve_peer.mjs, Node's http with badgen's render, as a cluster
#     of N workers; it keeps drawn badges by URL like us, and its ETag is
#     one of the request, so its 304s are real.
# The load runs on LOAD_CORES (default 4-7): wrk with one thread per core
# and 64 keep-alive connections, and bench/serve_load.cpp for the open-loop
# latency. Workloads: the typical badge URL, its 304 revalidation
# (If-None-Match with each server's own ETag), and unique URLs (every
# request a badge never asked for before, so nothing comes from a cache);
# for `emblem serve` alone, the same two with a named logo
# (`?logo=github`, from the brand set it loaded at start-up), whose
# requests/s are set beside the ones without, round by round. For ours alone
# too, in the same rounds, two endpoint badges whose document is
# kept: /endpoint/NAME from --endpoint-dir, and /endpoint?url= from a
# local document server (python's http.server on a free port on the load
# cores), each as a ratio of the typical badge's requests/s in its round.
# And the same as PNG at scale 2, against floor and peer: png, the typical
# badge URL ending in .png, and png-unique, unique URLs ending in .png,
# every answer drawn and rasterised (the floor answers our PNG of the
# typical badge; the peer rasterises badgen's SVG with sharp).
#
# Each round measures every workload against floor, ours and peer in turn.
# Per measure: requests/s and the latency percentiles from wrk, and the CPU
# time of the server's processes (utime + stime from /proc/PID/stat, over
# the whole run, all threads and cluster workers) divided by the requests
# answered. Ratios are taken within a round; the table gives min / median /
# max over the rounds. After the rounds, bench/serve_load offers half of
# our median peak rate (typical and 304) in ROUNDS open-loop runs and
# reports p99 measured from each request's due time. Peak RSS is VmHWM
# after all the load (for Node the sum over its processes). "Cores busy"
# (requests/s × CPU per request) shows whether a server had its cores to
# itself: below their number, the load or the machine's other work held it
# back, and requests per CPU-second is its capacity.
#
# Environment: EMBLEM (default build/release/emblem/emblem, built when
# missing), SERVER_CORES, LOAD_CORES, ROUNDS, SERVE_SECONDS. Installs wrk from
# Debian when missing and it may; badgen and sharp are taken from
# bench/node_modules (./setup.sh installs bench/package.json there), or
# else from npm into a temporary folder (without npm the peer rows say so).
# Nothing is written into the repository but the build.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${SERVE_SECONDS:-5} rounds=${ROUNDS:-5}
if [ "${1:-}" = "--smoke" ]; then seconds=1 rounds=1; fi
server_cores=${SERVER_CORES:-2,3}
load_cores=${LOAD_CORES:-4-7}
count_cores() { python3 -c 'import sys
n = 0
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    n += int(b or a) - int(a) + 1
print(n)' "$1"; }
workers=$(count_cores "$server_cores")
load_threads=$(count_cores "$load_cores")
work=$(mktemp -d "${TMPDIR:-/tmp}/emblem-serve-bench.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    pkill -P "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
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
cc -O2 -pthread bench/serve_floor.c -o "$work/serve_floor"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
started=$(date -u '+%Y-%m-%d %H:%M UTC')

# Starts a server pinned to the server cores; its first output line ends in
# "listening on ADDR:PORT". Sets PORT and PID.
start() {
  local log=$1
  shift
  taskset -c "$server_cores" "$@" >"$log" 2>&1 &
  PID=$!
  pids+=("$PID")
  for _ in $(seq 200); do
    if grep -q 'listening on' "$log"; then
      PORT=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$log" | head -n1)
      return
    fi
    sleep 0.05
  done
  echo "server did not start: $(cat "$log")" >&2
  exit 1
}

# A process and its children (the cluster's workers).
tree() { echo "$1" $(cat /proc/"$1"/task/*/children 2>/dev/null); }
# CPU ticks (user + system) of the given processes.
ticks() {
  local total=0 p f
  for p in "$@"; do
    read -r -a f <"/proc/$p/stat"
    total=$((total + f[13] + f[14]))
  done
  echo "$total"
}

url_path=/badge/build/passing/green
# The endpoint documents: one in the folder, one behind the document
# server, both asking to be kept for an hour.
mkdir -p "$work/docs" "$work/served"
doc='{"schemaVersion": 1, "label": "coverage", "message": "93%", "color": "brightgreen", "cacheSeconds": 3600}'
printf '%s' "$doc" >"$work/docs/coverage.json"
printf '%s' "$doc" >"$work/served/coverage.json"
doc_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
taskset -c "$load_cores" python3 -m http.server --bind 127.0.0.1 --directory "$work/served" "$doc_port" \
  >"$work/docserver.log" 2>&1 &
pids+=("$!")
endpoint_path=/endpoint/coverage
endpoint_url_path="/endpoint?url=http%3A%2F%2F127.0.0.1%3A$doc_port%2Fcoverage.json"
start "$work/ours.log" "$emblem" serve --listen 127.0.0.1:0 --access-log off --threads "$workers" \
  --endpoint-dir "$work/docs" --endpoint-allow "127.0.0.1:$doc_port"
ours_port=$PORT ours_pid=$PID
for _ in $(seq 100); do
  [ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$ours_port$endpoint_url_path")" = 200 ] && break
  sleep 0.05
done

# The bytes the floor answers with: exactly ours, for 200 and for 304.
python3 - "$ours_port" "$url_path" "$work" <<'PY'
import socket, sys
port, path, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def fetch(extra):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n{extra}\r\n".encode())
    data = b""
    while b"\r\n\r\n" not in data:
        data += s.recv(65536)
    head, _, body = data.partition(b"\r\n\r\n")
    fields = dict(l.split(b": ", 1) for l in head.split(b"\r\n")[1:])
    n = 0 if head.startswith(b"HTTP/1.1 304") else int(fields[b"Content-Length"])
    while len(body) < n:
        body += s.recv(65536)
    return head + b"\r\n\r\n" + body, fields.get(b"ETag", b"").decode()
typical, tag = fetch("")
open(f"{work}/typical.http", "wb").write(typical)
path += ".png"
open(f"{work}/png.http", "wb").write(fetch("")[0])
path = path[:-4]
open(f"{work}/notmodified.http", "wb").write(fetch(f"If-None-Match: {tag}\r\n")[0])
open(f"{work}/ours.tag", "w").write(tag)
PY
ours_tag=$(cat "$work/ours.tag")
start "$work/floor.log" "$work/serve_floor" "$workers" "$work/typical.http"
floor_port=$PORT floor_pid=$PID
start "$work/floor304.log" "$work/serve_floor" "$workers" "$work/notmodified.http"
floor304_port=$PORT floor304_pid=$PID
start "$work/floorpng.log" "$work/serve_floor" "$workers" "$work/png.http"
floorpng_port=$PORT floorpng_pid=$PID

peer_port="" peer_note="" peer_modules=""
if [ -d bench/node_modules/badgen ] && [ -d bench/node_modules/sharp ]; then
  peer_modules=$PWD/bench
elif command -v npm >/dev/null && command -v node >/dev/null &&
   timeout 300 npm install --prefix "$work/peer" --no-audit --no-fund --no-save --loglevel=error \
     "badgen@$(sed -n 's/.*"badgen": "\(.*\)".*/\1/p' bench/package.json)" \
     "sharp@$(sed -n 's/.*"sharp": "\(.*\)".*/\1/p' bench/package.json)" >"$work/npm.log" 2>&1; then
  peer_modules=$work/peer
fi
if [ -n "$peer_modules" ] && command -v node >/dev/null; then
  start "$work/peer.log" node bench/serve_peer.mjs "$peer_modules" "$workers"
  peer_port=$PORT peer_pid=$PID
  peer_tag=$(curl -s -o /dev/null -D - "http://127.0.0.1:$peer_port$url_path" | sed -n 's/^[Ee][Tt]ag: *//p' | tr -d '\r')
else
  peer_note="npm, node or the registry missing: no peer"
fi

cat >"$work/unique.lua" <<'LUA'
-- Every request a badge URL never asked for before: the thread's number,
-- the run's nonce and a counter make the value.
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("id", threads)
end
function init(args)
  nonce = args[1] or "0"
  n = 0
end
function request()
  n = n + 1
  return wrk.format("GET", "/badge/build/" .. nonce .. "." .. id .. "." .. n .. "/green" .. (suffix or ""))
end
LUA
{ echo 'suffix = "?logo=github"'; cat "$work/unique.lua"; } >"$work/unique_logo.lua"
{ echo 'suffix = ".png"'; cat "$work/unique.lua"; } >"$work/unique_png.lua"

# One wrk run against PORT with the workload's request; the server's CPU
# is read from PIDS before and after. Prints
# "rps p50_us p99_us non2xx3xx requests cpu_ticks".
measure() {
  local port=$1 workload=$2 tag=$3
  shift 3
  local args=(-t"$load_threads" -c64 -d"${seconds}s" --latency) target=$url_path
  case $workload in
    revalidate) args+=(-H "If-None-Match: $tag") ;;
    unique) args+=(-s "$work/unique.lua") ;;
    logo) target="$url_path?logo=github" ;;
    logo-unique) args+=(-s "$work/unique_logo.lua") ;;
    png) target=$url_path.png ;;
    png-unique) args+=(-s "$work/unique_png.lua") ;;
    endpoint) target=$endpoint_path ;;
    endpoint-url) target=$endpoint_url_path ;;
  esac
  local procs before after
  procs=$(for p in "$@"; do tree "$p"; done)
  # shellcheck disable=SC2086
  before=$(ticks $procs)
  taskset -c "$load_cores" wrk "${args[@]}" "http://127.0.0.1:$port$target" -- "$RANDOM$RANDOM" \
    >"$work/wrk.out" 2>&1 || true
  # shellcheck disable=SC2086
  after=$(ticks $procs)
  python3 - "$work/wrk.out" "$((after - before))" <<'PY' || { cat "$work/wrk.out" >&2; echo "0 0 0 0 0 0"; }
import re, sys
text = open(sys.argv[1]).read()
def us(label):
    n, unit = re.search(label + r"\s+([\d.]+)(us|ms|s|m)\b", text).groups()
    return float(n) * {"us": 1, "ms": 1e3, "s": 1e6, "m": 6e7}[unit]
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
requests = int(re.search(r"(\d+) requests in", text).group(1))
bad = re.search(r"Non-2xx or 3xx responses:\s+(\d+)", text)
print(f"{rps:.0f} {us('50%'):.0f} {us('99%'):.0f} {bad.group(1) if bad else 0} {requests} {sys.argv[2]}")
PY
}

# Warm-up: Node's JIT, our caches, the floor's pages; not recorded.
say "warming up"
saved=$seconds seconds=1
for workload in endpoint endpoint-url; do
  measure "$ours_port" "$workload" "" "$ours_pid" >/dev/null
done
for workload in typical unique png png-unique logo logo-unique; do
  measure "$ours_port" "$workload" "" "$ours_pid" >/dev/null
  [ "${workload#logo}" = "$workload" ] || continue
  measure "$floor_port" "$workload" "" "$floor_pid" >/dev/null
  [ -n "$peer_port" ] && measure "$peer_port" "$workload" "" "$peer_pid" >/dev/null
done
seconds=$saved

: >"$work/runs"
for round in $(seq "$rounds"); do
  say "round $round of $rounds"
  for workload in typical revalidate unique png png-unique; do
    if [ "$workload" = revalidate ]; then
      echo "$round $workload floor $(measure "$floor304_port" revalidate "$ours_tag" "$floor304_pid")" >>"$work/runs"
    elif [ "${workload#png}" != "$workload" ]; then
      echo "$round $workload floor $(measure "$floorpng_port" "$workload" "" "$floorpng_pid")" >>"$work/runs"
    else
      echo "$round $workload floor $(measure "$floor_port" "$workload" "" "$floor_pid")" >>"$work/runs"
    fi
    echo "$round $workload ours $(measure "$ours_port" "$workload" "$ours_tag" "$ours_pid")" >>"$work/runs"
    if [ "$workload" = typical ]; then
      for kept in endpoint endpoint-url; do
        echo "$round $kept ours $(measure "$ours_port" "$kept" "" "$ours_pid")" >>"$work/runs"
      done
    fi
    [ -n "$peer_port" ] &&
      echo "$round $workload peer $(measure "$peer_port" "$workload" "$peer_tag" "$peer_pid")" >>"$work/runs"
  done
  for workload in logo logo-unique; do
    echo "$round $workload ours $(measure "$ours_port" "$workload" "" "$ours_pid")" >>"$work/runs"
  done
done

median_rps() {
  awk -v w="$1" '$2 == w && $3 == "ours" { print $4 }' "$work/runs" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}
half_typical=$(( $(median_rps typical | cut -d. -f1) / 2 ))
half_304=$(( $(median_rps revalidate | cut -d. -f1) / 2 ))
say "open loop at half our median peak: $half_typical and $half_304 requests/s"
: >"$work/open"
for round in $(seq "$rounds"); do
  echo "typical $(taskset -c "$load_cores" "$work/serve_load" "$ours_port" "$url_path" "$half_typical" "$seconds" 64)" \
    >>"$work/open"
  echo "revalidate $(taskset -c "$load_cores" "$work/serve_load" "$ours_port" "$url_path" "$half_304" "$seconds" 64 \
    "If-None-Match: $ours_tag")" >>"$work/open"
done
hwm() {
  local total=0 p
  for p in $(tree "$1"); do total=$((total + $(awk '/VmHWM/ { print $2 }' "/proc/$p/status"))); done
  echo "$total"
}
rss_ours=$(hwm "$ours_pid") rss_floor=$(hwm "$floor_pid") rss_peer=""
[ -n "$peer_port" ] && rss_peer=$(hwm "$peer_pid")
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$work/runs" "$work/open" "$(getconf CLK_TCK)" "$rss_ours" "$rss_floor" "${rss_peer:-}" "$peer_note" \
  "$workers" "$server_cores" "$load_cores" "$load_threads" "$seconds" "$started" "$load_before" "$load_after" <<'PY'
import statistics, sys
(runs_file, open_file, clk, rss_ours, rss_floor, rss_peer, peer_note, workers, server_cores, load_cores,
 load_threads, seconds, started, load_before, load_after) = sys.argv[1:]
clk = int(clk)
runs = {}
for line in open(runs_file):
    rnd, what, who, rps, p50, p99, bad, requests, cpu = line.split()
    runs[(int(rnd), what, who)] = dict(rps=float(rps), p50=float(p50), p99=float(p99), bad=int(bad),
                                       cpu_us=int(cpu) * 1e6 / clk / max(1, int(requests)))
rounds = sorted({r for r, _, _ in runs})
def spread(values, fmt):
    values = [v for v in values if v is not None]
    if not values:
        return "—"
    return f"{fmt(min(values))} / {fmt(statistics.median(values))} / {fmt(max(values))}"
def med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None
def get(r, what, who, key):
    row = runs.get((r, what, who))
    return row[key] if row else None
def ratio(r, what, a, b, key):
    x, y = get(r, what, a, key), get(r, what, b, key)
    return x / y if x is not None and y else None
num = lambda v: f"{v:,.0f}"
us = lambda v: f"{v:.2f}"
times = lambda v: f"{v:.2f}×"
def lat(v):
    return f"{v / 1e6:.2f} s" if v >= 1e6 else f"{v / 1000:.2f} ms" if v >= 1000 else f"{v:.0f} µs"

print(f"{started}; load average {load_before} at the start, {load_after} at the end; {len(rounds)} rounds of "
      f"{seconds} s per measure, interleaved. Servers on cores {server_cores} ({workers} workers each), "
      f"load on cores {load_cores} (wrk -t{load_threads} -c64). Figures are min / median / max over the rounds; "
      f"ratios are taken within a round.")
print()
labels = {"typical": "typical badge URL", "revalidate": "304 revalidation", "unique": "unique URLs",
          "png": "typical badge URL as PNG", "png-unique": "unique URLs as PNG",
          "logo": "typical URL, logo=github", "logo-unique": "unique URLs, logo=github"}
cpu_target = {"typical": 1.2, "revalidate": None, "unique": 1.5, "png": None, "png-unique": None}
rps_target = {"typical": 3, "revalidate": 3, "unique": 3, "png": 5, "png-unique": 5}
# The workloads measured against floor and peer.
workloads = ("typical", "revalidate", "unique", "png", "png-unique")
print("| workload | server | requests/s | CPU µs per request | cores busy | p50 / p99 (wrk, closed loop), medians |")
print("|---|---|---|---|---|---|")
for what in workloads + ("logo", "logo-unique"):
    for who, name in (("floor", "floor (C epoll loop)"), ("ours", "emblem serve"),
                      ("peer", ("Node cluster + badgen + sharp" if what.startswith("png") else "Node cluster + badgen")
                                        if not peer_note else peer_note)):
        rps = [get(r, what, who, "rps") for r in rounds]
        if all(v is None for v in rps) and what.startswith("logo"):
            continue  # the logo workloads are ours alone
        if all(v is None for v in rps):
            print(f"| {labels[what]} | {name} | — | — | — | — |")
            continue
        p50, p99 = med(get(r, what, who, "p50") for r in rounds), med(get(r, what, who, "p99") for r in rounds)
        busy = [get(r, what, who, "rps") * get(r, what, who, "cpu_us") / 1e6 for r in rounds
                if get(r, what, who, "rps") is not None]
        print(f"| {labels[what]} | {name} | {spread(rps, num)} | "
              f"{spread([get(r, what, who, 'cpu_us') for r in rounds], us)} | "
              f"{spread(busy, lambda v: f'{v:.2f}')} | {lat(p50)} / {lat(p99)} |")
print()
print("| measure | min / median / max | target | holds |")
print("|---|---|---|---|")
def holds(values, ok):
    m = med(values)
    return "—" if m is None else ("yes" if ok(m) else "NO")
for what in workloads:
    cpu = [ratio(r, what, "ours", "floor", "cpu_us") for r in rounds]
    target = cpu_target[what]
    print(f"| {labels[what]}: CPU per request, emblem serve ÷ floor | {spread(cpu, times)} | "
          f"{f'≤ {target}×' if target else ''} | {holds(cpu, lambda m: m <= target) if target else ''} |")
for what in workloads:
    rps = [ratio(r, what, "ours", "peer", "rps") for r in rounds]
    target = rps_target[what]
    print(f"| {labels[what]}: requests/s, emblem serve ÷ Node cluster | {spread(rps, times)} | ≥ {target}× | "
          f"{holds(rps, lambda m: m >= target)} |")
# What requests/s would be with the cores to itself: the inverse of CPU
# per request. Where the machine's other work takes the servers' cores,
# the requests/s ratio is the scheduler's as much as the servers'.
for what in workloads:
    per_cpu = [ratio(r, what, "peer", "ours", "cpu_us") for r in rounds]
    print(f"| {labels[what]}: requests per CPU-second, emblem serve ÷ Node cluster | {spread(per_cpu, times)} | | |")
for what, plain in (("logo", "typical"), ("logo-unique", "unique")):
    with_logo = [get(r, what, "ours", "rps") for r in rounds]
    without = [get(r, plain, "ours", "rps") for r in rounds]
    rps = [a / b if a is not None and b else None for a, b in zip(with_logo, without)]
    print(f"| {labels[what]}: requests/s ÷ {labels[plain]} without a logo, emblem serve | {spread(rps, times)} | "
          f"≥ 0.5× | {holds(rps, lambda m: m >= 0.5)} |")
opens = {}
for line in open(open_file):
    f = line.split()
    opens.setdefault(f[0], []).append({f[i]: float(f[i + 1]) for i in range(1, len(f) - 1, 2)})
for what in ("typical", "revalidate"):
    rows = opens.get(what, [])
    p99 = [o["p99"] for o in rows]
    rate = med(o["rate"] for o in rows) or 0
    print(f"| {labels[what]}: p99 at half our median peak ({rate:,.0f}/s, open loop) | {spread(p99, lat)} "
          f"(p50 {lat(med(o['p50'] for o in rows) or 0)}, p99.9 {lat(med(o['p999'] for o in rows) or 0)}) | "
          f"≤ 1 ms | {holds(p99, lambda m: m <= 1000)} |")
for what, name in (("endpoint", "endpoint badge from --endpoint-dir"),
                   ("endpoint-url", "endpoint badge from a kept fetch")):
    kept, plain = ([get(r, what, "ours", "rps") for r in rounds],
                   [get(r, "typical", "ours", "rps") for r in rounds])
    rps = [k / p if k is not None and p else None for k, p in zip(kept, plain)]
    print(f"| {name}: requests/s ÷ the typical badge's ({spread(kept, num)}/s) | {spread(rps, times)} | "
          f"≥ 0.8× | {holds(rps, lambda m: m >= 0.8)} |")
ours_mb = int(rss_ours) / 1024
peer_mb = f", Node cluster {int(rss_peer) / 1024:.1f} MB" if rss_peer else ""
print(f"| peak RSS after all the load | {ours_mb:.1f} MB (floor {int(rss_floor) / 1024:.1f} MB{peer_mb}) | "
      f"≤ 50 MB | {'yes' if ours_mb <= 50 else 'NO'} |")
bad = sum(v["bad"] for (r, what, who), v in runs.items() if who != "floor")
if bad:
    print(f"| answers other than 2xx/3xx (ours and peer) | {bad} | 0 | NO |")
PY
