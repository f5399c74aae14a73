#!/usr/bin/env python3
"""Tests of the layer check on small trees of its own: a tree that keeps to
its layers passes, and each kind of break is found and named."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# Three layers, each declaring only the one below it; a test target of the
# top one; and a platform folder that may include OS headers.
TABLE = """\
target qn_low
file low/low.h
file low/low.cc
target qn_platform
file platform/os.h
file platform/os.cc
target qn_mid
deps qn_low qn_platform
file mid/mid.h
file mid/mid.cc
target qn_top
deps qn_mid
file top/top.h
file top/top.cc
target top_test
deps qn_top
file top/top_test.cc
"""

FILES = {
    "low/low.h": "#pragma once\n#include <string>\n",
    "low/low.cc": '#include "low/low.h"\n',
    "platform/os.h": "#pragma once\n",
    "platform/os.cc": '#include "platform/os.h"\n#include <unistd.h>\n#include <sys/stat.h>\n',
    "mid/mid.h": '#pragma once\n#include "low/low.h"\n',
    "mid/mid.cc": '#include "mid/mid.h"\n#include "platform/os.h"\n',
    "top/top.h": '#pragma once\n#include "mid/mid.h"\n',
    "top/top.cc": '#include "top/top.h"\n#include "gtest/not_ours.h"\n',
    "top/top_test.cc": '#include "top/top.h"\n#include <gtest/gtest.h>\n',
}


class LayerCheck(unittest.TestCase):
    def tree(self, changes=None, table=TABLE):
        """A fresh tree of FILES with `changes` (name -> text, None removes);
        returns (src folder, table path)."""
        top = tempfile.TemporaryDirectory()
        self.addCleanup(top.cleanup)
        src = os.path.join(top.name, "src")
        files = dict(FILES)
        files.update(changes or {})
        for name, text in files.items():
            if text is None:
                continue
            path = os.path.join(src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        table_path = os.path.join(top.name, "layers.txt")
        with open(table_path, "w", encoding="utf-8") as f:
            f.write(table)
        return src, table_path

    def breaks(self, changes=None, table=TABLE):
        src, table_path = self.tree(changes, table)
        return check_layers.check(src, check_layers.read_table(table_path))

    def test_a_tree_that_keeps_to_its_layers_passes(self):
        self.assertEqual(self.breaks(), [])

    def test_each_break_is_found(self):
        cases = [
            # A lower layer that the target links only through another one.
            ("a layer below, not declared", {"top/top.cc": '#include "low/low.h"\n'},
             'src/top/top.cc:1: "low/low.h" belongs to qn_low, which qn_top does not declare'),
            ("a layer above", {"low/low.cc": '#include "mid/mid.h"\n'},
             'src/low/low.cc:1: "mid/mid.h" belongs to qn_mid, which qn_low does not declare'),
            ("a test reaching past its library",
             {"top/top_test.cc": '#include <gtest/gtest.h>\n#include "mid/mid.h"\n'},
             'src/top/top_test.cc:2: "mid/mid.h" belongs to qn_mid, which top_test does not '
             "declare"),
            ("a header of the tree that no target lists",
             {"mid/extra.h": "#pragma once\n", "mid/mid.cc": '#include "mid/extra.h"\n'},
             'src/mid/mid.cc:1: "mid/extra.h" is listed by no target'),
            ("a file of a layer folder that does not exist",
             {"mid/mid.cc": '#include "low/gone.h"\n'},
             'src/mid/mid.cc:1: "low/gone.h" names no file under src/'),
            ("an OS header outside the platform", {"mid/mid.cc": "#include <fcntl.h>\n"},
             "src/mid/mid.cc:1: <fcntl.h> is an OS header, which only the platform and the "
             "process entries include"),
            ("a system folder's header outside the platform",
             {"top/top_test.cc": "#include <sys/wait.h>\n"},
             "src/top/top_test.cc:1: <sys/wait.h> is an OS header, which only the platform and "
             "the process entries include"),
            ("a test of the system outside the platform",
             {"mid/mid.h": "#pragma once\n#if defined(_WIN32)\n#endif\n"},
             "src/mid/mid.h:2: tests _WIN32, which only the platform and the process entries do"),
            ("a listed file that is gone", {"top/top.cc": None},
             "src/top/top.cc: listed by qn_top, but there is no such file"),
        ]
        for what, changes, expected in cases:
            with self.subTest(what):
                self.assertIn(expected, self.breaks(changes))

    def test_a_header_that_no_target_lists_is_a_break_though_nothing_includes_it(self):
        self.assertEqual(self.breaks({"low/stray.h": "#pragma once\n"}),
                         ["src/low/stray.h: a header that no target lists"])

    def test_the_script_fails_on_a_break_and_names_it(self):
        src, table_path = self.tree({"top/top.cc": '#include "platform/os.h"\n'})
        run = subprocess.run([sys.executable, CHECKER, "--src", src, "--table", table_path],
                             capture_output=True, text=True, check=False)
        self.assertEqual(run.returncode, 1)
        self.assertIn('src/top/top.cc:1: "platform/os.h" belongs to qn_platform', run.stdout)
        src, table_path = self.tree()
        run = subprocess.run([sys.executable, CHECKER, "--src", src, "--table", table_path],
                             capture_output=True, text=True, check=False)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
