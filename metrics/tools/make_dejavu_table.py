#!/usr/bin/env python3
"""Writes the advance and kerning table of one DejaVu Sans face that
measureText reads.

usage: make_dejavu_table.py [FONT.ttf] > metrics/src/dejavu_sans_table.cpp
       make_dejavu_table.py .../DejaVuSans-Bold.ttf > metrics/src/dejavu_sans_bold_table.cpp

Reads the font with fontTools (Debian: fonts-dejavu-core, python3-fonttools)
and prints a C++ source defining the face's tables, named after the font
file (DejaVuSans-Bold.ttf: kDejaVuSansBold): for every code point the font
maps, its advance width in font units, and every kerning pair of the
font's kern table as code-point pairs. The kern table holds the same pairs
as the font's GPOS kern feature, which is what shaping renderers apply.

Both tables are strings of digits so that the source stays a few
kilobytes; decodeFace (metrics/src/face_tables.hpp) lays them out as
tables while the source compiles, so that no process decodes them. A
number is written big-endian in base 32, most significant digit first;
each digit is one character of kDigits, and a digit from the second half
of kDigits says that more digits follow. The advance table is a list of
runs: (code point minus the previous run's first code point, advance + 1),
where an advance of 0 ends a stretch of mapped code points;
a run covers the code points up to the next run. The kerning table is a
list of groups, one per left code point: (left minus the previous left,
number of pairs), then per pair (right minus the previous right of the
group, the adjustment zigzag-encoded: 2v for v >= 0, -2v - 1 for v < 0).
The Arabic table lists, per letter that joins, its joining (1: on both
sides, 2: to the right only) and the advance + 1 of its isolated, final,
initial and medial forms (0: no such form), read from the presentation
forms the font maps; the lam-alef table, per alef, the advance + 1 of the
isolated and final ligature of lam and that alef. Letters are in code
point order, each as its distance from the one before.
The same bytes come out on every machine for the same font and tool.
"""
import os
import sys
import unicodedata

from fontTools.ttLib import TTFont

DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
DIGITS = "0123456789ABCDEFGHIJKLMNOPQRSTUVabcdefghijklmnopqrstuvwxyz!#$%&("
assert len(DIGITS) == 64


def number(n):
    assert n >= 0
    digits = []
    while True:
        digits.append(n & 31)
        n >>= 5
        if n == 0:
            break
    digits.reverse()
    return "".join(DIGITS[d + (32 if i + 1 < len(digits) else 0)] for i, d in enumerate(digits))


def zigzag(v):
    return 2 * v if v >= 0 else -2 * v - 1


def advance_runs(font):
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    runs = []  # (first code point, advance or None for unmapped)
    previous = None
    for cp in sorted(cmap):
        advance = hmtx[cmap[cp]][0]
        if previous is not None and cp != previous + 1:
            runs.append((previous + 1, None))
        if not runs or runs[-1][1] != advance or (previous is not None and cp != previous + 1):
            runs.append((cp, advance))
        previous = cp
    runs.append((previous + 1, None))
    return runs


def kern_pairs(font):
    cmap = font.getBestCmap()
    code_points = {}
    for cp, glyph in cmap.items():
        code_points.setdefault(glyph, []).append(cp)
    pairs = {}
    for table in font["kern"].kernTables:
        for (left, right), value in table.kernTable.items():
            if value == 0:
                continue
            for a in code_points.get(left, []):
                for b in code_points.get(right, []):
                    pairs.setdefault((a, b), value)
    return sorted(pairs.items())


FORMS = ("isolated", "final", "initial", "medial")


def arabic_forms(font):
    """{letter: {form: advance}} and {alef: {form: advance}} for lam-alef."""
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    letters, lam_alef = {}, {}
    for cp in list(range(0xFB50, 0xFE00)) + list(range(0xFE70, 0xFF00)):
        decomposition = unicodedata.decomposition(chr(cp)).split()
        if cp not in cmap or not decomposition or decomposition[0][1:-1] not in FORMS:
            continue
        form, bases = decomposition[0][1:-1], [int(b, 16) for b in decomposition[1:]]
        if len(bases) == 1:
            letters.setdefault(bases[0], {})[form] = hmtx[cmap[cp]][0]
        elif len(bases) == 2 and bases[0] == 0x644:
            lam_alef.setdefault(bases[1], {})[form] = hmtx[cmap[cp]][0]
    return letters, lam_alef


def arabic_tables(font):
    letters, lam_alef = arabic_forms(font)
    joining, last = [], 0
    for cp in sorted(letters):
        forms = letters[cp]
        both = "initial" in forms or "medial" in forms
        if not both and "final" not in forms:
            continue  # joins nothing
        joining.append(number(cp - last) + number(1 if both else 2) +
                       "".join(number(forms[f] + 1 if f in forms else 0) for f in FORMS))
        last = cp
    ligatures, last = [], 0
    for cp in sorted(lam_alef):
        forms = lam_alef[cp]
        ligatures.append(number(cp - last) + "".join(number(forms[f] + 1 if f in forms else 0) for f in FORMS[:2]))
        last = cp
    return "".join(joining), len(joining), "".join(ligatures), len(ligatures)


def chunks(text, width=100):
    return [text[i:i + width] for i in range(0, len(text), width)] or [""]


def table_name(path):
    """kDejaVuSans for DejaVuSans.ttf, kDejaVuSansBold for DejaVuSans-Bold.ttf."""
    return "k" + os.path.splitext(os.path.basename(path))[0].replace("-", "")


def string_member(out, comment, name, text):
    out.write(comment)
    out.write("    .%s =\n" % name)
    lines = chunks(text)
    for i, line in enumerate(lines):
        out.write('        "%s"%s\n' % (line, "," if i + 1 == len(lines) else ""))


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_FONT
    font = TTFont(path)
    version = font["name"].getDebugName(5)
    face = "%s %s" % (font["name"].getDebugName(1), font["name"].getDebugName(2))
    units = font["head"].unitsPerEm
    replacement = font["hmtx"][font.getBestCmap()[0xFFFD]][0]

    runs = advance_runs(font)
    advances, last = [], 0
    for first, advance in runs:
        advances.append(number(first - last) + number(0 if advance is None else advance + 1))
        last = first

    pairs = kern_pairs(font)
    groups, last_left, i = [], 0, 0
    while i < len(pairs):
        left = pairs[i][0][0]
        j = i
        while j < len(pairs) and pairs[j][0][0] == left:
            j += 1
        group = [number(left - last_left), number(j - i)]
        last_right = 0
        for (_, right), value in pairs[i:j]:
            group.append(number(right - last_right) + number(zigzag(value)))
            last_right = right
        groups.append("".join(group))
        last_left, i = left, j

    joining, letter_count, ligatures, ligature_count = arabic_tables(font)

    out = sys.stdout
    out.write("// Advance widths and kerning pairs of %s (%s), generated by\n" % (face, version))
    out.write("// metrics/tools/make_dejavu_table.py from Debian's fonts-dejavu-core: do not\n")
    out.write("// edit. The script's header says how the strings are read.\n")
    out.write("//\n")
    out.write("// DejaVu Sans is derived from Bitstream Vera; its licence (the Bitstream\n")
    out.write("// Vera licence, with the DejaVu changes in the public domain) allows the\n")
    out.write("// font to be used, copied, modified and distributed freely. This file holds\n")
    out.write("// only numbers read from it, no glyph outlines.\n")
    out.write("\n// clang-format off\n")
    out.write('#include "face_tables.hpp"\n\n')
    out.write("namespace metrics::internal {\n")
    out.write("namespace {\n\n")
    out.write("constexpr FaceStrings kStrings = {\n")
    out.write('    .version = "%s",\n' % version)
    out.write("    .unitsPerEm = %d,\n" % units)
    out.write("    .replacementAdvance = %d,\n" % replacement)
    out.write("    .runCount = %d,\n" % len(runs))
    out.write("    .pairCount = %d,\n" % len(pairs))
    out.write("    .letterCount = %d,\n" % letter_count)
    out.write("    .ligatureCount = %d,\n" % ligature_count)
    string_member(out, "    // Runs of code points: (first - previous first, advance + 1; 0: unmapped).\n",
                  "advances", "".join(advances))
    string_member(out, "    // Kerning groups: (left - previous left, pair count), then per pair\n"
                  "    // (right - previous right, zigzag adjustment).\n", "kerning", "".join(groups))
    string_member(out, "    // Arabic letters that join: (letter - previous letter, 1: both sides or\n"
                  "    // 2: right only, advance + 1 of the isolated, final, initial, medial form).\n",
                  "arabicForms", joining)
    string_member(out, "    // Lam-alef ligatures: (alef - previous alef, advance + 1 of the isolated\n"
                  "    // and the final ligature).\n", "lamAlef", ligatures)
    out.write("};\n\n")
    out.write("constexpr auto kData =\n")
    out.write("    decodeFace<kStrings.runCount, kStrings.pairCount, kStrings.letterCount, kStrings.ligatureCount>"
              "(kStrings);\n\n")
    out.write("}  // namespace\n\n")
    out.write("constinit const FaceTables %s = kData.tables();\n\n" % table_name(path))
    out.write("}  // namespace metrics::internal\n")


if __name__ == "__main__":
    main()
