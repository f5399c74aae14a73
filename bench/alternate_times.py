#!/usr/bin/env python3
"""Times two programs run alternately, each in a folder of its own, pinned to
one CPU so that the figures hold still, and prints the median wall time of
each and the ratio of the first to the second.

Usage: alternate_times.py [--runs N] [--cpu C] [--folder DIR] NAME1 EXE1 NAME2 EXE2

Each program runs a few times unmeasured first, so that both meet the same
warm caches and the same files left from the run before. The times include
the start of the process, as a user meets it.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

WARM_UP = 5


def run_once(exe, folder):
    start = time.perf_counter_ns()
    subprocess.run([exe], cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter_ns() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--cpu", type=int, default=os.cpu_count() - 1)
    parser.add_argument("--folder", default=None)
    parser.add_argument("programs", nargs=4, metavar="NAME EXE")
    args = parser.parse_args()
    names, exes = args.programs[0::2], args.programs[1::2]
    if hasattr(os, "sched_setaffinity"):
        # The children inherit the affinity.
        os.sched_setaffinity(0, {args.cpu})
        pinned = f"pinned to CPU {args.cpu}"
    else:
        pinned = "not pinned (no sched_setaffinity here)"
    base = args.folder or tempfile.mkdtemp()
    folders = []
    for name in names:
        folder = os.path.join(base, "time-" + name)
        os.makedirs(folder, exist_ok=True)
        folders.append(folder)
    for _ in range(WARM_UP):
        for exe, folder in zip(exes, folders):
            run_once(exe, folder)
    times = [[], []]
    for _ in range(args.runs):
        for i in range(2):
            times[i].append(run_once(exes[i], folders[i]))
    medians = [statistics.median(t) / 1e6 for t in times]
    print(f"== wall time, median of {args.runs} alternate runs, {pinned}: "
          f"{names[0]} {medians[0]:.2f} ms, {names[1]} {medians[1]:.2f} ms, "
          f"ratio {medians[0] / medians[1]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
