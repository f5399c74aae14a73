#!/usr/bin/env python3
"""The fault sweep: the complete unattended run, once with each platform call
failing in turn, and once with each write cut short.

Usage: fault_sweep.py --exe PATH-TO-tablecount-fault [--every K] [--jobs J]
       [--setting plain|trace-file|info]

First a clean run counts the platform calls. Then, for N from 1 to that
count, call N fails with an error that fits it (a full disk for writes,
access denied or a sharing violation for creates and opens, a bad handle for
closes, seeks and duplicates, a read fault for reads), and then each write in
turn is cut to half its length. --every K runs only every Kth of these
(a sample). Each run must end in one of the allowed ways:

- through the error report: a stop box last, exit code 0, nothing on the
  standard streams, and a log that holds exactly the report (plus 0x1A)
  when the box says it was saved;
- normally: MAIN returned after the last table, exit code 0;
- with an unrecoverable error: exit code 1 and its message on standard error.

Anything else is a fault: a crash, a hang, a sanitizer report, memory left
allocated at the end, a changed file other than A1.dbf to A255.dbf and
qnerror.log, a table file holding other bytes than an empty table's while
the run went on past it as if it had been made, or a failed or short write
of a table being made reported as another error than a write error. Prints
a summary table and exits non-zero on any fault.
"""

import argparse
import collections
import concurrent.futures
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile

STOP_TITLE = "Corvel for Quillon Error"
# Thousands of runs each make 255 files: a memory file system where there is one.
SCRATCH = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
SENTINELS = {"A0.dbf": b"sentinel zero", "A256.dbf": b"sentinel 256", "notes.txt": b"keep me"}

# Calls that cannot fail on Windows (they return nothing or cannot report a
# failure), so failing them would test nothing the program can meet.
CANNOT_FAIL = {"GetLocalTime", "GetStartupInfoA", "GetLastError", "ExitProcess"}

ERROR_FOR_KIND = {
    "WriteFile": [112],        # disk full
    "CreateFileA": [5, 32],    # access denied, sharing violation
    "CloseHandle": [6, 30],    # invalid handle (kept), a write-back error (closed all the same)
    "SetFilePointer": [6],
    "DuplicateHandle": [6],
    "GetFileSize": [6],
    "SetEndOfFile": [6],
    "GetFileType": [6],
    "ReadFile": [30],          # read fault
    "GetFileAttributesA": [2],  # not found
}


def empty_table(date):
    fields = [("PAGENO", "N", 13, 0), ("ITEM", "N", 10, 0), ("BILLREF", "C", 10, 0),
              ("UNIT", "C", 4, 0), ("TOTAMTSECT", "N", 16, 3), ("TOTAMTS", "N", 16, 3),
              ("TOTSRAMTS", "N", 16, 3)]
    out = bytes([0x03, (date.year - 1900) % 256, date.month, date.day])
    out += bytes(4) + bytes([0x02, 0x01, 0x56, 0x00]) + bytes(20)
    for name, ftype, length, dec in fields:
        out += name.encode().ljust(11, b"\0") + ftype.encode() + bytes(4)
        out += bytes([length, dec]) + bytes(14)
    return out + bytes([0x0D, 0x00, 0x1A])


def parse_boxes(path):
    import json
    boxes = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                boxes.append(json.loads(line))
    return boxes


# The settings that take a start-up path of their own, beside the plain run:
# the program's arguments and environment. "{root}" stands for the run's own
# folder outside the one it works in.
SETTINGS = {
    "plain": ([], {}),
    "trace-file": ([], {"QN_TR_OUTPUT": "{root}/trace.txt"}),
    "info": (["//INFO"], {}),
}
# What //INFO adds on standard error: the identification lines at the start
# and the memory report at the end (without a warning of blocks left).
INFO_LINES = re.compile(rb"\A(?:(?:Terminal|Version|Operating system|Available memory): "
                        rb"[^\r\n]*\r\n)+")
INFO_REPORT = re.compile(rb"\r\n-{40}\r\nTotal memory allocated: \d+ bytes \(\d+ blocks\)"
                         rb"\r\n\Z")
# What a trace file that cannot be made (a failed call on its way) says,
# once, at the start of standard error; the run then goes on without it.
TRACE_REFUSED = re.compile(rb"\AQN_TR_OUTPUT: cannot open [^\r\n]*\r?\n")


def run_once(exe, env_extra, timeout=120, setting="plain"):
    """Runs the program in a fresh folder with one of SETTINGS; returns a
    dict of what happened, the standard error stream without what the
    setting itself writes there."""
    root = tempfile.mkdtemp(prefix="qn-sweep-", dir=SCRATCH)
    args, setting_env = SETTINGS[setting]
    folder = os.path.join(root, "run")
    os.mkdir(folder)
    try:
        for name, data in SENTINELS.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        boxes_path = os.path.join(root, "boxes")
        calls_path = os.path.join(root, "calls")
        allocations_path = os.path.join(root, "allocations")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QN_", "DISPLAY", "WAYLAND"))}
        env.update({"QN_MSGBOX": "ok", "QN_MSGBOX_LOG": boxes_path, "QN_FAULT_CALLS": calls_path,
                    "QN_FAULT_ALLOCS": allocations_path})
        env.update({k: v.replace("{root}", root) for k, v in setting_env.items()})
        env.update(env_extra)
        dates = {datetime.date.today()}
        try:
            proc = subprocess.run([exe] + args, cwd=folder, env=env, capture_output=True,
                                  timeout=timeout)
            code, out, err = proc.returncode, proc.stdout, proc.stderr
        except subprocess.TimeoutExpired:
            code, out, err = "timeout", b"", b""
        if setting == "info":
            err = INFO_REPORT.sub(b"", INFO_LINES.sub(b"", err))
        elif setting == "trace-file":
            err = TRACE_REFUSED.sub(b"", err)
        dates.add(datetime.date.today())
        files = {}
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            files[name] = open(path, "rb").read() if os.path.isfile(path) else None
        calls = []
        if os.path.exists(calls_path):
            with open(calls_path) as f:
                for line in f:
                    n, name, ok, a = line.split()
                    calls.append((name, ok == "ok", int(a)))
        allocations = None
        if os.path.exists(allocations_path):
            with open(allocations_path) as f:
                allocations = int(f.read())
        return {"code": code, "stdout": out, "stderr": err, "boxes": parse_boxes(boxes_path),
                "files": files, "calls": calls, "allocations": allocations, "dates": dates}
    finally:
        shutil.rmtree(root, ignore_errors=True)


def judge(result, lost_box=None):
    """Returns (ending, problems): the kind of ending and what broke the rules.

    `lost_box` is (position, box) for a box whose MessageBoxA call was made
    to fail: it could not be shown, so the transcript lacks it.
    """
    problems = []
    code, err, boxes = result["code"], result["stderr"], list(result["boxes"])
    if lost_box is not None and lost_box[0] <= len(boxes) + 1:
        boxes.insert(lost_box[0] - 1, lost_box[1])
    text_err = err.decode("latin-1")
    if code == "timeout":
        return "hang", ["the run did not end"]
    if isinstance(code, int) and code < 0:
        return "crash", ["killed by signal %d" % -code]
    if re.search(r"Sanitizer|runtime error:", text_err):
        problems.append("sanitizer report: " + text_err[:300])
    if "WARNING! Memory allocated but not released" in text_err:
        problems.append("memory left allocated at the end")
    if result["stdout"]:
        problems.append("output on standard output")

    stop = boxes[-1] if boxes and boxes[-1]["title"] == STOP_TITLE else None
    infos = [b for b in boxes if b["title"] != STOP_TITLE]
    if any(b["title"] == STOP_TITLE for b in boxes[:-1]):
        problems.append("more than one stop box")
    expected_counts = [str(i) for i in range(1, len(infos) + 1)]
    if [b["text"] for b in infos] != expected_counts:
        problems.append("information boxes out of order")

    if code == 1:
        m = re.search(r"Unrecoverable error (\d+)", text_err)
        ending = "unrecoverable %s" % (m.group(1) if m else "?")
        if not m:
            problems.append("exit code 1 without the unrecoverable-error message")
    elif code == 0 and stop is not None and stop.get("lost"):
        ending = "report (the stop box could not be shown)"
        if err:
            problems.append("output on standard error: " + text_err[:200])
    elif code == 0 and stop is not None:
        lines = stop["text"].split("\r")
        ending = "report: %s; %s" % (lines[0], " ".join(l for l in lines[4:] if l))
        if err:
            problems.append("output on standard error: " + text_err[:200])
        log = result["files"].get("qnerror.log")
        if lines[2] == "Error log saved to qnerror.log file":
            if log != stop["text"].encode("latin-1") + b"\x1a":
                problems.append("the box says the log was saved, but it holds other bytes")
        elif lines[2] != "Error log could not be saved to qnerror.log file":
            problems.append("unexpected third line: " + lines[2])
    elif code == 0:
        ending = "normal end after %d boxes" % len(infos)
        if len(infos) != 255:
            problems.append("MAIN ended without an error before the last table")
        if err:
            problems.append("output on standard error: " + text_err[:200])
    else:
        return "exit code %s" % code, problems + ["an ending that is not allowed"]

    files = result["files"]
    for name, data in SENTINELS.items():
        if files.get(name) != data:
            problems.append("%s was changed" % name)
    allowed = set(SENTINELS) | {"qnerror.log"} | {"A%d.dbf" % n for n in range(1, 256)}
    for name in files:
        if name not in allowed:
            problems.append("an unexpected file %s" % name)
    good = [empty_table(d) for d in result["dates"]]
    tables = sorted(int(n[1:-4]) for n in files if re.fullmatch(r"A\d+\.dbf", n))
    tables = [n for n in tables if 1 <= n <= 255]
    if tables != list(range(1, len(tables) + 1)):
        problems.append("the tables made are not A1 to An in order")
    # The run stopped in a creation: reported with DBCREATE above MAIN at line
    # 22, or ended by an unrecoverable error raised there (MAIN(22) the first
    # frame below the current one).
    stopped_in_creation = (
        (stop is not None and "Called from DBCREATE(0) Called from MAIN(22)" in ending) or
        (code == 1 and text_err.partition("Called from ")[2].startswith("MAIN(22)")))
    for n in tables:
        if files["A%d.dbf" % n] not in good:
            created_last = n == tables[-1]
            if not (created_last and stopped_in_creation):
                problems.append("A%d.dbf holds other bytes, and the run went on" % n)
    return ending, problems


def run_and_judge(exe, judge_run, env, context, setting):
    """One run of the sweep and its verdict: judge_run(result, context)."""
    return judge_run(run_once(exe, env, setting=setting), context)


def sweep(exe, plan, judge_run, jobs, setting="plain"):
    """Runs every (label, group, env, context) of `plan`, `jobs` at a time,
    with the setting, and judges each with judge_run(result, context).
    Returns the outcomes
    (ending -> Counter of groups) and the faults (label, group, ending,
    problems)."""
    outcomes = collections.OrderedDict()
    faults = []
    # Worker processes, not threads: a run takes the program only a few
    # milliseconds, so reading and judging its record is most of the work,
    # and threads would wait for one another to do it. Each run is judged
    # where it ran, so that only its verdict comes back.
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(run_and_judge, exe, judge_run, env, context, setting):
                   (label, group)
                   for label, group, env, context in plan}
        for future in concurrent.futures.as_completed(futures):
            label, group = futures[future]
            ending, problems = future.result()
            outcomes.setdefault(ending, collections.Counter())[group] += 1
            if problems:
                faults.append((label, group, ending, problems))
    return outcomes, faults


def print_summary(outcomes, faults, runs, every, column):
    """Prints the table of endings and the faults by group and problem;
    returns the exit status."""
    print("\n%d runs (%s)" % (runs, "all" if every == 1 else "every %dth" % every))
    print("%-6s  %-78s  %s" % ("runs", "ending", column))
    # Most first, and equal counts by name, so that two sweeps of the same
    # program print the same table whatever order their runs ended in.
    for ending, groups in sorted(outcomes.items(), key=lambda e: (-sum(e[1].values()), e[0])):
        detail = ", ".join("%s x%d" % (k, c)
                           for k, c in sorted(groups.items(), key=lambda g: (-g[1], g[0])))
        print("%-6d  %-78s  %s" % (sum(groups.values()), ending.replace("\r", " "), detail))
    if faults:
        print("\n%d runs ended in a way that is not allowed; by group and problem:"
              % len(faults))
        kinds = collections.OrderedDict()
        for label, group, ending, problems in sorted(faults):
            for problem in problems:
                key = (group, re.sub(r"A\d+\.dbf", "An.dbf", problem))
                kinds.setdefault(key, []).append("%s -> %s" % (label, ending))
        for (group, problem), examples in kinds.items():
            print("  %5d  %s: %s\n         e.g. %s" % (len(examples), group, problem,
                                                      examples[0]))
        return 1
    print("\nevery run ended in an allowed way")
    return 0


def usable_cpus():
    """The number of CPUs this process may run on (as taskset or a cpuset
    allows) where the system tells it, else every CPU of the machine."""
    if hasattr(os, "sched_getaffinity"):
        return len(os.sched_getaffinity(0))
    return os.cpu_count() or 2


def parse_options():
    """The options of a sweep: --exe (made absolute), --every K, --jobs J
    (by default one job for each CPU the sweep may run on)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True,
                        help="the fault-injecting build of the program, tablecount-fault")
    parser.add_argument("--every", type=int, default=1, metavar="K",
                        help="run only every Kth run of the sweep, a sample (default: 1, "
                             "every run)")
    parser.add_argument("--jobs", type=int, default=usable_cpus(), metavar="J",
                        help="runs at a time (default: one for each CPU the sweep may run "
                             "on, %(default)s here)")
    parser.add_argument("--setting", choices=sorted(SETTINGS), default="plain",
                        help="run with a setting that takes a start-up path of its own: "
                             "QN_TR_OUTPUT naming a file (trace-file), or the //INFO switch "
                             "(info); the box log is named in every run (default: plain)")
    options = parser.parse_args()
    options.exe = os.path.abspath(options.exe)
    return options


def judge_fault(result, context):
    """judge() for a run with a failed or short call of `kind`: a write that
    fails or falls short and ends the run in DBCREATE is a write of the table
    being made, reported for what it is."""
    kind, lost = context
    ending, problems = judge(result, lost)
    if (kind in ("WriteFile", "short WriteFile") and "DBCREATE(0)" in ending
            and not ending.startswith("report: Error: Write error;")):
        problems.append("a failed write of a table being made was not a write error")
    return ending, problems


def main():
    options = parse_options()
    exe = options.exe

    clean = run_once(exe, {}, setting=options.setting)
    ending, problems = judge(clean)
    print("clean run: %s, %d platform calls" % (ending, len(clean["calls"])))
    if problems or not ending.startswith("report: Error: Open error"):
        print("the clean run itself is wrong:", ending, problems)
        return 1
    calls = clean["calls"]

    plan = []
    box_number = 0
    for n, (kind, _, _) in enumerate(calls, start=1):
        lost = None
        if kind == "MessageBoxA":
            box_number += 1
            lost = (box_number, dict(clean["boxes"][box_number - 1], lost=True))
        if kind in CANNOT_FAIL:
            continue
        errors = ERROR_FOR_KIND.get(kind, [5])
        error = errors[n % len(errors)]
        plan.append(("call %d %s fails with %d" % (n, kind, error), kind,
                     {"QN_FAULT_CALL": str(n), "QN_FAULT_ERROR": str(error)}, (kind, lost)))
    writes = [a for kind, _, a in calls if kind == "WriteFile"]
    for k, count in enumerate(writes, start=1):
        plan.append(("write %d of %d bytes cut to %d" % (k, count, count // 2), "short WriteFile",
                     {"QN_FAULT_KIND": "WriteFile", "QN_FAULT_CALL": str(k),
                      "QN_FAULT_SHORT": str(count // 2)}, ("short WriteFile", None)))
    plan = plan[::options.every]

    outcomes, faults = sweep(exe, plan, judge_fault, options.jobs,
                             options.setting)
    return print_summary(outcomes, faults, len(plan), options.every,
                         "failed calls that led to it")

if __name__ == "__main__":
    sys.exit(main())
