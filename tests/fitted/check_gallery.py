#!/usr/bin/env python3
"""Draws everyday badges in the fitted layout and checks them as a reader
would see them.

Each badge is written by fitted_probe (red label text on black, green value
text on blue), checked with xmllint, and drawn with rsvg-convert on a canvas
wider than the badge, over black. From the pixels: no label glyph pixel
lies right of the value part's left edge, no value glyph pixel left of it
or beyond the badge's right edge, and each non-empty text leaves pixels.
The six badges the peers also draw must be within 6 % of their widths.

usage: check_gallery.py FITTED_PROBE ICON_PNG [OUT_DIR]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs"))
from check_rendering import read_png  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
ZOOM = 4
MARGIN = 40  # units of canvas right of the badge
INK = 96     # a channel above this (of 255) is a glyph pixel

# (name, label, value, options, peer width or None)
BADGES = [
    ("build", "build", "passing", [], 88),
    ("license", "license", "MIT", [], 78),
    ("version", "version", "v1.2.3", [], 96),
    ("coverage", "coverage", "93%", [], 96),
    ("downloads", "downloads", "1.2k/month", [], 144),
    ("long_both", "continuous integration", "passing on all platforms", [], 276),
    ("empty_label", "", "passing", [], None),
    ("empty_value", "build", "", [], None),
    ("empty_both", "", "", [], None),
    ("icon", "icon", "ok", ["icon=ICON"], None),
    ("icon_square", "docs", "latest", ["icon=ICON", "style=flat square"], None),
    ("utf8", "café", "naïve résumé ✓", [], None),
    ("greek_cyrillic", "Ελληνικά", "Русский", [], None),
    ("cjk", "状态", "通过测试", [], None),
    ("rtl", "שלום", "עברית", [], None),
    ("arabic", "الحالة", "ناجح", [], None),
    ("long_texts", "a rather long label for a badge", "and a value that is longer still than it", [], None),
    ("capitals", "AVATAR", "WAVE Type", [], None),
    ("white_space", "  spaced\tout ", " 1  2\n3 ", [], None),
    ("chosen_width", "build", "passing", ["width=160"], None),
    ("size9", "build", "passing", ["font_size=9"], None),
    ("size10", "build", "passing", ["font_size=10"], None),
    ("size12", "build", "passing", ["font_size=12"], None),
    ("size13", "coverage", "93%", ["font_size=13"], None),
    ("size14", "version", "v1.2.3", ["font_size=14"], None),
    ("size16", "downloads", "1.2k/month", ["font_size=16"], None),
]


def check(probe, icon, out_dir, badge):
    name, label, value, options, peer = badge
    svg = os.path.join(out_dir, name + ".svg")
    args = [probe, svg, label, value] + [o.replace("ICON", icon) for o in options]
    subprocess.run(args, check=True)
    lint = subprocess.run(["xmllint", "--noout", svg], capture_output=True, text=True)
    if lint.returncode != 0:
        return [f"xmllint rejects it: {lint.stderr.strip()}"]
    text = open(svg, encoding="utf-8").read()
    root = ElementTree.fromstring(text)
    width = int(root.get("width"))
    value_x = int(root.findall(f"{SVG}g/{SVG}rect")[1].get("x"))  # the value box
    texts = [int(t.get("x")) for t in root.iter(f"{SVG}text")]
    problems = []
    if peer is not None and abs(width - peer) > 0.06 * peer:
        problems.append(f"width {width}, the peers draw {peer}")
    if texts[0] < 0 or texts[1] < value_x:
        problems.append(f"a text starts left of its part: {texts}, value part at {value_x}")

    # The same document on a wider canvas, so that a text running past the
    # badge's right edge shows.
    wide = os.path.join(out_dir, name + ".wide.svg")
    open(wide, "w", encoding="utf-8").write(re.sub(r'^<svg width="\d+"', f'<svg width="{width + MARGIN}"', text)
                                             if text.startswith("<svg width=") else
                                             text.replace(f' width="{width}"', f' width="{width + MARGIN}"', 1))
    png = os.path.join(out_dir, name + ".png")
    subprocess.run(["rsvg-convert", "-z", str(ZOOM), "-b", "black", "-o", png, wide], check=True)
    rows = read_png(png)
    edge, right = value_x * ZOOM, width * ZOOM
    # The icon's own pixels are neither text.
    image = root.find(f"{SVG}image")
    icon_end = (int(image.get("x")) + int(image.get("width"))) * ZOOM if image is not None else 0
    label_px = [x for row in rows for x, p in enumerate(row) if x >= icon_end and p[0] > INK and p[1] <= INK]
    value_px = [x for row in rows for x, p in enumerate(row) if x >= icon_end and p[1] > INK and p[0] <= INK]
    if label and not label_px:
        problems.append("no label pixels drawn")
    if value and not value_px:
        problems.append("no value pixels drawn")
    if label_px and max(label_px) >= edge:
        problems.append(f"label pixels reach x {max(label_px) / ZOOM:.2f}, the value part starts at {value_x}")
    if value_px and min(value_px) < edge:
        problems.append(f"value pixels start at x {min(value_px) / ZOOM:.2f}, left of the value part at {value_x}")
    if value_px and max(value_px) >= right:
        problems.append(f"value pixels reach x {max(value_px) / ZOOM:.2f}, past the badge's right edge {width}")
    spans = [f"label {min(label_px) / ZOOM:.1f}-{max(label_px) / ZOOM:.1f}" if label_px else "no label",
             f"value {min(value_px) / ZOOM:.1f}-{max(value_px) / ZOOM:.1f}" if value_px else "no value"]
    print(f"{'ok ' if not problems else 'BAD'} {name:15} width {width:4}"
          f"{'' if peer is None else f' (peers {peer})':13} value part at {value_x:4}; {', '.join(spans)}")
    return problems


def main():
    probe, icon = sys.argv[1], sys.argv[2]
    for tool in ("xmllint", "rsvg-convert"):
        if shutil.which(tool) is None:
            print(f"{tool} is not installed: the gallery is not drawn")
            return 77
    out_dir = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="emblemwright-gallery-")
    os.makedirs(out_dir, exist_ok=True)
    failed = 0
    for badge in BADGES:
        problems = check(probe, icon, out_dir, badge)
        for problem in problems:
            print(f"    {badge[0]}: {problem}")
        failed += bool(problems)
    print(f"{len(BADGES) - failed} passed, {failed} failed")
    if len(sys.argv) <= 3:
        shutil.rmtree(out_dir)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
