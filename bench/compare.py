#!/usr/bin/env python3
"""The measuring half of bench/compare.sh, which builds what this runs.

Every comparison is made in rounds, with both sides measured in each round
in turn (A B A B ...), so that a change in the machine's load reaches both
sides alike; a ratio is taken within a round, and the table gives the
minimum, median and maximum of the rounds' ratios. Whole programs are
started by posix_spawn and reaped by wait4, one after the other, and each
run of ours is paired with the run of the reference next to it.

  compare.py --config CONFIG.json

CONFIG names the programs and the work folder (see compare.sh) and the
counts (rounds, runs per round, budgets). Prints the table as Markdown.
"""
import argparse
import gc
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import time

MiB = 1 << 20


def say(text):
    print(f"== {text}", file=sys.stderr, flush=True)


# --- whole processes ---------------------------------------------------------

_devnull = os.open(os.devnull, os.O_RDWR)
_quiet = [(os.POSIX_SPAWN_DUP2, _devnull, 0), (os.POSIX_SPAWN_DUP2, _devnull, 1),
          (os.POSIX_SPAWN_DUP2, _devnull, 2)]


def run_once(argv, env):
    """One run: wall-clock nanoseconds and the child's rusage."""
    start = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=_quiet)
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter_ns() - start
    if status != 0:
        sys.exit(f"{' '.join(argv)} failed with status {status:#x}")
    return elapsed, usage


def peak_rss(probe, argv, env):
    """Peak RSS in bytes and page faults of one run, measured by the probe
    (bench/peak_rss.c) so that no memory of ours is counted in."""
    done = subprocess.run([probe, *argv], env=env, check=True, capture_output=True, text=True)
    kib, faults = done.stdout.split()
    return int(kib) * 1024, int(faults)


class Runs:
    """Times and rusage of one command, kept by round."""

    def __init__(self):
        self.rounds = []  # per round: list of (ns, rusage)

    def all(self):
        return [r for rnd in self.rounds for r in rnd]

    def times(self):
        return [t for t, _ in self.all()]

    def median_ns(self):
        return statistics.median(self.times())

    def median_faults(self):
        return statistics.median(u.ru_minflt + u.ru_majflt for _, u in self.all())


def interleaved(commands, rounds, per_round, warmup, env):
    """Runs every command per_round times in each round, one of each in
    turn, after `warmup` unrecorded runs of each. Each pass through the
    commands takes them in an order of its own, drawn at random (with a
    fixed seed), so that no command always follows the same one: what a run
    leaves behind (its writes on their way to the disk, the caches it
    filled, the memory a large program gave back) falls on every command
    alike, not always on the one after it. (Starting each pass one command
    later, as this did before, keeps every command behind the same one.) Each command runs in a
    folder of its own, so that it replaces only the file its own previous run
    wrote: a file another program has just written may still be on its way
    to the disk, and replacing it waits for that (a close of the replaced
    file's last descriptor took up to 5 ms here, where it followed another
    program's write)."""
    home = os.getcwd()
    folders = {}
    for name in commands:
        folders[name] = os.path.join(home, "runs", re.sub(r"[^\w.-]", "_", str(name)))
        os.makedirs(folders[name], exist_ok=True)

    def run(name):
        os.chdir(folders[name])
        return run_once(commands[name], env)

    order = random.Random(1)
    try:
        for _ in range(warmup):
            for name in commands:
                run(name)
        runs = {name: Runs() for name in commands}
        gc.disable()
        for _ in range(rounds):
            for r in runs.values():
                r.rounds.append([])
            names = list(commands)
            for _ in range(per_round):
                order.shuffle(names)
                for name in names:
                    runs[name].rounds[-1].append(run(name))
    finally:
        gc.enable()
        os.chdir(home)
    return runs


def paired_ratios(ours, reference):
    """Per round, the median of run-by-run ratios ours/reference."""
    return [statistics.median(a[0] / b[0] for a, b in zip(mine, theirs))
            for mine, theirs in zip(ours.rounds, reference.rounds)]


def cpu_ns(usage):
    return (usage.ru_utime + usage.ru_stime) * 1e9


def paired_cpu_ratios(ours, reference):
    """The same for the processor time each run took (user and system): on
    a crowded machine a process also waits for a core, which its wall time
    counts and this does not."""
    return [statistics.median(cpu_ns(a[1]) / cpu_ns(b[1]) for a, b in zip(mine, theirs) if cpu_ns(b[1]) > 0)
            for mine, theirs in zip(ours.rounds, reference.rounds)]


def spread(values):
    return min(values), statistics.median(values), max(values)


def syscalls(strace, argv, env, work):
    """System calls of one run after execve, and their names with counts."""
    out = os.path.join(work, "strace.txt")
    subprocess.run([strace, "-f", "-c", "-o", out, *argv], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    calls = {}
    for line in open(out):
        fields = line.split()
        if len(fields) >= 5 and re.match(r"^\d+(\.\d+)?$", fields[0]) and fields[-1] != "total":
            calls[fields[-1]] = int(fields[3])
    calls.pop("execve", None)
    return sum(calls.values()), calls


# --- Google Benchmark --------------------------------------------------------

def bench(exe, pattern, min_time, env=None, repetitions=1):
    """Real time in ns of each benchmark matching `pattern`; with
    repetitions, the median."""
    args = [exe, f"--benchmark_filter={pattern}", f"--benchmark_min_time={min_time}",
            "--benchmark_format=json"]
    if repetitions > 1:
        args += [f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true"]
    done = subprocess.run(args, env=env, check=True, capture_output=True, text=True)
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    result = {}
    for b in json.loads(done.stdout)["benchmarks"]:
        if b.get("error_occurred"):
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        result[name] = b["real_time"] * scale[b["time_unit"]]
    return result


# --- the table ---------------------------------------------------------------

def fmt_ns(v):
    if v < 1e3:
        return f"{v:.0f} ns"
    if v < 1e6:
        return f"{v / 1e3:.1f} µs"
    if v < 1e9:
        return f"{v / 1e6:.2f} ms"
    return f"{v / 1e9:.2f} s"


def fmt_bytes(v):
    return f"{v / MiB:.1f} MiB"


def fmt_spread(values, unit="×"):
    lo, mid, hi = spread(values)
    return f"{mid:.2f}{unit} ({lo:.2f}–{hi:.2f})"


class Table:
    header = ("measure", "ours", "reference", "ratio: median (min–max of rounds)", "target", "holds")

    def __init__(self, title):
        self.title = title
        self.rows = []

    def row(self, measure, ours="", reference="", ratio="", target="", holds=None):
        self.rows.append((measure, ours, reference, ratio, target,
                          "" if holds is None else "yes" if holds else "NO"))

    def print(self):
        if not self.rows:
            return
        widths = [max(len(str(r[i])) for r in self.rows + [self.header]) for i in range(6)]
        line = lambda cells: "| " + " | ".join(str(c).ljust(w) for c, w in zip(cells, widths)) + " |"
        print(f"\n### {self.title}\n")
        print(line(self.header))
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
        for r in self.rows:
            print(line(r))


# --- the sections ------------------------------------------------------------

# The programs' whole runs: each beside a static C program writing the same
# bytes to the same name (the floor) and the same through a rename.
PROGRAMS = (
    # name, config key, arguments, floor key, target against the floor
    ("badge_cli", "badge_cli", ["--label=build", "--value=passing"], "floor", 1.15),
    ("emblem", "emblem", ["build", "passing", "-o", "x.svg"], "emblem_floor", 1.5),
    # Revision 2 measures no text: emblem's run without the fitted layout's
    # measuring.
    ("emblem_r2", "emblem", ["build", "passing", "--layout", "r2", "-o", "r2.svg"], "emblem_r2_floor", None),
)


def whole_runs(cfg, env, table):
    say("whole runs: badge_cli and emblem beside their static C floors, paired run by run")
    commands = {}
    for name, key, args, floor_key, _ in PROGRAMS:
        commands[floor_key] = [cfg[floor_key]]
        commands[floor_key + "_rename"] = [cfg[floor_key + "_rename"]]
        commands[floor_key + "_calls"] = [cfg[floor_key + "_calls"]]
        commands[name] = [cfg[key], *args]
        if cfg.get(key + "_dynamic") and name == key:
            commands[name + "_dynamic"] = [cfg[key + "_dynamic"], *args]
    runs = interleaved(commands, cfg["rounds"], cfg["pairs"], cfg["warmup"], env)
    for name, key, args, floor_key, target in PROGRAMS:
        floor, rename, ours = runs[floor_key], runs[floor_key + "_rename"], runs[name]
        shown = f"{key} {' '.join(args)}" if key == "emblem" else name
        ratios = paired_ratios(ours, floor)
        table.row(f"{shown} whole run (fully static, as shipped)", fmt_ns(ours.median_ns()),
                  f"C floor (static) {fmt_ns(floor.median_ns())}", fmt_spread(ratios),
                  f"≤ {target}×" if target else "", statistics.median(ratios) <= target if target else None)
        if name + "_dynamic" in runs:
            table.row(f"{name}_dynamic, the twin (shared C library)", fmt_ns(runs[name + "_dynamic"].median_ns()),
                      f"C floor {fmt_ns(floor.median_ns())}",
                      fmt_spread(paired_ratios(runs[name + "_dynamic"], floor)))
        table.row(f"C floor of {name} through a temporary file and rename", fmt_ns(rename.median_ns()),
                  f"C floor {fmt_ns(floor.median_ns())}", fmt_spread(paired_ratios(rename, floor)))
        table.row(f"{name} whole run", fmt_ns(ours.median_ns()),
                  f"C floor through rename {fmt_ns(rename.median_ns())}", fmt_spread(paired_ratios(ours, rename)))
        calls = runs[floor_key + "_calls"]
        table.row(f"C floor of {name} making the store's system calls", fmt_ns(calls.median_ns()),
                  f"C floor {fmt_ns(floor.median_ns())}", fmt_spread(paired_ratios(calls, floor)))
        table.row(f"{name} whole run", fmt_ns(ours.median_ns()),
                  f"C floor making the store's calls {fmt_ns(calls.median_ns())}",
                  fmt_spread(paired_ratios(ours, calls)))
        cpu = lambda r: statistics.median(cpu_ns(u) for _, u in r.all())
        table.row(f"{name}: processor time of a run (user + system)", fmt_ns(cpu(ours)),
                  f"C floor {fmt_ns(cpu(floor))}", fmt_spread(paired_cpu_ratios(ours, floor)))
        table.row(f"{name}: page faults per run (median)", f"{ours.median_faults():.0f}",
                  f"C floor {floor.median_faults():.0f}")
        if cfg.get("strace"):
            mine, my_calls = syscalls(cfg["strace"], commands[name], env, cfg["work"])
            floors, floor_calls = syscalls(cfg["strace"], commands[floor_key], env, cfg["work"])
            renames, _ = syscalls(cfg["strace"], commands[floor_key + "_rename"], env, cfg["work"])
            stores, _ = syscalls(cfg["strace"], commands[floor_key + "_calls"], env, cfg["work"])
            table.row(f"{name}: system calls after execve", str(mine),
                      f"C floor {floors}, through rename {renames}, making the store's {stores}",
                      f"{mine / floors:.2f}×")
            print(f"system calls of {name}: " + ", ".join(f"{n} {c}" for n, c in sorted(my_calls.items())),
                  file=sys.stderr)
        else:
            table.row(f"{name}: system calls after execve", "(strace missing)")
    return runs


# --- instruction counts --------------------------------------------------------

def callgrind(cfg, argv, env):
    """Instructions of one run of argv, and callgrind's output file."""
    out = os.path.join(cfg["work"], "callgrind.out")
    done = subprocess.run([cfg["valgrind"], "--tool=callgrind", f"--callgrind-out-file={out}", *argv], env=env,
                          check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    refs = re.search(r"I\s+refs:\s+([\d,]+)", done.stderr)
    return int(refs.group(1).replace(",", "")), out


def inclusive_costs(cfg, out):
    """Inclusive instruction counts by function name, from a callgrind file."""
    done = subprocess.run([cfg["callgrind_annotate"], "--inclusive=yes", "--threshold=100", out],
                          check=True, capture_output=True, text=True)
    costs = {}
    for line in done.stdout.splitlines():
        m = re.match(r"\s*([\d,]+) \([^)]*\)\s+[^\s:]*:(.*?) \[", line)
        if m:
            name = m.group(2)
            costs[name] = max(costs.get(name, 0), int(m.group(1).replace(",", "")))
    return costs


def share(costs, prefix):
    return max((c for name, c in costs.items() if name.startswith(prefix)), default=0)


# Parts of a run of emblem, by the function whose inclusive count is taken.
EMBLEM_PARTS = (
    ("options: CLI11 set up (the options the run names) and parsing", "emblem::parseArguments"),
    ("CLI11's add_option alone (within the above)", "CLI::App::add_option("),
    ("relocating itself at start (static PIE only)", "_dl_relocate_static_pie"),
    ("iostreams set up (by CLI11's headers), the C++ locale's set-up within it", "std::ios_base::Init::Init"),
    ("the badge rendered and stored", "emblemwright::write("),
)


def instructions(cfg, env, table):
    if not cfg.get("valgrind") or not cfg.get("callgrind_annotate"):
        table.row("instructions", "(valgrind missing)")
        return
    say("instruction counts (callgrind): renderings and whole runs")
    counts = {}
    for badge, what in (("typical", "typical badge (rev. 2, build/passing)"), ("shadow", "sample_shadow's badge (rev. 3)")):
        for form, how in (("into", "into a kept string"), ("string", "as a new string")):
            per = []
            for n in (1000, 2000):
                per.append(callgrind(cfg, [cfg["render_count"], badge, form, str(n)], env)[0])
            counts[(badge, form)] = (per[1] - per[0]) / 1000
            table.row(f"instructions per rendering: {what}, {how}", f"{counts[(badge, form)]:,.0f}")
    # The metrics benchmarks' badge, as a new string, in each way of drawing:
    # what measuring the texts adds in the fitted layout.
    for badge, what in (("palette_r2", "revision 2"), ("palette_r3", "revision 3"), ("palette_fitted", "fitted")):
        per = [callgrind(cfg, [cfg["render_count"], badge, "string", str(n)], env)[0] for n in (1000, 2000)]
        counts[(badge, "string")] = (per[1] - per[0]) / 1000
        table.row(f"instructions per rendering: build/passing in grey and green, {what}",
                  f"{counts[(badge, 'string')]:,.0f}", "", f"{counts[(badge, 'string')] / counts[('palette_r2', 'string')]:.2f}× revision 2's")
    runs = (("C floor", [cfg["floor"]]), ("badge_cli --label=build --value=passing", [cfg["badge_cli"], "--label=build", "--value=passing"]),
            ("emblem build passing -o x.svg", [cfg["emblem"], "build", "passing", "-o", "x.svg"]),
            ("emblem build passing --layout r2 -o x.svg", [cfg["emblem"], "build", "passing", "--layout", "r2", "-o", "x.svg"]))
    floor = None
    for what, argv in runs:
        total, out = callgrind(cfg, argv, env)
        floor = floor or total
        table.row(f"instructions of a whole run: {what}", f"{total:,}", "", f"{total / floor:.1f}× the floor's")
        if argv[0] == cfg["emblem"] and "r2" not in argv:
            costs = inclusive_costs(cfg, out)
            for part, prefix in EMBLEM_PARTS:
                table.row(f"  of which {part}", f"{share(costs, prefix):,}", "", f"{share(costs, prefix) / total:.1%}")
    os.unlink("x.svg")


def peers_in_process(cfg, table):
    if not cfg.get("peers"):
        table.row("typical badge in process", "", cfg.get("peer_note", "(peers skipped)"))
        return
    say(f"in process beside the peers: node warmed {cfg['peer_warm_ms']} ms per badge")
    node = subprocess.Popen([cfg["node"], cfg["peers_script"], cfg["peers"], cfg["icon_1m"],
                             str(cfg["peer_warm_ms"])], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    if not json.loads(node.stdout.readline()).get("ready"):
        sys.exit("peers.mjs did not start")
    ours_names = {"build": "BM_ToSvgInto_Typical", "build_string": "BM_ToSvg_Typical",
                  "shadow": "BM_ToSvg_SampleShadow", "icon": "BM_ToSvg_Icon/1048576"}
    pattern = "^(" + "|".join(ours_names.values()) + ")$"
    ours, theirs = [], []
    for _ in range(cfg["rounds"]):
        ours.append(bench(cfg["bench"], pattern, cfg["min_time"]))              # A
        node.stdin.write(f"{cfg['peer_budget_ms']}\n")                          # B
        node.stdin.flush()
        theirs.append(json.loads(node.stdout.readline()))
    node.stdin.close()
    node.wait()
    med = lambda xs: statistics.median(xs)
    rows = (("build", "build", "typical badge (rev. 2, build/passing), into a kept string", 25),
            ("build_string", "build", "the same as a new string", None),
            ("shadow", "shadow", "sample_shadow's badge (rev. 3)", 10),
            ("icon", "icon", "badge with a 1 MiB icon", 4))
    for peer, label in (("badgen", "badgen"), ("badge_maker", "badge-maker")):
        for mine, kind, what, target in rows:
            ratios = [t[f"{peer}_{kind}_ns"] / o[ours_names[mine]] for o, t in zip(ours, theirs)]
            target = target if peer == "badgen" else None
            table.row(f"{what} in process", fmt_ns(med([o[ours_names[mine]] for o in ours])),
                      f"{label} {fmt_ns(med([t[f'{peer}_{kind}_ns'] for t in theirs]))}",
                      fmt_spread(ratios, "× faster"), f"≥ {target}×" if target else "",
                      statistics.median(ratios) >= target if target else None)


def peers_whole_runs(cfg, env, table):
    if not cfg.get("peers"):
        return
    say("whole runs beside the peers' command lines")
    commands = {
        "badge_cli": [cfg["badge_cli"], "--label=build", "--value=passing"],
        "node -e ''": [cfg["node"], "-e", ""],
        "badgen in a 4-line script": [cfg["node"], os.path.join(cfg["peers"], "badgen-cli.js")],
        "badge-maker's CLI": [cfg["node"], os.path.join(cfg["peers"], "node_modules/badge-maker/lib/badge-cli.js"),
                              "build", "passing", ":green"],
    }
    runs = interleaved(commands, cfg["rounds"], cfg["peer_runs"], 1, env)
    ours = runs.pop("badge_cli")
    for name, r in runs.items():
        table.row("badge_cli whole run", fmt_ns(ours.median_ns()), f"{name} {fmt_ns(r.median_ns())}",
                  fmt_spread(paired_ratios(r, ours), "× faster"))


def growth_whole_runs(cfg, env, table):
    say("whole runs with growing icons")
    sizes = cfg["icon_sizes"]
    commands = {s: [cfg["badge_cli"], f"--image_path={cfg['icons'][str(s)]}", f"--filename=icon-{s}.svg"]
                for s in sizes}
    runs = interleaved(commands, cfg["rounds"], cfg["growth_runs"], 1, env)
    for s in sizes:
        r = runs[s]
        rss, faults = peak_rss(cfg["peak_rss"], commands[s], env)
        table.row(f"badge_cli with a {fmt_bytes(s)} icon", fmt_ns(r.median_ns()),
                  f"peak RSS {fmt_bytes(rss)}, {faults} page faults",
                  f"RSS {rss / s:.2f}× the icon", "RSS ≤ 8 MiB", rss <= 8 * MiB)
    for small, large in zip(sizes, sizes[1:]):
        ratios = paired_ratios(runs[large], runs[small])
        last = large == sizes[-1]
        table.row(f"growth: whole run, {fmt_bytes(small)} → {fmt_bytes(large)} icon",
                  f"{fmt_ns(runs[small].median_ns())} → {fmt_ns(runs[large].median_ns())}", "",
                  fmt_spread(ratios), "≤ 10.5×" if last else "",
                  statistics.median(ratios) <= 10.5 if last else None)
    for f in commands:
        os.unlink(f"icon-{f}.svg")  # the peak RSS run's
        os.unlink(os.path.join("runs", str(f), f"icon-{f}.svg"))
    # An output with a second hard link is written in place, which needs the
    # whole document before a byte changes: the store streams it into an
    # unnamed file beside the output and copies it in.
    largest = sizes[-1]
    in_place(cfg, env, table, fmt_bytes(largest), cfg["icons"][str(largest)], largest)
    if cfg.get("icon_gib"):
        say("one whole run with a 1 GiB icon")
        argv = [cfg["badge_cli"], f"--image_path={cfg['icon_gib']}", "--filename=icon-gib.svg"]
        elapsed, _ = run_once(argv, env)
        rss, faults = peak_rss(cfg["peak_rss"], argv, env)
        os.unlink("icon-gib.svg")
        table.row("badge_cli with a 1 GiB icon (one run)", fmt_ns(elapsed),
                  f"peak RSS {fmt_bytes(rss)}, {faults} page faults",
                  f"RSS {rss / (1 << 30):.2f}× the icon", "RSS ≤ 8 MiB", rss <= 8 * MiB)
        in_place(cfg, env, table, "1 GiB", cfg["icon_gib"], 1 << 30)


def in_place(cfg, env, table, shown, icon, size):
    """Peak RSS of one badge_cli run whose output has a second hard link."""
    name = "in-place.svg"
    with open(name, "wb") as f:
        f.write(b"old")
    os.link(name, name + ".link")
    try:
        argv = [cfg["badge_cli"], f"--image_path={icon}", f"--filename={name}"]
        rss, faults = peak_rss(cfg["peak_rss"], argv, env)
        if os.stat(name).st_nlink != 2 or os.path.getsize(name) <= size:
            sys.exit("the in-place run did not write the linked file in place")
    finally:
        os.unlink(name)
        os.unlink(name + ".link")
    table.row(f"badge_cli with a {shown} icon, the output with a second hard link (written in place)", "",
              f"peak RSS {fmt_bytes(rss)}, {faults} page faults", f"RSS {rss / size:.2f}× the icon",
              "RSS ≤ 8 MiB", rss <= 8 * MiB)


# What the in-process rows run under: glibc's malloc as it comes, and two
# fixed settings that take its adaptive mmap threshold out of the picture.
ALLOCATORS = (
    ("glibc default", "", "blocks above the mmap threshold are mapped; it starts at 128 KiB and rises to "
                          "the size of each mapped block freed, up to 32 MiB, so 10 MiB buffers are reused "
                          "after the first iteration and 100 MiB ones fault in afresh every time"),
    ("fresh pages", "glibc.malloc.mmap_threshold=131072",
     "a fixed threshold: every large buffer is mapped and unmapped, so each iteration faults its pages in, "
     "as a whole run does"),
    ("reused memory", "glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=68719476736",
     "no mapping and no trimming: every iteration reuses the heap the first one grew, with no page faults"),
)


def growth_in_process(cfg, table):
    say("in-process growth under three allocator settings")
    sizes = cfg["bench_icon_sizes"]
    names = {s: f"BM_ToSvg_Icon/{s}" for s in sizes}
    pattern = "^(" + "|".join(names.values()) + ")$"
    results = {label: [] for label, _, _ in ALLOCATORS}
    for _ in range(cfg["rounds"]):
        for label, tunables, _ in ALLOCATORS:
            env = dict(os.environ)
            if tunables:
                env["GLIBC_TUNABLES"] = tunables
            results[label].append(bench(cfg["bench"], pattern, cfg["min_time"], env))
    for label, _, _ in ALLOCATORS:
        rounds = [r for r in results[label] if all(n in r for n in names.values())]
        if not rounds:
            continue
        for small, large in zip(sizes, sizes[1:]):
            ratios = [r[names[large]] / r[names[small]] for r in rounds]
            table.row(f"growth in process ({label}): toSvg, {fmt_bytes(small)} → {fmt_bytes(large)} icon",
                      f"{fmt_ns(statistics.median(r[names[small]] for r in rounds))} → "
                      f"{fmt_ns(statistics.median(r[names[large]] for r in rounds))}", "", fmt_spread(ratios))


def base64_floor(cfg, table):
    say("AVX2 base64 beside a copy of its output")
    names = ("BM_Avx2Encode/33554432", "BM_CopyOfEncodedSize/33554432")
    rounds = [bench(cfg["bench"], "^(BM_Avx2Encode|BM_CopyOfEncodedSize)/33554432$", cfg["min_time"])
              for _ in range(cfg["rounds"])]
    rounds = [r for r in rounds if all(n in r for n in names)]
    if not rounds:
        table.row("base64 with AVX2 over 32 MiB", "(no AVX2 here)")
        return
    ratios = [r[names[0]] / r[names[1]] for r in rounds]
    encode = statistics.median(r[names[0]] for r in rounds)
    copy = statistics.median(r[names[1]] for r in rounds)
    table.row("base64 with AVX2 over 32 MiB", f"{fmt_ns(encode)}, {32 * MiB / encode:.1f} GB/s in",
              f"memcpy of its 42.7 MiB output {fmt_ns(copy)}", fmt_spread(ratios), "≤ 1.3×",
              statistics.median(ratios) <= 1.3)


def other_benchmarks(cfg, table):
    """The rest of our benchmarks, once, with repetitions: no other side to
    interleave with."""
    say("the other benchmarks, once")
    ours = bench(cfg["bench"], ".", cfg["min_time"], repetitions=cfg["repetitions"])
    def row(name, measure):
        if name in ours:
            table.row(measure, fmt_ns(ours[name]))
    row("BM_ToSvg_SampleShadow", "sample_shadow's badge (rev. 3)")
    row("BM_ToSvg_Typical", "typical badge (rev. 2, build/passing), as a new string")
    row("BM_ToSvgInto_Typical", "typical badge, into a kept string")
    row("BM_ToSvg_CliDefault", "badge_cli's defaults (rev. 2)")
    row("BM_ToSvg_Text40", "badge with 40-byte label and value")
    row("BM_EmblemOptions_TypicalRun", "emblem's options: a run's words parsed, the options they name set up")
    row("BM_Cli11_OnlyTheOptionsUsed", "CLI11 set up by hand with only those options, the same words parsed")
    row("BM_ToSvg_Icon/2048", "badge with a 2 KiB icon (file read included)")
    for size, label in (("1048576", "1 MiB"), ("33554432", "32 MiB")):
        for bench_name, what in (("BM_EncodeDispatchedCore", "dispatched core"), ("BM_EncodeScalarCore", "scalar core"),
                                 ("BM_Encode", "into a new string")):
            name = f"{bench_name}/{size}"
            if name in ours:
                table.row(f"encode {label}, {what}", f"{int(size) / ours[name]:.2f} GB/s")
    for small, large, what in (("BM_ToText/1000", "BM_ToText/10000", "toText, 1,000 → 10,000 nodes"),
                               ("BM_ToText/10000", "BM_ToText/100000", "toText, 10,000 → 100,000 nodes"),
                               ("BM_Tokenizer/1000", "BM_Tokenizer/10000", "tokenizer, 1,000 → 10,000 parameters")):
        if small in ours and large in ours:
            table.row(f"growth: {what}", f"{fmt_ns(ours[small])} → {fmt_ns(ours[large])}", "",
                      f"{ours[large] / ours[small]:.1f}×")
    puts = [f"BM_TablePut/{n}" for n in (10, 50, 200)]
    if all(p in ours for p in puts):
        table.row("attribute table: time per put at 10 / 50 / 200 names",
                  " / ".join(fmt_ns(ours[p] / int(p.split("/")[1])) for p in puts))
    row("BM_AttributeTables_OneBadge", "attribute tables of one revision-3 badge (17)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--config", required=True)
    cfg = json.load(open(parser.parse_args().config))
    # The programs see a small, fixed environment: the same for every side.
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": cfg["work"], "LANG": "C.UTF-8"}
    os.chdir(os.path.join(cfg["work"], "run"))

    runs_table = Table("Whole runs")
    runs = whole_runs(cfg, env, runs_table)
    peers_whole_runs(cfg, env, runs_table)
    peers_table = Table("In process, beside the peers")
    peers_in_process(cfg, peers_table)
    memory_table = Table("Growth and memory")
    growth_whole_runs(cfg, env, memory_table)
    growth_in_process(cfg, memory_table)
    kernel_table = Table("Base64 at the memory floor")
    base64_floor(cfg, kernel_table)
    other_table = Table("Our other benchmarks (one run, no other side)")
    other_benchmarks(cfg, other_table)
    count_table = Table("Instructions (callgrind; they do not move with the load)")
    instructions(cfg, env, count_table)

    print(f"rounds: {cfg['rounds']}; whole runs: {cfg['pairs']} pairs per round after {cfg['warmup']} "
          f"unrecorded runs of each; peers warmed {cfg.get('peer_warm_ms', 0)} ms per badge, then "
          f"{cfg.get('peer_budget_ms', 0)} ms per badge per round; our benchmarks "
          f"{cfg['min_time']} s each per round; the floor ran {len(runs['floor'].times())} times; "
          f"every process on cores {cfg.get('cores', '(not pinned)')}.")
    for t in (runs_table, peers_table, memory_table, kernel_table, other_table, count_table):
        t.print()
    print("\nAllocator settings of the in-process growth rows:")
    for label, tunables, what in ALLOCATORS:
        print(f"- {label}{f' (GLIBC_TUNABLES={tunables})' if tunables else ''}: {what}.")
    if cfg.get("smoke"):
        print("\n(smoke run: every step ran, briefly; the numbers are not meant to be read)")


if __name__ == "__main__":
    main()
