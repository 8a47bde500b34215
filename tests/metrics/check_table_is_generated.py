#!/usr/bin/env python3
"""Regenerates a generated table from its source and requires the
committed bytes.

usage: check_table_is_generated.py GENERATOR COMMITTED_TABLE SOURCE
SOURCE is what the generator reads: a font file, UnicodeData.txt.
exits 77 (skipped) when SOURCE, or a module the generator needs
(python3-fonttools), is missing.
"""
import os
import subprocess
import sys


def main():
    generator, table, source = sys.argv[1:4]
    if not os.path.exists(source):
        print(f"{source} is missing: the table is not regenerated")
        return 77
    run = subprocess.run([sys.executable, generator, source], capture_output=True)
    if run.returncode != 0 and b"ModuleNotFoundError" in run.stderr:
        print(f"the generator lacks a module: the table is not regenerated\n{run.stderr.decode()}")
        return 77
    if run.returncode != 0:
        print(f"the generator failed:\n{run.stderr.decode()}")
        return 1
    made = run.stdout
    committed = open(table, "rb").read()
    if made != committed:
        at = next((i for i, (a, b) in enumerate(zip(made, committed)) if a != b), min(len(made), len(committed)))
        print(f"the committed table differs from the generated one at byte {at}")
        return 1
    print(f"the committed table is what the generator writes ({len(made)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
