#!/usr/bin/env bash
# Compares the widths of emblem's fitted badges with the peers' for a
# gallery of everyday badges, and prints a Markdown table: for-the-badge and
# social against badge-maker 6.0.0's, flat against badge-maker's and against
# badgen 3.3.2's, each as our width over theirs, with the count that comes
# within 6 % and the smallest, median and largest ratio.
#
#   bench/fitted_widths.sh
#
# The peers are installed with npm into a temporary folder, unless
# PEERS_DIR names a folder whose node_modules has them already. Our widths
# are those of the documents emblem writes (default colours and font).
# Environment: EMBLEMWRIGHT_BENCH_BUILD (default build/release) names the
# build folder with emblem, configured with the release preset when it has
# no build yet.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${EMBLEMWRIGHT_BENCH_BUILD:-build/release}
[ -f "$build/build.ninja" ] || cmake --preset release -B "$build" >/dev/null
cmake --build "$build" --target emblem >/dev/null
emblem="$build/emblem/emblem"

work=$(mktemp -d "${TMPDIR:-/tmp}/emblemwright-widths.XXXXXX")
trap 'rm -rf "$work"' EXIT
peers=${PEERS_DIR:-}
if [ -z "$peers" ]; then
  command -v npm >/dev/null && command -v node >/dev/null || { echo "fitted_widths.sh: npm and node are needed" >&2; exit 1; }
  peers="$work/peers"
  mkdir -p "$peers"
  npm install --prefix "$peers" --no-audit --no-fund --no-save --loglevel=error \
    badgen@3.3.2 badge-maker@6.0.0 >"$work/npm.log" 2>&1 ||
    { tail -3 "$work/npm.log" >&2; echo "fitted_widths.sh: npm install failed" >&2; exit 1; }
fi

python3 - "$emblem" "$peers" "$work" <<'PY'
import json, re, statistics, subprocess, sys

emblem, peers, work = sys.argv[1:4]
# Badges people put in READMEs: builds, versions, licences, counts, chats.
gallery = [
    ("build", "passing"), ("license", "MIT"), ("version", "v1.2.3"), ("coverage", "93%"),
    ("downloads", "1.2k/month"), ("code style", "black"), ("docs", "latest"), ("python", "3.8 | 3.9 | 3.10"),
    ("chat", "on discord"), ("PRs", "welcome"), ("tests", "1289 passed"), ("platform", "linux | macos | windows"),
    ("release", "v1.4.0"), ("issues", "12 open"), ("stars", "1.2k"),
    ("continuous integration", "passing on all platforms"), ("made with", "love"), ("maintained", "yes"),
    ("npm", "v10.2.0"), ("pypi", "v0.4.2"), ("status", "stable"), ("github", "follow"),
    ("license", "Apache 2.0"), ("dependencies", "up to date"),
]
theirs = json.loads(subprocess.run(["node", "bench/fitted_widths.mjs", peers], input=json.dumps(gallery),
                                   check=True, capture_output=True, text=True).stdout)

def ours(label, value, style):
    svg = subprocess.run([emblem, "--label", label, "--value", value, "--style", style],
                         check=True, capture_output=True, text=True).stdout
    return float(re.search(r'<svg[^>]* width="([\d.]+)"', svg).group(1))

columns = [("for-the-badge", "forTheBadge", "badge-maker"), ("social", "social", "badge-maker"),
           ("flat", "flat", "badge-maker"), ("flat", "badgen", "badgen")]
ratios = {c: [] for c in columns}
print("| badge | " + " | ".join(f"{s} ÷ {peer}" for s, _, peer in columns) + " |")
print("|---|" + "---|" * len(columns))
for (label, value), peer in zip(gallery, theirs):
    cells = []
    for column in columns:
        style, key, _ = column
        width = ours(label, value, style)
        ratio = width / peer[key]
        ratios[column].append(ratio)
        cells.append(f"{width:g} / {peer[key]:g} = {ratio:.3f}")
    name = f"{label} / {value}".replace("|", "\\|")
    print(f"| {name} | " + " | ".join(cells) + " |")
print()
print("| style ÷ peer | within ±6 % | min / median / max |")
print("|---|---|---|")
for column in columns:
    values = ratios[column]
    within = sum(abs(r - 1) <= 0.06 for r in values)
    print(f"| {column[0]} ÷ {column[2]} | {within} of {len(values)} | "
          f"{min(values):.3f} / {statistics.median(values):.3f} / {max(values):.3f} |")
PY
