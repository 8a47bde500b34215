#!/usr/bin/env python3
"""Shows that emblem's badges are real images whose colours land where they
belong: palette names, hex without '#' and CSS names must all be drawn, in
every style, from the command line and from a batch.

Each badge is checked with xmllint (well-formed XML) and drawn with
rsvg-convert; a pixel of the label part near its left end and one of the
value part near its right end, both above the text, must have the asked-for
colours. The probes are placed from the drawn width, so they hold for any
layout that keeps the label left and the value right.

usage: check_rendering.py EMBLEM
"""
import json
import os
import subprocess
import sys
import tempfile

# Importing must leave no bytecode cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs"))
from check_rendering import close, colour, read_png  # noqa: E402  (the shared PNG reader)

CSS = {"rebeccapurple": "#663399"}

# (parameters, label colour, value colour)
CASES = [
    (["build", "passing", "--color", "brightgreen"], "#555", "#4c1"),
    (["coverage", "93%", "--color", "97ca00", "--label-color", "333"], "#333", "#97ca00"),
    (["tests", "failing", "--style", "flat-square", "--color", "critical"], "#555", "#e05d44"),
    (["docs", "ok", "--style", "plastic", "--color", "informational", "--label-color", "lightgrey"],
     "#9f9f9f", "#007ec6"),
    (["css", "name", "--color", "rebeccapurple", "--label-color", "#000"], "#000", "#663399"),
    (["shadow", "both", "--shadow", "--color", "orange"], "#555", "#fe7d37"),
    (["exact", "r2", "--layout", "r2", "--color", "yellow", "--label-color", "gray"], "#555", "#dfb317"),
]

BATCH = [
    ({"label": "batch", "value": "line", "color": "success", "label_color": "inactive"}, "#9f9f9f", "#4c1"),
    ({"label": "batch", "value": "square", "style": "flat-square", "color": "important"}, "#555", "#fe7d37"),
]


def check(svg, label, value):
    subprocess.run(["xmllint", "--noout", svg], check=True)
    png = svg + ".png"
    subprocess.run(["rsvg-convert", "-o", png, svg], check=True)
    rows = read_png(png)
    width = len(rows[0])
    failures = []
    for x, expected in ((3, label), (width - 4, value)):
        pixel = rows[2][x]
        if not close(pixel, colour(CSS.get(expected, expected))):
            failures.append(f"{os.path.basename(svg)}: pixel ({x},2) is {pixel}, expected {expected}")
    return failures


def main():
    emblem = os.path.abspath(sys.argv[1])
    failures, probes = [], 0
    with tempfile.TemporaryDirectory() as work:
        for i, (params, label, value) in enumerate(CASES):
            svg = os.path.join(work, f"cli{i}.svg")
            subprocess.run([emblem] + params + ["-o", svg], check=True)
            failures += check(svg, label, value)
            probes += 2
        lines = []
        for i, (fields, _, _) in enumerate(BATCH):
            lines.append(json.dumps(dict(fields, output=f"batch{i}.svg")))
        with open(os.path.join(work, "badges.jsonl"), "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run([emblem, "--batch", "badges.jsonl"], cwd=work, check=True, stderr=subprocess.DEVNULL)
        for i, (_, label, value) in enumerate(BATCH):
            failures += check(os.path.join(work, f"batch{i}.svg"), label, value)
            probes += 2
    for failure in failures:
        print(failure)
    print(f"{probes - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
