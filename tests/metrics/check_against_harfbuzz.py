#!/usr/bin/env python3
"""Compares measureText with HarfBuzz, the shaper that Pango (and so
rsvg-convert), Chromium and Firefox lay text out with, shaping the same
strings in the font file itself: every width must agree within 1 %.

hb-shape gives each glyph's advance in font units with the font's GPOS
kerning applied (FreeType's own kerning call reads the legacy kern table
differently and is not what renderers use). For a character DejaVu Sans
lacks, a renderer falls back to another font; the reference then takes
one em for East Asian wide characters, which is what CJK fonts draw them
as.

usage: check_against_harfbuzz.py MEASURE_PROBE [--bold]
--bold compares the bold face with DejaVuSans-Bold.ttf.
exits 77 (skipped) when hb-shape (libharfbuzz-bin) or the font is missing.
"""
import json
import os
import shutil
import subprocess
import sys
import unicodedata

FONTS = {False: "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         True: "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}
EM = 2048
STRINGS = [
    # ASCII, with and without kerning pairs
    "build", "passing", "license", "MIT", "version", "v1.2.3", "coverage", "93%",
    "downloads", "1.2k/month", "continuous integration", "passing on all platforms",
    "AVATAR", "Type", "LaTeX", "You", "P.S. WAVE", "Travis CI", "0123456789", "!\"#$%&'()*+,-./:;<=>?@[]^_`{|}~",
    # Latin-1 and Latin Extended
    "café crème", "Größe", "ÆØÅ æøå", "naïve façade", "Łódź", "Ærøskøbing",
    # Greek and Cyrillic
    "Ελληνικά", "αβγδεζηθ", "Русский текст", "Привет, мир", "Ўзбек", "Ѣѣ Ѳѳ",
    # Hebrew; Arabic, whose letters take joined forms, and lam-alef
    "עברית", "שלום", "العربية", "سلام عليكم", "مرحبا بالعالم", "فارسی", "لا إله", "ـبـ", "كِتَاب",
    # CJK: one em each where the font has no glyph
    "中文", "日本語のテキスト", "한국어", "ＡＢＣ",
    # emoji and symbols the font has, and mixed
    "☺☻♥", "✓ ok", "★★★☆☆", "→ ← ↑ ↓", "ok 😀",
    # combining marks: no advance of their own
    "e\u0301 a\u0308 o\u0302", "n\u0303 c\u0327",
]


def reference(font, text):
    """The advance HarfBuzz gives `text`, in font units."""
    shaped = subprocess.run(["hb-shape", f"--font-size={EM}", "--no-glyph-names", "--output-format=json",
                             font, text], capture_output=True, text=True, check=True).stdout
    units = 0
    for glyph in json.loads(shaped):
        if glyph["g"] == 0:
            ch = text[glyph["cl"]]
            assert unicodedata.east_asian_width(ch) in "WF", f"{ch!r} missing and not wide"
            units += EM
        else:
            units += glyph["ax"]
    return units


def main():
    bold = "--bold" in sys.argv[2:]
    font = FONTS[bold]
    if shutil.which("hb-shape") is None:
        print("hb-shape is not installed (libharfbuzz-bin): the HarfBuzz comparison is skipped")
        return 77
    if not os.path.exists(font):
        print(f"{font} is missing (fonts-dejavu-core): the HarfBuzz comparison is skipped")
        return 77
    ours = subprocess.run([sys.argv[1]] + (["--bold"] if bold else []), input="\n".join(STRINGS) + "\n",
                          capture_output=True, text=True, check=True).stdout.split()
    if len(ours) != len(STRINGS):
        print("the probe printed the wrong number of lines")
        return 1
    failed = 0
    for text, units in zip(STRINGS, ours):
        expected = reference(font, text)
        error = abs(int(units) - expected) / expected
        verdict = "ok" if error <= 0.01 else "OFF"
        failed += verdict != "ok"
        print(f"{verdict:3} {text!r:40} harfbuzz {expected:7}  ours {units:>7}  {100 * error:5.2f} %")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
