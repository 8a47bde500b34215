#!/usr/bin/env python3
"""Every code point, and a few past U+10FFFF, must upper-case to what
UnicodeData.txt's simple upper-case field says (itself when empty), read
here from the data file itself, apart from the generated table.

usage: check_every_upper_case.py MEASURE_PROBE [UnicodeData.txt]
exits 77 (skipped) when the data file (Debian: unicode-data) is missing.
"""
import os
import subprocess
import sys

DATA = "/usr/share/unicode/UnicodeData.txt"


def main():
    data = sys.argv[2] if len(sys.argv) > 2 else DATA
    if not os.path.exists(data):
        print(f"{data} is missing (unicode-data): the upper-case mapping is not checked")
        return 77
    expected = {}
    with open(data, encoding="ascii") as lines:
        for line in lines:
            fields = line.split(";")
            if fields[12]:
                expected[int(fields[0], 16)] = int(fields[12], 16)
    points = list(range(0x110000)) + [0x110000, 0x7FFFFFFF, 0xFFFFFFFF]
    ours = subprocess.run([sys.argv[1], "--upper"], input="\n".join(map(str, points)) + "\n",
                          capture_output=True, text=True, check=True).stdout.split()
    if len(ours) != len(points):
        print("the probe printed the wrong number of lines")
        return 1
    wrong = [(cp, int(got)) for cp, got in zip(points, ours) if int(got) != expected.get(cp, cp)]
    for cp, got in wrong[:20]:
        print(f"U+{cp:04X}: ours U+{got:04X}, the data U+{expected.get(cp, cp):04X}")
    print(f"{len(points) - len(wrong)} passed, {len(wrong)} failed ({len(expected)} code points have a capital)")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
