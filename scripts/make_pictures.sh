#!/usr/bin/env bash
# Draws the README's pictures with the programs of the release build: the
# project's logo (docs/logo.png, a 14-pixel check mark written by the
# Python standard library), one emblem badge per style in the fitted layout,
# one with the logo, and badge_cli's two badges. Re-run it when a layout
# changes; the pictures are committed.
#   scripts/make_pictures.sh      (EMBLEMWRIGHT_BUILD picks another build folder)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${EMBLEMWRIGHT_BUILD:-build/release}
[ -f "$build/build.ninja" ] || cmake --preset release >/dev/null
cmake --build "$build" --target emblem badge_cli >/dev/null
emblem=$build/emblem/emblem
badge_cli=$build/samples/badge_cli

python3 - docs/logo.png <<'PY'
import struct, sys, zlib

SIDE = 14
# A check mark, one row per line; '#' is white, anything else clear.
ART = """
..............
..............
...........##.
..........###.
.........###..
........###...
.##....###....
.###..###.....
..######......
...####.......
....##........
..............
..............
..............
""".split()
assert len(ART) == SIDE and all(len(row) == SIDE for row in ART)

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

raw = b"".join(b"\0" + b"".join(b"\xff\xff\xff\xff" if c == "#" else b"\0\0\0\0" for c in row) for row in ART)
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
with open(sys.argv[1], "wb") as f:
    f.write(png)
PY

"$emblem" build passing --color brightgreen -o docs/emblem-flat.svg
"$emblem" coverage 93% --style flat-square --color green -o docs/emblem-flat-square.svg
"$emblem" release v1.4.0 --style plastic --color orange -o docs/emblem-plastic.svg
"$emblem" checked "by emblem" --icon docs/logo.png --color informational -o docs/emblem-icon.svg

"$badge_cli" --label=build --value=passing --label_color=#555 --value_color=#4c1 \
  --label_text_color=#fff --value_text_color=#fff --width=110 --filename=docs/badge.svg
"$badge_cli" --label=license --value=MIT "--style=flat square" --label_color=#333 \
  --value_color=#007ec6 --label_text_color=#fff --value_text_color=#fff --width=110 \
  --filename=docs/license.svg
echo "pictures written to docs/"
