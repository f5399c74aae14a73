#!/usr/bin/env python3
"""Tests of the layer check on small trees of its own: a tree that keeps to
its layers passes, and each kind of break is found and named."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake",
                       "check_layers.py")
sys.path.insert(0, os.path.dirname(CHECKER))
import check_layers  # noqa: E402

# A platform and three layers, each declaring only the one below it, and a
# program on top; a test of the top layer and test support that it links;
# the platform may include OS headers.
TABLE = """\
order qn_platform qn_low qn_mid qn_top prog
testonly qn_support
target qn_low STATIC_LIBRARY
file low/low.h
file low/low.cc
target qn_platform STATIC_LIBRARY
file platform/os.h
file platform/os.cc
target qn_mid STATIC_LIBRARY
deps qn_low qn_platform
file mid/mid.h
file mid/mid.cc
target qn_top STATIC_LIBRARY
deps qn_mid
file top/top.h
file top/top.cc
target prog EXECUTABLE
deps qn_top
file top/main.cc
target qn_support STATIC_LIBRARY
deps qn_platform
file support/support.h
target top_test EXECUTABLE
deps qn_top qn_support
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
    "top/main.cc": '#include "top/top.h"\n',
    "top/top_test.cc": ('#include "top/top.h"\n#include <gtest/gtest.h>\n'
                        '#include "support/support.h"\n'),
    "support/support.h": '#pragma once\n#include "platform/os.h"\n',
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
            ("a layer above, in angle brackets", {"low/low.cc": "#include <mid/mid.h>\n"},
             "src/low/low.cc:1: <mid/mid.h> belongs to qn_mid, which qn_low does not declare"),
            ("a layer above, by a path from the including file",
             {"low/low.cc": '#include "../mid/mid.h"\n'},
             'src/low/low.cc:1: "../mid/mid.h" belongs to qn_mid, which qn_low does not '
             "declare"),
            ("a file of a layer folder that does not exist, in angle brackets",
             {"mid/mid.cc": "#include <low/gone.h>\n"},
             "src/mid/mid.cc:1: <low/gone.h> names no file under src/"),
            ("a file outside src/", {"mid/mid.cc": '#include "../../outside.h"\n'},
             'src/mid/mid.cc:1: "../../outside.h" names a file outside src/'),
            ("an OS header in quotes outside the platform",
             {"mid/mid.cc": '#include "unistd.h"\n'},
             'src/mid/mid.cc:1: "unistd.h" is an OS header, which only the platform and the '
             "process entries include"),
        ]
        for what, changes, expected in cases:
            with self.subTest(what):
                self.assertIn(expected, self.breaks(changes))

    def test_each_break_of_the_links_is_found(self):
        cases = [
            ("a layer linking one above it", ("target qn_low STATIC_LIBRARY\n",
                                              "target qn_low STATIC_LIBRARY\ndeps qn_mid\n"),
             ["qn_low: links qn_mid, which is not below it in the layer order",
              "a cycle of links: qn_low -> qn_mid -> qn_low"]),
            ("a cycle through the test support",
             ("deps qn_platform\nfile support", "deps qn_platform top_test\nfile support"),
             ["a cycle of links: qn_support -> top_test -> qn_support",
              "qn_support: links top_test, which is neither a layer nor test support"]),
            ("a layer linking test support", ("deps qn_mid\n", "deps qn_mid qn_support\n"),
             ["qn_top: links qn_support, which is test support"]),
            ("the program linking test support", ("deps qn_top\nfile top/main.cc",
                                                  "deps qn_top qn_support\nfile top/main.cc"),
             ["prog: links qn_support, which is test support"]),
            ("a library out of the order", ("target top_test", "target qn_extra STATIC_LIBRARY\n"
                                            "target top_test"),
             ["qn_extra: a library that the layer order does not place"]),
            ("a layer linking a library out of the order",
             ("deps qn_mid\nfile top/top.h\nfile top/top.cc\n",
              "deps qn_mid qn_extra\nfile top/top.h\nfile top/top.cc\n"
              "target qn_extra STATIC_LIBRARY\n"),
             ["qn_top: links qn_extra, which the layer order does not place"]),
            ("a name of the order that is no target", ("order qn_platform", "order qn_gone "
                                                       "qn_platform"),
             ["qn_gone: named by the layer order, but no target of src/"]),
            ("a file of the test support listed by a layer",
             ("file top/top.h\n", "file top/top.h\nfile support/support.h\n"),
             ["src/support/support.h: test support (qn_support), but listed by qn_top too"]),
        ]
        for what, (old, new), expected in cases:
            with self.subTest(what):
                self.assertIn(old, TABLE)
                breaks = self.breaks(table=TABLE.replace(old, new, 1))
                for line in expected:
                    self.assertIn(line, breaks)

    def test_a_header_that_no_target_lists_is_a_break_though_nothing_includes_it(self):
        self.assertEqual(self.breaks({"low/stray.h": "#pragma once\n"}),
                         ["src/low/stray.h: a header that no target lists"])

    def test_a_build_without_the_tests_lists_not_every_header(self):
        table = TABLE.replace("testonly qn_support\n", "testonly qn_support\ntests off\n")
        self.assertEqual(self.breaks({"low/stray.h": "#pragma once\n"}, table), [])
        self.assertEqual(self.breaks({"low/low.cc": '#include "low/stray.h"\n',
                                      "low/stray.h": "#pragma once\n"}, table),
                         ['src/low/low.cc:1: "low/stray.h" is listed by no target'])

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
