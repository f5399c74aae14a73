#!/usr/bin/env python3
"""What a packager gets: installs the build into a fresh folder and makes its
package, and checks that both hold exactly the program, the README and,
where the build has one, the manual page.

Usage: check_package.py --build DIR --cmake CMAKE --cpack CPACK
                        --program NAME --docdir DIR --package FILE-NAME
                        [--man-page PATH]

The installed program must be the built one, byte for byte; the packaged one
may be stripped, so it must be there, non-empty and (in a tar file)
executable. The manual page, at PATH under the prefix, must be the one the
build made (installed/tablecount.1), with the version filled in. Nothing
else may be installed or packaged. The README, the same
in both, must stand on its own there: each link reaches a file beside it or
one of its own headings, and it names none of the repository's folders,
which are not shipped.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile


def fail(message):
    print("check_package: " + message, file=sys.stderr)
    sys.exit(1)


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/"))
    return found


def archive_members(path):
    """The files of an archive, by path, with their size and whether executable."""
    members = {}
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as z:
            for info in z.infolist():
                if not info.is_dir():
                    members[info.filename] = (info.file_size, True)
    else:
        with tarfile.open(path) as t:
            for info in t.getmembers():
                if info.isfile():
                    members[info.name] = (info.size, bool(info.mode & 0o100))
    return members


# A folder of the repository named as a path ("scripts/run.sh", "docs/").
REPOSITORY_FOLDER = re.compile(r"(?<![\w./-])(?:\.ci|bench|build|cmake|docs|fuzz|scripts|src|tests)/")


def heading_anchor(heading):
    """The anchor of a Markdown heading, as GitHub makes it."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def readme_faults(path):
    """What keeps the README at `path` from standing on its own: links to a
    file that is not beside it or to a heading it lacks, and names of the
    repository's folders."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    anchors = {heading_anchor(h) for h in re.findall(r"^#+ (.+)$", text, re.M)}
    faults = []
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"[a-z]+:", target):
            continue
        if target.startswith("#"):
            if target[1:] not in anchors:
                faults.append("a link to a missing heading: " + target)
        elif not os.path.exists(os.path.join(os.path.dirname(path), target.split("#")[0])):
            faults.append("a link to a file that is not shipped: " + target)
    for line in text.splitlines():
        if REPOSITORY_FOLDER.search(line):
            faults.append("names a folder that is not shipped: " + line.strip())
    return faults


def main():
    parser = argparse.ArgumentParser()
    for name in ("--build", "--cmake", "--cpack", "--program", "--docdir", "--package"):
        parser.add_argument(name, required=True)
    parser.add_argument("--man-page")
    args = parser.parse_args()
    expected = {"bin/" + args.program, args.docdir + "/README.md"}
    if args.man_page:
        expected.add(args.man_page)
    built = os.path.join(args.build, "src", "driver", args.program)
    work = tempfile.mkdtemp(prefix="tablecount-package-")
    try:
        prefix = os.path.join(work, "prefix")
        subprocess.run([args.cmake, "--install", args.build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        installed = files_under(prefix)
        if installed != expected:
            fail("installed %s, expected %s" % (sorted(installed), sorted(expected)))
        with open(built, "rb") as a, open(os.path.join(prefix, "bin", args.program), "rb") as b:
            if a.read() != b.read():
                fail("the installed program is not the built one")
        if args.man_page:
            with open(os.path.join(args.build, "installed", "tablecount.1"), "rb") as a, \
                    open(os.path.join(prefix, args.man_page), "rb") as b:
                page = b.read()
                if a.read() != page:
                    fail("the installed manual page is not the one the build made")
            if b"@" in page:
                fail("the installed manual page has a value left to fill in")
        faults = readme_faults(os.path.join(prefix, args.docdir, "README.md"))
        if faults:
            fail("the installed README does not stand on its own:\n  " + "\n  ".join(faults))

        out = os.path.join(work, "packages")
        subprocess.run([args.cpack, "--config", os.path.join(args.build, "CPackConfig.cmake"),
                        "-B", out], check=True, stdout=subprocess.DEVNULL)
        made = sorted(n for n in os.listdir(out) if os.path.isfile(os.path.join(out, n)))
        if made != [args.package]:
            fail("cpack made %s, expected %s" % (made, args.package))
        top = args.package.rsplit(".", 2 if args.package.endswith(".tar.gz") else 1)[0]
        members = archive_members(os.path.join(out, args.package))
        want = {top + "/" + path for path in expected}
        if set(members) != want:
            fail("%s holds %s, expected %s" % (args.package, sorted(members), sorted(want)))
        size, executable = members[top + "/bin/" + args.program]
        if size == 0 or not executable:
            fail("the packaged program is empty or not executable")
        print("check_package: installed and packaged %s" % ", ".join(sorted(expected)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
