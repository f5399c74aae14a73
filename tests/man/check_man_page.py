#!/usr/bin/env python3
"""The manual page against the README and the usage, and as groff reads it.

Usage: check_man_page.py --man FILE --readme INSTALLED-README --exe PROGRAM
       check_man_page.py --man FILE --render

The first form checks that the three say the same where they say the same
things: the exit statuses, word for word (markup aside), in the man page's
EXIT STATUS, the README's "Exit status" list and the "Exit status:" part of
`PROGRAM --help`; the settings, as the names in the man page's ENVIRONMENT
and in the README's table of variables; and the switches and the help
words, as the names in the man page's OPTIONS and in the README's table of
switches. The second form renders the page with groff's man macros and
every warning on, and fails on any warning; it exits 77 (skipped) where
groff is not installed.
"""

import argparse
import re
import shutil
import subprocess
import sys


def fail(message):
    print("check_man_page: " + message, file=sys.stderr)
    sys.exit(1)


def plain(text):
    """Roff or Markdown text as plain words: escapes and markup removed,
    blanks collapsed."""
    text = re.sub(r"\\f[BIRP]|\\f\[[A-Z]*\]|`", "", text)
    for escape, char in (("\\-", "-"), ("\\(aq", "'"), ("\\(lq", '"'), ("\\(rq", '"'),
                         ("\\e", "\\"), ("\\(ti", "~")):
        text = text.replace(escape, char)
    return " ".join(text.split())


def man_sections(page):
    """The man page's sections, by name, as lists of lines."""
    sections = {}
    current = None
    for line in page.splitlines():
        match = re.match(r'\.SH\s+"?([^"]*)"?\s*$', line)
        if match:
            current = sections.setdefault(match.group(1), [])
        elif current is not None and not line.startswith('.\\"'):
            current.append(line)
    return sections


def man_tags(lines):
    """The .TP entries of a section: tag (plain) -> body (plain)."""
    entries = {}
    i = 0
    while i < len(lines):
        if lines[i].strip() == ".TP" and i + 1 < len(lines):
            tag = re.sub(r"^\.(?:B|I|BR|RB|BI|IB|IR|RI)\s+", "", lines[i + 1])
            tag = plain(tag.replace('"', ""))
            body = []
            i += 2
            while i < len(lines) and not re.match(r"\.(TP|PP|SH|SS)\b", lines[i]):
                body.append(re.sub(r"^\.(?:B|I|BR|RB|BI|IB|IR|RI)\s+", "", lines[i]))
                i += 1
            entries[tag] = plain(" ".join(body))
        else:
            i += 1
    return entries


def readme_exit_statuses(readme):
    part = re.search(r"^### Exit status\n\n(.*?)(?:\n\n|\Z)", readme, re.M | re.S)
    if not part:
        fail("the README has no \"### Exit status\" list")
    statuses = {}
    for item in re.split(r"^- ", part.group(1), flags=re.M)[1:]:
        status, _, text = item.partition(": ")
        statuses[plain(status)] = plain(text)
    return statuses


def usage_exit_statuses(usage):
    part = usage.split("\nExit status:\n", 1)
    if len(part) != 2:
        fail("the usage has no \"Exit status:\" part")
    statuses = {}
    status = None
    for line in part[1].split("\n\n", 1)[0].splitlines():
        match = re.match(r"  (\d[\d, ]*\d|\d)(?:\s{2,}(.*))?$", line)
        if match:
            status = match.group(1)
            statuses[status] = match.group(2) or ""
        elif status is not None:
            statuses[status] += " " + line
    return {s: plain(t) for s, t in statuses.items()}


def readme_table_names(readme, heading):
    """The names in the first column of the README table whose header row
    begins with `heading`."""
    table = re.search(r"^\| " + heading + r" \|.*\n\|[- |]+\n((?:\|.*\n)+)", readme, re.M)
    if not table:
        fail("the README has no table headed \"%s\"" % heading)
    return {re.match(r"\| `([^`]+)`", row).group(1) for row in table.group(1).splitlines()}


def compare(what, ours, theirs, where):
    """Fails unless the man page's `ours` and `where`'s `theirs` (two dicts,
    or two sets) are the same, naming each difference."""
    if ours == theirs:
        return
    lines = ["the %s differ between the man page and %s:" % (what, where)]
    if isinstance(ours, dict):
        for key in sorted(set(ours) | set(theirs)):
            if ours.get(key) != theirs.get(key):
                lines.append("  %s:\n    man page: %s\n    %s: %s"
                             % (key, ours.get(key), where, theirs.get(key)))
    else:
        lines += ["  only in the man page: " + n for n in sorted(ours - theirs)]
        lines += ["  only in %s: %s" % (where, n) for n in sorted(theirs - ours)]
    fail("\n".join(lines))


def check_agreement(page, readme, exe):
    sections = man_sections(page)
    for name in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT", "FILES",
                 "EXIT STATUS", "EXAMPLES"):
        if name not in sections:
            fail("the man page has no %s section" % name)
    usage = subprocess.run([exe, "--help"], capture_output=True, check=True).stdout.decode("ascii")

    statuses = man_tags(sections["EXIT STATUS"])
    compare("exit statuses", statuses, readme_exit_statuses(readme), "the README")
    compare("exit statuses", statuses, usage_exit_statuses(usage), "the usage")

    settings = set(man_tags(sections["ENVIRONMENT"]))
    compare("settings", settings, readme_table_names(readme, "Variable"), "the README")

    options = set(man_tags(sections["OPTIONS"]))
    switches = {o.split(":")[0] for o in options if o.startswith("//")}
    compare("switches", switches, {s.split(":")[0] for s in readme_table_names(readme, "Switch")},
            "the README")
    words = {w.strip() for o in options if not o.startswith("//") for w in o.split(",")}
    synopsis = re.findall(r"^(?:Usage:)? +tablecount (-.*?)(?: {2,}|$)", usage, re.M)
    compare("help and version words", words,
            {w for line in synopsis for w in line.split(" | ")}, "the usage")
    missing = {w for w in words if "`%s`" % w not in readme and "`tablecount %s`" % w not in readme}
    if missing:
        fail("the README does not name the words " + ", ".join(sorted(missing)))
    print("check_man_page: the exit statuses, settings, switches and help words agree "
          "(%d, %d, %d, %d)" % (len(statuses), len(settings), len(switches), len(words)))


def check_rendering(path):
    groff = shutil.which("groff")
    if not groff:
        print("check_man_page: groff is not installed (Debian's groff-base); skipped")
        sys.exit(77)
    done = subprocess.run([groff, "-man", "-Tutf8", "-ww", "-z", path], capture_output=True)
    if done.returncode != 0 or done.stderr:
        fail("groff finds fault with the man page:\n" + done.stderr.decode("utf-8", "replace"))
    print("check_man_page: groff renders the man page without a warning")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--man", required=True)
    parser.add_argument("--readme")
    parser.add_argument("--exe")
    parser.add_argument("--render", action="store_true")
    args = parser.parse_args()
    if args.render:
        check_rendering(args.man)
        return
    if not args.readme or not args.exe:
        parser.error("--readme and --exe are needed without --render")
    with open(args.man, encoding="utf-8") as f:
        page = f.read()
    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    check_agreement(page, readme, args.exe)


if __name__ == "__main__":
    main()
