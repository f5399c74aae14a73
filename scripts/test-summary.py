#!/usr/bin/env python3
"""The short account of one CTest run, for scripts/test.sh.

Usage: test-summary.py JUNIT-XML CTEST-LOG NAME SECONDS CTEST-STATUS

Reads the JUnit file that `ctest --output-junit` wrote and the console log
of the same run, and prints
  - one line: the result, the time and the counts;
  - a line "skipped: NAME: TEST (REASON)" for each test that skipped itself,
    with the reason it gave;
  - for each failed test, its kind of failure (from the log: Failed,
    Timeout, SEGFAULT...) and the end of its output.
Exits 1 when a test failed, when CTest failed otherwise (its log's end is
printed), or when the JUnit file is missing or unreadable.
"""

import re
import sys
import xml.etree.ElementTree as ET

OUTPUT_LINES = 80


def skip_reason(text):
    """The reason a test gave for skipping itself: unittest's "skipped '...'",
    else the last line it printed."""
    match = re.search(r" \.\.\. skipped '(.*)'$", text or "", re.M)
    if match:
        return match.group(1)
    lines = [line.strip() for line in (text or "").splitlines() if line.strip()]
    return lines[-1] if lines else "no reason given"


def failure_kinds(log_text):
    """The kind of each failed test, from the list at the end of the log."""
    kinds = {}
    for match in re.finditer(r"^\s*\d+ - (\S+) \(([^)]*)\)$", log_text, re.M):
        kinds[match.group(1)] = match.group(2)
    return kinds


def tail(text, count):
    lines = (text or "").rstrip("\n").splitlines()
    if len(lines) > count:
        return ["(%d lines before these)" % (len(lines) - count)] + lines[-count:]
    return lines


def main():
    junit, log, name, seconds, status = sys.argv[1:6]
    status = int(status)
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            log_text = f.read()
    except OSError:
        log_text = ""
    try:
        cases = ET.parse(junit).getroot().findall("testcase")
    except (OSError, ET.ParseError) as e:
        print("FAILED (%s s): CTest wrote no result (%s)" % (seconds, e))
        for line in tail(log_text, OUTPUT_LINES):
            print("   " + line)
        return 1

    failed = [c for c in cases if c.get("status") == "fail"]
    skipped = [c for c in cases if c.get("status") in ("notrun", "disabled")]
    passed = len(cases) - len(failed) - len(skipped)
    counts = "%d tests: %d passed, %d skipped, %d failed" % (
        len(cases), passed, len(skipped), len(failed))
    ok = not failed and status == 0 and cases
    print("%s (%s s), %s" % ("ok" if ok else "FAILED", seconds, counts))
    for case in skipped:
        print("skipped: %s: %s (%s)" % (name, case.get("name"),
                                        skip_reason(case.findtext("system-out"))))
    kinds = failure_kinds(log_text)
    for case in failed:
        test = case.get("name")
        print("--- %s: %s (%s); its output:" % (name, test, kinds.get(test, "Failed")))
        for line in tail(case.findtext("system-out"), OUTPUT_LINES):
            print("   " + line)
    if not ok and not failed:
        print("--- CTest ended with exit code %d; the end of its log:" % status)
        for line in tail(log_text, OUTPUT_LINES):
            print("   " + line)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
