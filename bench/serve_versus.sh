#!/usr/bin/env bash
# Sets two builds of `emblem serve` side by side: a change's speed against
# the commit before it. Rounds interleave the two, each server pinned to
# the same SERVER_CORES with as many threads, wrk on LOAD_CORES; per round
# and workload (the typical badge, its 304) the requests/s of each and
# their ratio, then min / median / max of the ratios.
#
#   bench/serve_versus.sh BEFORE_EMBLEM AFTER_EMBLEM
#
# Environment: ROUNDS (default 8), SERVE_SECONDS (default 3), SERVER_CORES
# (default 2,3), LOAD_CORES (default 4-7).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BEFORE_EMBLEM AFTER_EMBLEM" >&2; exit 2; }
before=$1 after=$2 rounds=${ROUNDS:-8} seconds=${SERVE_SECONDS:-3}
server_cores=${SERVER_CORES:-2,3} load_cores=${LOAD_CORES:-4-7}
threads=$(taskset -c "$server_cores" nproc)
url=/badge/build-passing-brightgreen
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# requests/s of one server on one workload (200 or 304)
measure() {
  local program=$1 workload=$2 pid etag
  taskset -c "$server_cores" "$program" serve --listen "127.0.0.1:$port" --threads "$threads" \
    --access-log off >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/healthz" && break; sleep 0.05; done
  local header=()
  if [ "$workload" = 304 ]; then
    etag=$(curl -sI "http://127.0.0.1:$port$url" | tr -d '\r' | awk -F': ' 'tolower($1) == "etag" { print $2 }')
    header=(-H "If-None-Match: $etag")
  fi
  taskset -c "$load_cores" wrk -t"$(taskset -c "$load_cores" nproc)" -c64 -d"${seconds}s" "${header[@]}" \
    "http://127.0.0.1:$port$url" | awk '/Requests\/sec/ { print $2 }'
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  for workload in 200 304; do
    a=$(measure "$before" "$workload") b=$(measure "$after" "$workload")
    echo "round $round $workload before $a after $b"
    echo "$workload $a $b" >>"$results"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$results" <<'PY'
import statistics, sys
ratios = {}
for line in open(sys.argv[1]):
    workload, a, b = line.split()
    ratios.setdefault(workload, []).append(float(b) / float(a))
for workload, r in ratios.items():
    name = "typical badge" if workload == "200" else "304 revalidation"
    print(f"{name}: after / before requests/s {min(r):.3f} / {statistics.median(r):.3f} / {max(r):.3f}")
PY
