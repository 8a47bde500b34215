#!/usr/bin/env python3
"""Draws spaced-out texts with rsvg-convert and headless Chromium and
checks what measureText says about letter spacing against the pixels.

Each text is drawn twice in one document, once with text-anchor="start"
at S and once with text-anchor="end" at E; the first glyph's left edge
moves by E - S - advance between the two, which gives the advance the
renderer lays the text out with. measureText's spacing follows every
drawn character, the last one included. The pixels must show that
Chromium lays out text + spacing after each drawn character (none for
Arabic, which it does not space), that rsvg-convert leaves out the last
spacing, and that no renderer lays out a text, or draws its glyphs, wider
than the width measureText gives.

usage: check_letter_spacing.py MEASURE_PROBE [OUT_DIR]
exits 77 (skipped) when rsvg-convert, Chromium or the fonts are missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs"))
from check_rendering import read_png  # noqa: E402

FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"]
CHROMIUM = "/usr/bin/chromium"
EM = 2048
SIZE = 55          # px: five times a badge's 11, so that a pixel is a fifth of a badge unit
PER_MILLE = 100    # a tenth of an em, as for-the-badge spaces its texts
ROW = 80           # px per drawn line
START, END = 20, 1180
WIDTH = 1200
TOLERANCE = 1.5    # px; one spacing is 5.5
TEXTS = ["BUILD", "PASSING", "COVERAGE 93%", "AV TYPE", "\u00c9T\u00c9 \u00c6\u00d8\u00c5",
         "e\u0301e\u0301o\u0308", "\u03a3\u039f\u03a6\u0399\u0391", "\u041f\u0420\u0418\u0412\u0415\u0422",
         "\u0633\u0644\u0627\u0645"]
ARABIC = "\u0633\u0644\u0627\u0645"


def document(rows):
    lines = []
    for i, (text, bold) in enumerate(rows):
        weight = ' font-weight="bold"' if bold else ""
        for j, (x, anchor) in enumerate(((START, "start"), (END, "end"))):
            y = (2 * i + j) * ROW + 60
            lines.append(f'<text x="{x}" y="{y}" text-anchor="{anchor}"{weight}>{escape(text)}</text>')
    height = 2 * len(rows) * ROW
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{height}">'
            f'<rect width="{WIDTH}" height="{height}" fill="#fff"/>'
            f'<g font-family="DejaVu Sans" font-size="{SIZE}" letter-spacing="{SIZE * PER_MILLE / 1000}" '
            f'fill="#000">{"".join(lines)}</g></svg>'), height


def ink_edges(rows, count):
    """The leftmost and rightmost dark column of each line, in px."""
    edges = []
    for line in range(count):
        columns = sorted({x for row in rows[line * ROW:(line + 1) * ROW] for x, p in enumerate(row) if min(p) < 128})
        edges.append((columns[0], columns[-1] + 1) if columns else None)
    return edges


def chromium(svg, png, height, work):
    profile = os.path.join(work, "profile")
    args = [CHROMIUM, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            f"--user-data-dir={profile}", "--hide-scrollbars", f"--window-size={WIDTH},{height}",
            f"--screenshot={png}", "file://" + svg]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    subprocess.run(args, capture_output=True, timeout=120, check=True)


def main():
    probe = sys.argv[1]
    for tool in ("rsvg-convert", CHROMIUM):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: letter spacing is not drawn")
            return 77
    if not all(os.path.exists(font) for font in FONTS):
        print("the DejaVu Sans fonts are missing (fonts-dejavu-core): letter spacing is not drawn")
        return 77
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="emblemwright-spacing-")
    os.makedirs(work, exist_ok=True)
    rows = [(text, bold) for bold in (False, True) for text in TEXTS]
    measured = []
    for bold in (False, True):
        out = subprocess.run([probe, "--spaced", str(SIZE), str(PER_MILLE)] + (["--bold"] if bold else []),
                             input="".join(t + "\n" for t in TEXTS), capture_output=True, text=True,
                             check=True, encoding="utf-8").stdout.split("\n")
        measured += [tuple(int(n) for n in line.split()) for line in out if line]
    text, height = document(rows)
    svg = os.path.join(work, "spacing.svg")
    open(svg, "w", encoding="utf-8").write(text)
    pictures = {"rsvg-convert": os.path.join(work, "rsvg.png"), "chromium": os.path.join(work, "chromium.png")}
    subprocess.run(["rsvg-convert", "-o", pictures["rsvg-convert"], svg], check=True)
    chromium(svg, pictures["chromium"], height, work)

    failed = 0
    spacing = SIZE * PER_MILLE / 1000
    for renderer, png in pictures.items():
        edges = ink_edges(read_png(png), 2 * len(rows))
        for i, ((text, bold), (advance, drawn, width)) in enumerate(zip(rows, measured)):
            start, end = edges[2 * i], edges[2 * i + 1]
            laid_out = END - START - (end[0] - start[0])  # the advance the renderer used
            plain = advance * SIZE / EM
            if renderer == "chromium":
                gaps = 0 if text == ARABIC else drawn
            else:
                gaps = drawn - 1
            expected = plain + gaps * spacing
            problems = []
            if abs(laid_out - expected) > TOLERANCE:
                problems.append(f"laid out {laid_out} px, expected {expected:.1f} ({gaps} spacings)")
            if start[1] - START > width + TOLERANCE:
                problems.append(f"glyphs reach {start[1] - START} px, past the measured width {width}")
            if laid_out > width + TOLERANCE:
                problems.append(f"laid out wider than the measured width {width}")
            failed += bool(problems)
            face = "bold" if bold else "regular"
            print(f"{'BAD' if problems else 'ok '} {renderer:12} {face:7} {text!r:24} advance {laid_out:4} px"
                  f" (text {plain:6.1f} + {gaps} x {spacing}), glyphs {start[1] - START:4} px,"
                  f" measured {width:4} px {'; '.join(problems)}")
    if len(sys.argv) <= 2:
        shutil.rmtree(work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
