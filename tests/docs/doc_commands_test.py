#!/usr/bin/env python3
"""The docs test's own test: doc_commands.py, run on tests/docs/drifted (a
README and a man page showing one kind of drift per block), must fail and
name each drifted block by its doc and line, and nothing else.

    doc_commands_test.py PROGRAM_DIR...
"""

import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
run = subprocess.run([sys.executable, os.path.join(here, "doc_commands.py"), os.path.join(here, "drifted")] +
                     sys.argv[1:], capture_output=True, text=True)
if run.returncode == 77:
    print(run.stdout)
    sys.exit(77)
failed = sorted(line for line in run.stdout.split("\n") if line.startswith("FAILED "))
expected = sorted([
    "FAILED README.md:8: exit status 2: emblem --no-such-option                     # a usage error, status 2",
    "FAILED README.md:13: `badge_cli --width=abc` says otherwise:",
    "FAILED README.md:19: the block is not docs/batch.jsonl, which holds:",
    "FAILED README.md: its commands change docs/batch.jsonl, a file of the checkout",
    "FAILED docs/drifted.1:5: exit status 2: emblem a b --color 'not a colour'",
])
problems = []
if run.returncode != 1:
    problems.append(f"exit status {run.returncode}, not 1")
if failed != expected:
    problems.append("reported:\n  " + "\n  ".join(failed) + "\nexpected:\n  " + "\n  ".join(expected))
if problems:
    print(run.stdout + run.stderr)
    print("\n".join(problems))
    sys.exit(1)
print("every drifted block was named")
