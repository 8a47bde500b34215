#!/usr/bin/env python3
"""Turns the fetched simple-icons package into the installed icon set.

The set is one folder: one SVG file per icon, named by its slug and copied
as the package has it, the package's licence, and index.tsv, which a lookup
reads whole (it is small) before it opens the one SVG it needs.

index.tsv has a comment line, then one line per icon, sorted by slug:
    slug TAB hex TAB title [TAB name]...
where each name is another way people write it (the title, its other
names and translations), in ASCII lower case, as the lookup compares
them. A duplicate (the same mark under another brand) follows its icon on
a line of its own, with the same slug and its own title and colour.

usage: make_index.py PACKAGE_DIR OUT_DIR
"""
import json
import os
import shutil
import sys


def ascii_lower(text):
    return "".join(c.lower() if "A" <= c <= "Z" else c for c in text)


def line(slug, hex_colour, title, names):
    fields = [slug, hex_colour, title] + names
    for field in fields:
        assert field and not any(c in field for c in "\t\r\n"), f"unusable field {field!r} of {slug}"
    return "\t".join(fields) + "\n"


def main(package, out):
    meta = json.load(open(os.path.join(package, "package.json"), encoding="utf-8"))
    icons = json.load(open(os.path.join(package, "data", "simple-icons.json"), encoding="utf-8"))
    os.makedirs(out, exist_ok=True)
    lines = [f"# {meta['name']} {meta['version']}: slug, hex, title, other names\n"]
    for icon in sorted(icons, key=lambda i: i["slug"]):
        slug, aliases = icon["slug"], icon.get("aliases", {})
        names = [icon["title"]] + aliases.get("aka", []) + aliases.get("old", []) + \
            list(aliases.get("loc", {}).values())
        keys = []
        for name in names:
            key = ascii_lower(name.strip())
            if key != slug and key not in keys:
                keys.append(key)
        lines.append(line(slug, icon["hex"], icon["title"], keys))
        for dup in aliases.get("dup", []):
            lines.append(line(slug, dup.get("hex", icon["hex"]), dup["title"], [ascii_lower(dup["title"])]))
        shutil.copyfile(os.path.join(package, "icons", slug + ".svg"), os.path.join(out, slug + ".svg"))
    shutil.copyfile(os.path.join(package, "LICENSE.md"), os.path.join(out, "LICENSE.md"))
    # Written last and whole: its presence says the set is complete.
    with open(os.path.join(out, "index.tsv.part"), "w", encoding="utf-8", newline="\n") as f:
        f.writelines(lines)
    os.replace(os.path.join(out, "index.tsv.part"), os.path.join(out, "index.tsv"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
