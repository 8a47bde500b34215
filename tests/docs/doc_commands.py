#!/usr/bin/env python3
"""Runs every command the docs show, as written, from a fresh checkout.

The docs are README.md and docs/serve.md (their ```sh blocks) and the
EXAMPLES of every man page in docs/ (their .EX blocks). Each doc's commands run in order in one
bash, from the root of a copy of the checkout's files, with the built
programs first on PATH, in a network namespace of their own (its loopback
only: a server a doc starts on 127.0.0.1:8080 meets no other, and nothing
leaves the machine). A command that fails is reported with its doc, its
line and its text, and the test fails.

- A command ending in `&` is a server: it is taken as started once it
  prints "listening on", and it is sent SIGTERM when the doc's commands
  are done, after which it must exit 0.
- `curl` fails on an HTTP error answer, as if given --fail.
- A command must not change a file of the checkout: where a doc says a
  command draws one of its pictures, the command must draw exactly it.

Marks, written on a line before a block, for what plain running cannot
check (the reason is part of the mark; keep them few):
    <!-- docs-test: not run: REASON -->     .\\" docs-test: not run: REASON
    <!-- docs-test: stderr of: COMMAND -->  the block is COMMAND's standard error
    <!-- docs-test: the file: PATH -->      the block is PATH's text

    doc_commands.py SOURCE_DIR PROGRAM_DIR...
Exit status 0 when every command ran, 1 when one failed, 77 when no
network namespace can be made here (the test is then skipped).
"""

import glob
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

DOC_SECONDS = 240  # for one doc's commands, all together
MARK = re.compile(r"docs-test:\s*(not run|stderr of|the file):\s*(.*?)\s*(-->)?\s*$")


class Block:
    def __init__(self, doc, line, lines, mark):
        self.doc, self.line, self.lines, self.mark = doc, line, lines, mark


def markdown_blocks(doc, text):
    """The fenced blocks of a Markdown text: the ```sh ones, and any other
    that a mark names."""
    blocks, mark, fence = [], None, None
    for number, line in enumerate(text.split("\n"), 1):
        if fence is not None:
            if line.startswith("```"):
                if fence[1] or mark is not None:
                    blocks.append(Block(doc, fence[0], fence[2], mark))
                fence, mark = None, None
            else:
                fence[2].append((number, line))
            continue
        found = MARK.search(line) if line.lstrip().startswith("<!--") else None
        if found:
            mark = (found.group(1), found.group(2), number)
        elif line.startswith("```"):
            fence = (number + 1, line[3:].strip() in ("sh", "bash"), [])
    return blocks


GROFF_ESCAPES = [("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\(ga", "`"), ("\\`", "`"), ("\\&", ""),
                 ("\\e", "\\")]


def ungroff(line):
    out, i = [], 0
    while i < len(line):
        for escape, plain in GROFF_ESCAPES:
            if line.startswith(escape, i):
                out.append(plain)
                i += len(escape)
                break
        else:
            out.append(line[i])
            i += 1
    return "".join(out)


def groff_blocks(doc, text):
    """The .EX blocks of a man page: those of EXAMPLES run, others only
    when marked."""
    blocks, mark, section, example = [], None, "", None
    for number, line in enumerate(text.split("\n"), 1):
        if example is not None:
            if line.startswith(".EE"):
                blocks.append(Block(doc, example[0], example[1], mark))
                example, mark = None, None
            elif not line.startswith("."):
                example[1].append((number, ungroff(line)))
            continue
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        found = MARK.search(line) if line.startswith('.\\"') else None
        if found:
            mark = (found.group(1), ungroff(found.group(2)), number)
        elif line.startswith(".EX"):
            example = (number + 1, [])
            if section != "EXAMPLES" and mark is None:
                mark = ("ignored", "", number)
    return blocks


def doc_blocks(source):
    """Every block of the docs, README.md first (which must exist)."""
    serve = os.path.join("docs", "serve.md")
    man_pages = sorted(glob.glob(os.path.join(source, "docs", "*.1")))
    docs = [("README.md", markdown_blocks)] + [(serve, markdown_blocks)] * os.path.exists(os.path.join(source, serve))
    docs += [(os.path.relpath(p, source), groff_blocks) for p in man_pages]
    result = []
    for doc, reader in docs:
        with open(os.path.join(source, doc), encoding="utf-8") as f:
            text = f.read()
        result += reader(doc, text)
    return result


def is_complete(command):
    """Whether bash reads the text as whole commands (a line ending in `|`
    or `\\`, or an open quote, goes on on the next line)."""
    if command.endswith("\\"):
        return False
    return subprocess.run(["bash", "-n", "-c", command], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def commands_of(block):
    """(line, text) of each whole command in a block, comment lines left out."""
    commands, pending, first = [], [], None
    for number, line in block.lines:
        if not pending and (not line.strip() or line.lstrip().startswith("#")):
            continue
        if not pending:
            first = number
        pending.append(line)
        text = "\n".join(pending)
        if is_complete(text):
            commands.append((first, text))
            pending = []
    if pending:
        commands.append((first, "\n".join(pending)))
    return commands


BACKGROUND = re.compile(r"(?<![&|])&\s*(#[^'\"]*)?$")

PRELUDE = r"""
set -u
__servers=() __names=() __commands=()
# Records a failure in the failures file and goes on with the next command.
__failed() {
  printf '%s: exit status %s: %s\0' "$1" "$2" "$3" >>"$__failures"
  printf '%s: FAILED with exit status %s\n' "$1" "$2"
  if [ -s "$__out" ]; then echo '--- its output:'; tail -n 40 "$__out"; fi
}
__stop() {
  local i code
  for i in "${!__servers[@]}"; do
    kill -TERM "${__servers[$i]}" 2>/dev/null
    wait "${__servers[$i]}"
    code=$?
    if [ "$code" != 0 ]; then
      __out=/dev/null
      __failed "${__names[$i]}" "$code (after SIGTERM)" "${__commands[$i]}"
    fi
  done
}
curl() { command curl --fail --show-error "$@"; }
"""


def script_for(blocks, work):
    """One bash script running the blocks' commands in order; one that fails
    is recorded, and the rest still run."""
    lines = [PRELUDE, f"__failures={shlex.quote(work + '/failures')}"]
    for n, block in enumerate(blocks):
        kind = block.mark[0] if block.mark else "run"
        if kind in ("not run", "ignored", "the file"):
            continue
        if kind == "stderr of":
            where = f"{block.doc}:{block.mark[2]}"
            lines.append(f"printf '== %s\\n' {shlex.quote(where + ': ' + block.mark[1])}")
            lines.append(f"{{ {block.mark[1]}\n}} </dev/null >/dev/null 2>{shlex.quote(f'{work}/stderr-{n}')}")
            continue
        for number, command in commands_of(block):
            where = f"{block.doc}:{number}"
            quoted = shlex.quote(command)
            lines.append(f"printf '== %s\\n' {shlex.quote(where + ': ' + command)}")
            lines.append(f"__out={shlex.quote(f'{work}/out-{n}-{number}')}")
            found = BACKGROUND.search(command)
            if found:
                # Not in braces: a simple command is then the background
                # job itself, and the signal reaches it, not a subshell.
                body = command[:found.start()]
                lines.append(f"{body} </dev/null >\"$__out\" 2>&1 &")
                lines.append("for __i in $(seq 100); do grep -q 'listening on' \"$__out\" && break; "
                             "kill -0 $! 2>/dev/null || break; sleep 0.1; done")
                # One that never listened is reported once, and stopped.
                lines.append(f"if grep -q 'listening on' \"$__out\"; then "
                             f"__servers+=($!) __names+=({shlex.quote(where)}) __commands+=({quoted}); else "
                             f"kill -KILL $! 2>/dev/null; wait $! 2>/dev/null; "
                             f"__failed {shlex.quote(where)} 'none (never listened)' {quoted}; fi")
            else:
                lines.append(f"{{ {command}\n}} </dev/null >\"$__out\" 2>&1")
                lines.append(f"__s=$?; [ $__s = 0 ] || __failed {shlex.quote(where)} $__s {quoted}")
    lines.append("__stop")
    return "\n".join(lines) + "\n"


def copy_checkout(source, root):
    """The files a fresh checkout has: git's tracked files where the source
    is a git checkout, else every file but the build folder."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z"], capture_output=True)
    if listed.returncode == 0:
        names = [n for n in listed.stdout.decode().split("\0") if n]
    else:
        names = []
        for folder, dirs, files in os.walk(source):
            dirs[:] = [d for d in dirs if not (folder == source and d in ("build", ".git"))]
            names += [os.path.relpath(os.path.join(folder, f), source) for f in files]
    for name in names:
        src = os.path.join(source, name)
        if not os.path.lexists(src):
            continue
        dst = os.path.join(root, name)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst, follow_symlinks=False)
    return names


def in_namespace():
    """The command prefix that runs a command in a network namespace of its
    own with its loopback up, or None where none can be made."""
    prefix = ["unshare", "--net"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
    probe = subprocess.run(prefix + ["ip", "link", "set", "lo", "up"], capture_output=True)
    return prefix if probe.returncode == 0 else None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    source, programs = os.path.abspath(sys.argv[1]), [os.path.abspath(p) for p in sys.argv[2:]]
    namespace = in_namespace()
    if namespace is None:
        print("no network namespace can be made here: the docs' commands are not run")
        return 77
    blocks = doc_blocks(source)
    failures = []
    for block in blocks:
        if block.mark and block.mark[0] in ("not run", "stderr of", "the file") and not block.mark[1]:
            failures.append(f"{block.doc}:{block.mark[2]}: a docs-test mark without its reason or argument")
    with tempfile.TemporaryDirectory(prefix="emblem-docs-") as temp:
        for doc in dict.fromkeys(b.doc for b in blocks):
            failures += run_doc(source, temp, doc, [b for b in blocks if b.doc == doc], programs, namespace)
    for failure in failures:
        print("FAILED " + failure)
    return 1 if failures else 0


def run_doc(source, temp, doc, blocks, programs, namespace):
    """Runs one doc's commands in a checkout of its own; the failures."""
    name = re.sub(r"[^A-Za-z0-9]", "_", doc)
    root, work, home = (os.path.join(temp, name, part) for part in ("checkout", "work", "home"))
    for folder in (root, work, home):
        os.makedirs(folder)
    tracked = copy_checkout(source, root)
    failures = []
    for n, block in enumerate(blocks):
        if block.mark and block.mark[0] == "the file":
            path = os.path.join(root, block.mark[1])
            shown = "".join(line + "\n" for _, line in block.lines)
            try:
                with open(path, encoding="utf-8") as f:
                    held = f.read()
            except OSError as e:
                held = f"<{e.strerror}>"
            if shown != held:
                failures.append(f"{doc}:{block.line}: the block is not {block.mark[1]}, which holds:\n{held}")
    script = os.path.join(work, "commands.sh")
    with open(script, "w", encoding="utf-8") as f:
        f.write(script_for(blocks, work))
    env = dict(os.environ, PATH=os.pathsep.join(programs + [os.environ.get("PATH", "/usr/bin:/bin")]),
               HOME=home, TMPDIR=work)
    process = subprocess.Popen(namespace + ["bash", "-c", 'ip link set lo up && exec bash "$0"', script], cwd=root,
                               env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, start_new_session=True)
    try:
        output, _ = process.communicate(timeout=DOC_SECONDS)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        started = [line for line in output.split("\n") if line.startswith("== ")]
        return failures + [f"{started[-1][3:] if started else doc}: still running after {DOC_SECONDS} s"]
    try:
        os.killpg(process.pid, signal.SIGKILL)  # whatever a command left running
    except ProcessLookupError:
        pass
    print(output, end="")
    if os.path.exists(os.path.join(work, "failures")):
        with open(os.path.join(work, "failures"), encoding="utf-8", errors="replace") as f:
            failures += [failure for failure in f.read().split("\0") if failure]
    elif process.returncode != 0:
        failures.append(f"{doc}: its commands ended with status {process.returncode}")
    for n, block in enumerate(blocks):
        if block.mark and block.mark[0] == "stderr of":
            with open(os.path.join(work, f"stderr-{n}"), encoding="utf-8", errors="replace") as f:
                said = f.read()
            shown = "".join(line + "\n" for _, line in block.lines)
            if said != shown:
                failures.append(f"{doc}:{block.line}: `{block.mark[1]}` says otherwise:\n{said}")
    for name in tracked:
        original, copy = os.path.join(source, name), os.path.join(root, name)
        if os.path.isfile(original) and not os.path.islink(original) and (
                not os.path.exists(copy) or not same_bytes(original, copy)):
            failures.append(f"{doc}: its commands change {name}, a file of the checkout")
    return failures


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


if __name__ == "__main__":
    sys.exit(main())
