#!/usr/bin/env python3
"""The layer check, a step of every build: the targets of src/ link only
down the declared layer order, and each includes only the headers of the
targets it declares.

Usage: check_layers.py --src DIR --table FILE [--stamp FILE]

The table, which the build writes at configure time (see the top-level
CMakeLists.txt), holds the layer order, the test support, and every target
whose sources lie under src/, with its kind, the project targets it links
(its declared dependencies) and the files it lists, headers included, as
paths under src/:

    order qn_platform qn_core qn_files
    testonly qn_testing
    tests on
    target qn_files STATIC_LIBRARY
    deps qn_core qn_platform
    file files/file_layer.cc
    file files/file_layer.h

The links:
- the order names the libraries from the bottom up, and the program at
  the top; each target of the order links only targets that come before it
  in the order. Every library of src/ is in the order or is test support.
- test support (testonly) links only the libraries of the order and other
  test support, and only the programs that are not in the order (the tests,
  benchmarks and fuzz targets, the fault-injecting program) link it; a file
  that test support lists belongs to no target of the order.
- no chain of links comes back to where it started.

The includes, `#include "a/b.h"` and `#include <a/b.h>` alike: an include
that names a file under src/ (the quoted form first beside the including
file, as the compiler looks) names a file that the including target itself
lists, or one that a target it declares lists. Linking a library that links
the included one is not enough: every layer a target includes is declared
by that target. An include of a file under src/ that no target lists, of a
layer folder's file that does not exist, or of a file outside src/ is an
error too, as is a header under src/ that no target lists (its includes
would go unchecked) in a build with the tests ("tests on"), where every
header is listed.

The operating system's headers (windows.h, unistd.h, sys/... and the like,
see OS_HEADERS) are included, in either form, and the system is told apart
with _WIN32, only by the platform, its test-only part included, and the
process entries (OS_HEADER_USERS).

Exits 0 when every rule holds, and then touches the stamp file if one is
named; otherwise lists each break, one a line, as "FILE:LINE: ..." or
"TARGET: ...", and exits 1.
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
# include OS headers and test _WIN32: the platform (src/platform/testing, the
# test support's OS part, included) and the process entries.
OS_HEADER_USERS = ("platform/", "driver/entry_posix.cc", "driver/entry_win32.cc",
                   "driver/entry_fault_posix.cc")

# A test of which system the build is for.
SYSTEM_TEST = re.compile(r"\b_WIN32\b")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')

LIBRARY_KINDS = ("STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY",
                 "INTERFACE_LIBRARY")


class Table:
    """What the build declares: the layer order, the test support, and each
    target as {"kind": ..., "deps": [...], "files": [...]}."""

    def __init__(self):
        self.order = []
        self.testonly = []
        self.targets = {}
        self.with_tests = True


def read_table(path):
    table = Table()
    current = None
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            words = line.split()
            if not words:
                continue
            if words[0] == "order":
                table.order.extend(words[1:])
            elif words[0] == "testonly":
                table.testonly.extend(words[1:])
            elif words[0] == "tests" and len(words) == 2 and words[1] in ("on", "off"):
                table.with_tests = words[1] == "on"
            elif words[0] == "target" and len(words) in (2, 3):
                kind = words[2] if len(words) == 3 else "STATIC_LIBRARY"
                current = table.targets.setdefault(words[1],
                                                   {"kind": kind, "deps": [], "files": []})
            elif current is not None and words[0] == "deps":
                current["deps"].extend(words[1:])
            elif current is not None and words[0] == "file" and len(words) == 2:
                current["files"].append(words[1])
            else:
                raise ValueError(f"{path}:{number}: not a line of the table: {line.rstrip()}")
    return table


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


def link_breaks(table):
    """The breaks of the link rules: upward links, links of test support
    from the layers, and cycles."""
    breaks = []
    rank = {name: index for index, name in enumerate(table.order)}
    testonly = set(table.testonly)
    targets = table.targets
    for name in table.order + table.testonly:
        if name not in targets:
            breaks.append(f"{name}: named by the layer order, but no target of src/")
    for name, entry in sorted(targets.items()):
        if name in rank:
            for dep in entry["deps"]:
                if dep in testonly:
                    breaks.append(f"{name}: links {dep}, which is test support")
                elif dep not in rank:
                    breaks.append(f"{name}: links {dep}, which the layer order does not place")
                elif rank[dep] >= rank[name]:
                    breaks.append(f"{name}: links {dep}, which is not below it in the layer order")
        elif name in testonly:
            for dep in entry["deps"]:
                if dep not in rank and dep not in testonly:
                    breaks.append(f"{name}: links {dep}, which is neither a layer nor test support")
        elif entry["kind"] in LIBRARY_KINDS:
            breaks.append(f"{name}: a library that the layer order does not place")
        else:
            for dep in entry["deps"]:
                if dep in targets and targets[dep]["kind"] not in LIBRARY_KINDS:
                    breaks.append(f"{name}: links {dep}, which is a program")
    # Files of the test support are in no layer.
    layer_files = {}
    for name in table.order:
        for file in targets.get(name, {"files": []})["files"]:
            layer_files.setdefault(file, set()).add(name)
    for name in table.testonly:
        for file in targets.get(name, {"files": []})["files"]:
            if file in layer_files:
                breaks.append(f"src/{file}: test support ({name}), but listed by "
                              f"{', '.join(sorted(layer_files[file]))} too")
    breaks.extend(cycles(targets))
    return breaks


def cycles(targets):
    """Each cycle of links among the targets, once, as a break."""
    found = []
    seen = set()
    state = {}  # name -> "open" while on the path, "done" after

    def visit(name, path):
        state[name] = "open"
        path.append(name)
        for dep in targets[name]["deps"]:
            if dep not in targets:
                continue
            if state.get(dep) == "open":
                loop = path[path.index(dep):]
                start = loop.index(min(loop))
                key = tuple(loop[start:] + loop[:start])
                if key not in seen:
                    seen.add(key)
                    found.append("a cycle of links: " + " -> ".join(key + (key[0],)))
            elif dep not in state:
                visit(dep, path)
        path.pop()
        state[name] = "done"

    for name in sorted(targets):
        if name not in state:
            visit(name, [])
    return found


def resolve(src, name, kind, included):
    """The path, relative to src/ and normalised, that the include names:
    for the quoted form the file beside the including one if there is one,
    else the path from src/; None when the include leaves src/."""
    candidates = []
    if kind == '"':
        candidates.append(os.path.join(os.path.dirname(name), included))
    candidates.append(included)
    for candidate in candidates:
        relative = os.path.normpath(candidate).replace(os.sep, "/")
        if os.path.isfile(os.path.join(src, relative)):
            return relative, True
    return os.path.normpath(included).replace(os.sep, "/"), False


def include_breaks(src, targets, with_tests=True):
    """The breaks of the include rules; with_tests when every header of src/
    is listed, as in a build with the tests."""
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
            os_allowed = may_include_os_headers(name)
            if not os_allowed:
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        if SYSTEM_TEST.search(line):
                            breaks.append(f"src/{name}:{number}: tests _WIN32, which only the "
                                          "platform and the process entries do")
            for number, kind, included in includes(path):
                where = f"src/{name}:{number}"
                written = f'"{included}"' if kind == '"' else f"<{included}>"
                relative, exists = resolve(src, name, kind, included)
                if relative == ".." or relative.startswith("../"):
                    breaks.append(f"{where}: {written} names a file outside src/")
                    continue
                if not exists:
                    if relative.split("/")[0] in layers:
                        breaks.append(f"{where}: {written} names no file under src/")
                    elif OS_HEADERS.search(included) and not os_allowed:
                        breaks.append(f"{where}: {written} is an OS header, which only the "
                                      "platform and the process entries include")
                    continue
                found = owners.get(relative)
                if not found:
                    breaks.append(f"{where}: {written} is listed by no target")
                elif not found & allowed:
                    breaks.append(f"{where}: {written} belongs to {', '.join(sorted(found))}, "
                                  f"which {target} does not declare")
    for folder, _, files in os.walk(src) if with_tests else ():
        for file in files:
            name = os.path.relpath(os.path.join(folder, file), src).replace(os.sep, "/")
            if name.endswith(".h") and name not in owners:
                breaks.append(f"src/{name}: a header that no target lists")
    return breaks


def check(src, table):
    """The breaks of the rules, sorted."""
    return sorted(link_breaks(table) + include_breaks(src, table.targets, table.with_tests))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--src", required=True, help="the source folder (src/)")
    parser.add_argument("--table", required=True, help="the table the build wrote")
    parser.add_argument("--stamp", help="a file to touch when every rule holds")
    args = parser.parse_args()
    table = read_table(args.table)
    breaks = check(args.src, table)
    for line in breaks:
        print(line)
    if breaks:
        print(f"check_layers: {len(breaks)} break(s) of the layering", file=sys.stderr)
        return 1
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as stamp:
            stamp.write(f"{len(table.targets)} targets keep to their layers\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
