#!/usr/bin/env python3
"""The start of emblem's twin, which takes batches and `emblem serve`, for
one or more builds of emblem side by side (say, before and after a change).

For each program it reports, once: the shared libraries its twin maps when
the service has started, and the system calls of a small batch (strace -f
-c). Then, in interleaved rounds whose order rotates, every process pinned
to the same cores (taskset): the whole run of a batch of SVG badges into a
fresh folder in memory, and the time from starting `emblem serve` to its
"listening" line. Times are min / median / max over the rounds, with the
load average before and after; the ratio of each program to the first is
taken within each round.

    bench/twin_start.py [--rounds N] [--badges N] [--cores LIST] EMBLEM...
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def batch_input(folder, count):
    path = os.path.join(folder, "badges.jsonl")
    with open(path, "w") as out:
        for i in range(count):
            out.write('{"label": "build %d", "value": "passing", "output": "b%d.svg"}\n' % (i, i))
    return path


def run_batch(cores, emblem, lines, place):
    target = tempfile.mkdtemp(dir=place)
    start = time.perf_counter()
    subprocess.run(["taskset", "-c", cores, emblem, "--batch", lines], cwd=target, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = time.perf_counter() - start
    shutil.rmtree(target)
    return took


def start_service(cores, emblem):
    start = time.perf_counter()
    service = subprocess.Popen(["taskset", "-c", cores, emblem, "serve", "--listen", "127.0.0.1:0",
                                "--access-log", "off", "--threads", "1"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    line = service.stderr.readline()
    took = time.perf_counter() - start
    if b"listening" not in line:
        service.kill()
        sys.exit("emblem serve did not start: %r" % line)
    return service, took


def stop(service):
    service.send_signal(signal.SIGTERM)
    service.wait()


def libraries_of(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return sorted({line.split()[-1] for line in maps if ".so" in line.split()[-1]})


def system_calls(cores, emblem, lines, place):
    target = tempfile.mkdtemp(dir=place)
    report = subprocess.run(["taskset", "-c", cores, "strace", "-f", "-c", emblem, "--batch", lines], cwd=target,
                            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    shutil.rmtree(target)
    total = [line for line in report.splitlines() if line.rstrip().endswith("total")]
    return int(total[-1].split()[3]) if total else -1


def summary(values, scale=1.0, unit="ms"):
    return "%.2f / %.2f / %.2f %s" % (min(values) * scale, statistics.median(values) * scale,
                                      max(values) * scale, unit)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--badges", type=int, default=100)
    parser.add_argument("--cores", default="2,3")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    programs = [os.path.abspath(p) for p in args.programs]
    place = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(dir=place)
    try:
        lines = batch_input(work, args.badges)
        print("load average before: %.2f %.2f %.2f" % os.getloadavg())
        for emblem in programs:
            service, _ = start_service(args.cores, emblem)
            try:
                libs = libraries_of(service.pid)
            finally:
                stop(service)
            calls = system_calls(args.cores, emblem, lines, work)
            print("%s: serve maps %d shared objects; a batch of %d makes %d system calls"
                  % (emblem, len(libs), args.badges, calls))
        batch = {p: [] for p in programs}
        serve = {p: [] for p in programs}
        for round_ in range(args.rounds):
            shift = round_ % len(programs)
            for emblem in programs[shift:] + programs[:shift]:
                batch[emblem].append(run_batch(args.cores, emblem, lines, work))
                service, took = start_service(args.cores, emblem)
                stop(service)
                serve[emblem].append(took)
        first = programs[0]
        for emblem in programs:
            print("%s:" % emblem)
            print("  batch of %d SVG badges: %s" % (args.badges, summary(batch[emblem], 1000)))
            print("  serve to listening:     %s" % summary(serve[emblem], 1000))
            if emblem != first:
                print("  ratio to the first, batch: %s" % summary(
                    [a / b for a, b in zip(batch[emblem], batch[first])], unit="x"))
                print("  ratio to the first, serve: %s" % summary(
                    [a / b for a, b in zip(serve[emblem], serve[first])], unit="x"))
        print("load average after: %.2f %.2f %.2f" % os.getloadavg())
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
