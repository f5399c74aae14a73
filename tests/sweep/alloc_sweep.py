#!/usr/bin/env python3
"""The allocation-failure sweep: the complete unattended run, once with each
allocation of the counting allocator failing in turn, and once with memory
running out for good at each allocation.

Usage: alloc_sweep.py --exe PATH-TO-tablecount-fault [--every K] [--jobs J]
       [--setting plain|trace-file|info]

First a clean run counts the allocations (M). Then, for N from 1 to M, the
Nth allocation fails (QN_FAULT_ALLOC=N), and every allocation from the Nth
on fails (QN_FAULT_ALLOC_FROM=N). --every K runs only every Kth of these
(a sample). Each run must end in one of the allowed ways:

- with the unrecoverable error 9009: exit code 1 and on standard error
  exactly an empty line, "Unrecoverable error 9009: Memory allocation
  failure" and the "Called from" lines of the frames that stood below the
  current one, down to the bottom frame (MAIN, or ERRORSYS at start-up);
  the run ended at the allocation that failed (it asked for N, no more);
- through the error report or normally, where the failure was absorbed,
  by the rules of the fault sweep.

Anything else is a fault, as in the fault sweep: a crash, a hang, a
sanitizer report, memory left allocated at the end, output on standard
output, a changed file other than A1.dbf to A255.dbf and qnerror.log, or a
table file holding other bytes than an empty table's while the run went on
past it as if it had been made. Prints a summary table and exits non-zero on
any fault.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fault_sweep import judge, parse_options, print_summary, run_once, sweep  # noqa: E402

MESSAGE = "\r\nUnrecoverable error 9009: Memory allocation failure\r\n"
FRAME = re.compile(r"Called from ([A-Z_]+)\((\d+)\)\r\n")
BOTTOM_FRAMES = {"MAIN", "ERRORSYS"}


def judge_exhaustion(result, n):
    """Returns (ending, problems) for a run whose allocation n failed first."""
    ending, problems = judge(result)
    if result["code"] != 1:
        return ending, problems
    err = result["stderr"].decode("latin-1")
    if not err.startswith(MESSAGE):
        return ending, problems + ["exit code 1 without the 9009 message: " + err[:200]]
    rest = err[len(MESSAGE):]
    frames = []
    while rest:
        m = FRAME.match(rest)
        if not m:
            problems.append("standard error holds more than the message: " + rest[:200])
            break
        frames.append("%s(%s)" % (m.group(1), m.group(2)))
        rest = rest[m.end():]
    if frames and frames[-1].split("(")[0] not in BOTTOM_FRAMES:
        problems.append("the frames do not go down to the bottom frame: " + " ".join(frames))
    if result["allocations"] != n:
        problems.append("the run did not end at the allocation that failed")
    return "9009, called from: %s" % (" ".join(frames) or "(no frame below the current one)"), \
        problems


def main():
    options = parse_options()
    exe = options.exe
    started = time.monotonic()

    clean = run_once(exe, {}, setting=options.setting)
    ending, problems = judge(clean)
    count = clean["allocations"]
    print("clean run: %s, %s allocations" % (ending, count))
    if problems or not ending.startswith("report: Error: Open error") or not count:
        print("the clean run itself is wrong:", ending, problems)
        return 1

    plan = [("allocation %d fails" % n, "one fails", {"QN_FAULT_ALLOC": str(n)}, n)
            for n in range(1, count + 1)]
    plan += [("allocations from %d on fail" % n, "all from N fail",
              {"QN_FAULT_ALLOC_FROM": str(n)}, n) for n in range(1, count + 1)]
    plan = plan[::options.every]

    outcomes, faults = sweep(exe, plan, judge_exhaustion, options.jobs,
                             options.setting)
    status = print_summary(outcomes, faults, len(plan), options.every,
                           "how the allocations failed")
    print("%.0f s with %d jobs" % (time.monotonic() - started, options.jobs))
    return status

if __name__ == "__main__":
    sys.exit(main())
