#!/usr/bin/env python3
"""The layer check: each target of src/ includes only the headers of the
targets it declares.

Usage: check_layers.py --src DIR --table FILE

The table, which the build writes at configure time (see the top-level
CMakeLists.txt), names every target whose sources lie under src/, with the
targets it links (its declared dependencies) and the files it lists, headers
included, as paths under src/:

    target qn_files
    deps qn_core qn_platform
    file files/file_layer.cc
    file files/file_layer.h

Each `#include "a/b.h"` of a listed file that names a file under src/ must
name a file that the including target itself lists, or one that a target it
declares lists. Linking a library that links the included one is not
enough: every layer a target includes is declared by that target. An
include of a file under src/ that no target lists, or of a layer folder's
file that does not exist, is an error too, as is a header under src/ that
no target lists (its includes would go unchecked).

The operating system's headers (windows.h, unistd.h, sys/... and the like,
see OS_HEADERS) are included, and the system is told apart with _WIN32, only
by the platform and the process entries (OS_HEADER_USERS).

Exits 0 when every rule holds; otherwise lists each break, one a line, as
"FILE:LINE: ...", and exits 1.
"""

import argparse
import os
import re
import sys

# Headers that only the OS's own code includes.
OS_HEADERS = re.compile(
    r"^(windows|winbase|winnt|winuser|shellapi|io|direct|unistd|fcntl|poll|signal|csignal|dlfcn|"
    r"dirent|termios|pty|pthread|spawn|pwd|grp|netdb|utime)\.h$|^csignal$|"
    r"^(sys|arpa|netinet|gtk|gdk|glib|X11)/")

# The files and folders (paths under src/, a folder ending in '/') that may
# include OS headers and test _WIN32: the platform (the test support's OS
# parts included) and the process entries.
OS_HEADER_USERS = ("platform/", "driver/entry_posix.cc", "driver/entry_win32.cc",
                   "driver/entry_fault_posix.cc")

# A test of which system the build is for.
SYSTEM_TEST = re.compile(r"\b_WIN32\b")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def read_table(path):
    """The targets of the table: name -> {"deps": [...], "files": [...]}."""
    targets = {}
    current = None
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            words = line.split()
            if not words:
                continue
            if words[0] == "target" and len(words) == 2:
                current = targets.setdefault(words[1], {"deps": [], "files": []})
            elif current is not None and words[0] == "deps":
                current["deps"].extend(words[1:])
            elif current is not None and words[0] == "file" and len(words) == 2:
                current["files"].append(words[1])
            else:
                raise ValueError(f"{path}:{number}: not a line of the table: {line.rstrip()}")
    return targets


def includes(path):
    """(line number, "<" or '"', name) of each #include of the file."""
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def may_include_os_headers(name):
    return any(name.startswith(user) if user.endswith("/") else name == user
               for user in OS_HEADER_USERS)


def check(src, targets):
    """The breaks of the rules, as "FILE:LINE: ..." lines."""
    owners = {}
    for target, entry in targets.items():
        for name in entry["files"]:
            owners.setdefault(name, set()).add(target)
    layers = {entry.name for entry in os.scandir(src) if entry.is_dir()}
    breaks = []
    for target, entry in sorted(targets.items()):
        allowed = {target} | set(entry["deps"])
        for name in entry["files"]:
            path = os.path.join(src, name)
            if not os.path.isfile(path):
                breaks.append(f"src/{name}: listed by {target}, but there is no such file")
                continue
            if not may_include_os_headers(name):
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        if SYSTEM_TEST.search(line):
                            breaks.append(f"src/{name}:{number}: tests _WIN32, which only the "
                                          "platform and the process entries do")
            for number, kind, included in includes(path):
                where = f"src/{name}:{number}"
                if kind == "<":
                    if OS_HEADERS.search(included) and not may_include_os_headers(name):
                        breaks.append(f"{where}: <{included}> is an OS header, which only the "
                                      "platform and the process entries include")
                    continue
                if not os.path.isfile(os.path.join(src, included)):
                    if included.split("/")[0] in layers:
                        breaks.append(f'{where}: "{included}" names no file under src/')
                    continue
                found = owners.get(included)
                if not found:
                    breaks.append(f'{where}: "{included}" is listed by no target')
                elif not found & allowed:
                    breaks.append(f'{where}: "{included}" belongs to {", ".join(sorted(found))}, '
                                  f"which {target} does not declare")
    for folder, _, files in os.walk(src):
        for file in files:
            name = os.path.relpath(os.path.join(folder, file), src).replace(os.sep, "/")
            if name.endswith(".h") and name not in owners:
                breaks.append(f"src/{name}: a header that no target lists")
    return sorted(breaks)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--src", required=True, help="the source folder (src/)")
    parser.add_argument("--table", required=True, help="the table the build wrote")
    args = parser.parse_args()
    breaks = check(args.src, read_table(args.table))
    for line in breaks:
        print(line)
    if breaks:
        print(f"check_layers: {len(breaks)} break(s) of the layering", file=sys.stderr)
        return 1
    print(f"check_layers: {len(read_table(args.table))} targets keep to their declared layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
