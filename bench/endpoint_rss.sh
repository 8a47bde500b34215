#!/usr/bin/env bash
# Fills `emblem serve`'s endpoint cache with COUNT (default 10000) distinct
# documents fetched from a local document server, and prints the service's
# resident memory before and after, and its peak, with the endpoint
# counters of /metrics, so that the memory a full cache costs is measured,
# not estimated.
#
#   bench/endpoint_rss.sh [COUNT]
#
# The document server is tests/serve/endpoint_peer.py on loopback; each
# document is /json?body=DOC with a message of its own and cacheSeconds of
# an hour, asked for by 16 clients at once. Environment: EMBLEM (default
# build/release/emblem/emblem, built when missing). Nothing is written into
# the repository but the build.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-10000}
work=$(mktemp -d "${TMPDIR:-/tmp}/emblem-endpoint-rss.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

emblem=${EMBLEM:-build/release/emblem/emblem}
if [ ! -x "$emblem" ] || [ -z "${EMBLEM:-}" ]; then
  [ -f build/release/build.ninja ] || cmake --preset release >/dev/null
  cmake --build --preset release --target emblem >&2
fi

python3 tests/serve/endpoint_peer.py >"$work/peer.port" 2>/dev/null &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/peer.port" ] && break; sleep 0.05; done
peer_port=$(head -n1 "$work/peer.port")
"$emblem" serve --listen 127.0.0.1:0 --threads 2 --access-log off --endpoint-allow "127.0.0.1:$peer_port" \
  >"$work/serve.log" 2>&1 &
serve_pid=$!
pids+=("$serve_pid")
for _ in $(seq 100); do grep -q 'listening on' "$work/serve.log" && break; sleep 0.05; done
port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$work/serve.log" | head -n1)

python3 - "$port" "$peer_port" "$count" "$serve_pid" <<'PY'
import concurrent.futures, http.client, json, re, sys, urllib.parse
port, peer_port, count, pid = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]

def status(field):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])

def target(i):
    doc = json.dumps({"schemaVersion": 1, "label": "coverage", "message": f"{i % 100}.{i}%",
                      "color": "green", "cacheSeconds": 3600})
    url = f"http://127.0.0.1:{peer_port}/json?body={urllib.parse.quote(doc)}"
    return "/endpoint?url=" + urllib.parse.quote(url, safe="")

def fill(part):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    bad = 0
    for i in part:
        c.request("GET", target(i))
        r = c.getresponse()
        r.read()
        bad += r.status != 200
    return bad

before = status("VmRSS")
parts = [range(k, count, 16) for k in range(16)]
with concurrent.futures.ThreadPoolExecutor(16) as pool:
    bad = sum(pool.map(fill, parts))
after, peak = status("VmRSS"), status("VmHWM")
c = http.client.HTTPConnection("127.0.0.1", port)
c.request("GET", "/metrics")
metrics = c.getresponse().read().decode()
counters = {m.group(1): int(m.group(2)) for m in re.finditer(r"^(emblem_endpoint_\w+) (\d+)$", metrics, re.M)}
# Asked again, every document must come from the cache: no new fetch.
with concurrent.futures.ThreadPoolExecutor(16) as pool:
    bad += sum(pool.map(fill, parts))
c.request("GET", "/metrics")
again = c.getresponse().read().decode()
refetched = int(re.search(r"^emblem_endpoint_fetches_total (\d+)$", again, re.M).group(1)) - counters[
    "emblem_endpoint_fetches_total"]
print(f"{count} distinct documents: RSS {before / 1024:.1f} MB before, {after / 1024:.1f} MB after, "
      f"peak {peak / 1024:.1f} MB (target < 50 MB: {'yes' if peak < 50 * 1024 else 'NO'}); "
      f"fetches {counters.get('emblem_endpoint_fetches_total')}, failures "
      f"{counters.get('emblem_endpoint_failures_total')}, answers other than 200: {bad}; "
      f"fetches when asked again: {refetched}")
PY
