#!/usr/bin/env python3
"""scripts/packages.sh against a Debian machine made of stubs: dpkg and
dpkg-query answer from the case's installed packages, id from its user, and
apt-get and sudo only record how they were called. A machine that has
everything gets no apt call and no word; a missing package is installed as
root directly, through sudo otherwise, and without either the one command
to run as root is printed and nothing is run."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(TOP, "scripts", "packages.sh")

STUBS = {
    # Every installed package named (NAME, or NAME:ARCH), as dpkg-query -W
    # prints it with the script's format.
    "dpkg-query": """
for wanted in "$@"; do
  case $wanted in -*) continue ;; esac
  for have in $STUB_INSTALLED; do
    case $wanted in
      *:*) [ "$have" = "$wanted" ] || continue ;;
      *) [ "${have%%:*}" = "$wanted" ] || continue ;;
    esac
    echo "${have%%:*} ${have#*:} ii "
  done
done
""",
    "dpkg": """
case $1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) [ -z "$STUB_FOREIGN" ] || echo "$STUB_FOREIGN" ;;
  *) echo "dpkg $*" >>"$STUB_CALLS" ;;
esac
""",
    "id": 'echo "$STUB_UID"\n',
    "apt-get": 'echo "apt-get $*" >>"$STUB_CALLS"\n',
    "sudo": 'echo "sudo" >>"$STUB_CALLS"\nexec "$@"\n',
}
TOOLS = ("bash", "sh", "env", "mkdir", "tail", "tr", "grep", "dirname")


def installed(packages, arch="amd64"):
    """The packages as the stubs take them, each NAME:ARCH."""
    return [p if ":" in p else p + ":" + arch for p in packages]


class Packages(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tablecount-packages-")
        self.calls = os.path.join(self.work, "calls")
        self.run_list = self.listed("run")
        self.test_list = self.listed("test")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def listed(self, what):
        done = subprocess.run(["bash", SCRIPT, "list", what], capture_output=True, text=True,
                              check=True)
        return done.stdout.split()

    def run_script(self, what, have, uid, sudo=False, foreign=""):
        """Runs the script for `what` on a machine with the packages `have`
        as the user `uid`; its result, and the calls the stubs saw."""
        bin_dir = tempfile.mkdtemp(dir=self.work)
        for name, body in STUBS.items():
            if name == "sudo" and not sudo:
                continue
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + body)
            os.chmod(path, 0o755)
        for tool in TOOLS:
            os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
        env = {"PATH": bin_dir, "STUB_INSTALLED": " ".join(installed(have)),
               "STUB_UID": str(uid), "STUB_FOREIGN": foreign, "STUB_CALLS": self.calls,
               "QN_PACKAGES_LOG": os.path.join(self.work, "packages.log")}
        if os.path.exists(self.calls):
            os.remove(self.calls)
        done = subprocess.run([os.path.join(bin_dir, "bash"), SCRIPT, what], env=env,
                              capture_output=True, text=True)
        calls = []
        if os.path.exists(self.calls):
            with open(self.calls) as f:
                calls = f.read().splitlines()
        return done, calls

    def test_a_machine_that_has_everything_is_left_as_it_is(self):
        for uid, sudo in ((0, False), (1000, True), (1000, False)):
            with self.subTest(uid=uid, sudo=sudo):
                done, calls = self.run_script("test", self.test_list, uid, sudo, "i386")
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
                self.assertEqual(calls, [])

    def test_what_is_missing_is_installed_as_root_or_through_sudo(self):
        have = [p for p in self.test_list if p not in ("libgtk-3-dev", "wine32:i386")]
        update = "apt-get update"
        install = "apt-get install -y --no-install-recommends libgtk-3-dev wine32:i386"
        cases = [
            # user, sudo, foreign architectures, the calls
            (0, False, "", ["dpkg --add-architecture i386", update, install]),
            (0, False, "i386", [update, install]),
            (1000, True, "i386", ["sudo", update, install]),
        ]
        for uid, sudo, foreign, expected in cases:
            with self.subTest(uid=uid, sudo=sudo, foreign=foreign):
                done, calls = self.run_script("test", have, uid, sudo, foreign)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(calls, expected)
                self.assertEqual(done.stdout.count("\n"), 1, done.stdout)
                self.assertTrue(done.stdout.endswith(": libgtk-3-dev wine32:i386\n"), done.stdout)
        # The run's list wants GTK but no wine.
        done, calls = self.run_script("run", have, 0, foreign="i386")
        self.assertEqual(calls, [update, "apt-get install -y --no-install-recommends libgtk-3-dev"])

    def test_without_root_or_sudo_the_command_to_run_is_printed_and_nothing_run(self):
        have = [p for p in self.run_list if p != "cmake"]
        done, calls = self.run_script("run", have, 1000)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(calls, [])
        self.assertEqual(done.stdout, "")
        self.assertEqual(done.stderr,
                         "Missing packages: cmake. Run this as root, then try again:\n"
                         "  sh -c 'apt-get update && apt-get install -y "
                         "--no-install-recommends cmake'\n")


if __name__ == "__main__":
    sys.exit(unittest.main())
