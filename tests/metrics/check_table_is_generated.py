#!/usr/bin/env python3
"""Regenerates a DejaVu Sans table and requires the committed bytes.

usage: check_table_is_generated.py GENERATOR COMMITTED_TABLE [FONT.ttf]
FONT.ttf is DejaVuSans.ttf when not given.
exits 77 (skipped) when fontTools or the font is missing.
"""
import os
import subprocess
import sys

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def main():
    font = sys.argv[3] if len(sys.argv) > 3 else FONT
    try:
        import fontTools  # noqa: F401
    except ImportError:
        print("python3-fonttools is not installed: the table is not regenerated")
        return 77
    if not os.path.exists(font):
        print(f"{font} is missing (fonts-dejavu-core): the table is not regenerated")
        return 77
    made = subprocess.run([sys.executable, sys.argv[1], font], capture_output=True, check=True).stdout
    committed = open(sys.argv[2], "rb").read()
    if made != committed:
        at = next((i for i, (a, b) in enumerate(zip(made, committed)) if a != b), min(len(made), len(committed)))
        print(f"the committed table differs from the generated one at byte {at}")
        return 1
    print(f"the committed table is what the generator writes ({len(made)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
