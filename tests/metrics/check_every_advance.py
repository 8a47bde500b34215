#!/usr/bin/env python3
"""Every code point the font maps, and each one just outside a mapped
stretch, must measure what the font's hmtx table says (or the documented
fallback when unmapped), read by fontTools from the font itself.

usage: check_every_advance.py MEASURE_PROBE [--bold]
--bold checks the bold face against DejaVuSans-Bold.ttf.
exits 77 (skipped) when fontTools or the font is missing.
"""
import os
import subprocess
import sys
import unicodedata

FONTS = {False: "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         True: "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}
EM = 2048


def expected_unmapped(cp, fallback):
    ch = chr(cp)
    if unicodedata.category(ch) in ("Cf", "Mn") and cp not in (0x200C,):
        return None  # invisible: the test does not pin which ones
    if unicodedata.east_asian_width(ch) in "WF":
        return None  # one em in the listed blocks only
    return fallback


def main():
    bold = "--bold" in sys.argv[2:]
    font_path = FONTS[bold]
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        print("python3-fonttools is not installed: the advances are not checked")
        return 77
    if not os.path.exists(font_path):
        print(f"{font_path} is missing (fonts-dejavu-core): the advances are not checked")
        return 77
    font = TTFont(font_path)
    cmap, hmtx = font.getBestCmap(), font["hmtx"]
    expected = {cp: hmtx[glyph][0] for cp, glyph in cmap.items()}
    fallback = expected[0xFFFD]  # what the face lacks is drawn as U+FFFD
    for cp in list(cmap):
        for near in (cp - 1, cp + 1):
            if 0 <= near <= 0x10FFFF and near not in cmap and not 0xD800 <= near <= 0xDFFF:
                value = expected_unmapped(near, fallback)
                if value is not None:
                    expected[near] = value
    points = sorted(expected) + [0x10FFFF, 0x110000, 0xFFFFFFFF]
    expected.update({0x10FFFF: fallback, 0x110000: fallback, 0xFFFFFFFF: fallback})
    ours = subprocess.run([sys.argv[1], "--advances"] + (["--bold"] if bold else []),
                          input="\n".join(map(str, points)) + "\n", capture_output=True, text=True,
                          check=True).stdout.split()
    wrong = [(cp, int(got), expected[cp]) for cp, got in zip(points, ours) if int(got) != expected[cp]]
    for cp, got, want in wrong[:20]:
        print(f"U+{cp:04X}: ours {got}, the font {want}")
    print(f"{len(points) - len(wrong)} passed, {len(wrong)} failed")
    return 1 if wrong or len(ours) != len(points) else 0


if __name__ == "__main__":
    sys.exit(main())
