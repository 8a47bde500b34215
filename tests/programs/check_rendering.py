#!/usr/bin/env python3
"""Shows that the programs' files are real images, not just the right bytes.

Each badge is checked with xmllint (well-formed XML) and drawn with
rsvg-convert; the pixel in the middle of the label part and of the value
part, above the text, must have the badge's colours.

usage: check_rendering.py PROGRAM_DIR ICON_PNG
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG (what rsvg-convert
    writes) into rows of RGB pixels."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height, bpp = 8, b"", 0, 0, 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, kind_of_colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and kind_of_colour in (2, 6) and interlace == 0, f"unexpected PNG format {path}"
            bpp = 4 if kind_of_colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows = zlib.decompress(idat), width * bpp, []
    prev = bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, bpp)])
        prev = line
    return rows


def colour(text):
    names = {"fuchsia": (255, 0, 255), "black": (0, 0, 0)}
    if text in names:
        return names[text]
    h = text.lstrip("#")
    if len(h) == 3:
        h = "".join(ch * 2 for ch in h)
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def close(pixel, expected, tolerance=24):
    # The plastic gradient lays a light grey over the colours at 10 %.
    return all(abs(p - e) <= tolerance for p, e in zip(pixel, expected))


# (program, parameters, output file, (x, y, colour) probes)
CASES = [
    ("badge_cli", ["--label=build", "--value=passing", "--label_color=#555", "--value_color=#4c1",
                   "--filename=build.svg"], "build.svg", [(20, 2, "#555"), (90, 2, "#4c1")]),
    ("badge_cli", ["--label=tests", "--value=failing", "--style=flat square", "--label_color=#333",
                   "--value_color=#e05d44", "--filename=flat.svg"], "flat.svg",
     [(15, 2, "#333"), (90, 2, "#e05d44")]),
    ("badge_cli", ["--label=icon", "--value=ok", "--image_path=ICON", "--label_color=#0000ff",
                   "--value_color=#ffff00", "--filename=icon.svg"], "icon.svg",
     [(10, 10, "#4cc122"), (2, 10, "#0000ff"), (90, 2, "#ffff00")]),
    ("sample_shadow", [], "sample_shadow.svg", [(40, 2, "#77dd77"), (90, 2, "#212121")]),
    ("sample_custom_font", [], "sample_custom_font.svg", [(100, 2, "#282A36"), (185, 2, "fuchsia")]),
    ("sample_font_size", [], "sample_font_size.svg", [(100, 2, "#282A36"), (220, 2, "fuchsia")]),
    ("sample_hello", [], "sample_hello.svg", [(40, 2, "#282A36"), (85, 2, "fuchsia")]),
]


def main():
    program_dir, icon = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        sample_icon = os.path.join(work, "C:", "Users", "Admin", "Desktop", "lumen.png")
        os.makedirs(os.path.dirname(sample_icon))
        shutil.copy(icon, sample_icon)
        for program, params, output, probes in CASES:
            params = [p.replace("ICON", icon) for p in params]
            subprocess.run([os.path.join(program_dir, program)] + params, cwd=work, check=True)
            svg = os.path.join(work, output)
            subprocess.run(["xmllint", "--noout", svg], check=True)
            png = svg + ".png"
            subprocess.run(["rsvg-convert", "-o", png, svg], check=True)
            rows = read_png(png)
            for x, y, expected in probes:
                pixel = rows[y][x]
                if not close(pixel, colour(expected)):
                    failures += 1
                    print(f"{output}: pixel ({x},{y}) is {pixel}, expected {expected}")
    passed = sum(len(c[3]) for c in CASES) - failures
    print(f"{passed} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
