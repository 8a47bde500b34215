#!/usr/bin/env python3
"""Every option `emblem serve --help` lists is named in the man page and in
docs/serve.md, so that an option cannot be added to the service without
its docs.

    serve_options_test.py SOURCE_DIR EMBLEM
"""

import re
import subprocess
import sys

source, emblem = sys.argv[1], sys.argv[2]
shown = subprocess.run([emblem, "serve", "--help"], capture_output=True, text=True, check=True).stdout
options = [o for o in re.findall(r"^\s+(?:-\w,)?(--[a-z][a-z-]*)", shown, re.M) if o != "--help"]
with open(f"{source}/docs/emblem.1", encoding="utf-8") as f:
    man = f.read()
with open(f"{source}/docs/serve.md", encoding="utf-8") as f:
    guide = f.read()
# The whole option: --max-age is not named by --max-age-seconds. A man page
# writes a dash as "\-".
named_in_man = lambda o: re.search(re.escape(o.replace("-", "\\-")) + r"(?![A-Za-z]|\\-)", man)
named_in_guide = lambda o: re.search("`" + re.escape(o) + r"(?![A-Za-z-])", guide)
missing = [f"docs/emblem.1 does not name {o}" for o in options if not named_in_man(o)]
missing += [f"docs/serve.md does not name {o}" for o in options if not named_in_guide(o)]
if not options:
    missing.append("emblem serve --help lists no options:\n" + shown)
print("\n".join(missing) or f"the man page and docs/serve.md name all {len(options)} options of emblem serve")
sys.exit(1 if missing else 0)
