#!/usr/bin/env python3
"""End-to-end tests: the real tablecount executable, run unattended in
temporary folders, with every message box recorded as one JSON line.

Usage: e2e_test.py --exe PATH [--runner CMD] [unittest options]

--runner is a command put before the executable (for example a script that
runs a Windows executable under wine); tests that need a POSIX process limit
are skipped when a runner is given. --fault-exe names the fault-injecting
build of the same program, for the runs that need memory to run out.
"""

import argparse
import contextlib
import datetime
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

EXE = None
FAULT_EXE = None
RUNNER = []
SANITIZED = False  # built with the sanitizers

INFO_TITLE = "Information"
STOP_TITLE = "Corvel for Quillon Error"
CR = "\r"


def line_end():
    """How the system ends a line written for a person on the standard
    error stream: LF on Linux, CR LF on Windows."""
    return "\r\n" if RUNNER else "\n"


def report(description, trace, saved):
    log_line = ("Error log saved to qnerror.log file" if saved
                else "Error log could not be saved to qnerror.log file")
    text = ("Error: " + description + CR + "Operation: " + CR + log_line + CR + CR)
    for name, line in trace:
        text += "Called from %s(%d)%s" % (name, line, CR)
    return text


OPEN_REPORT = report("Open error", [("DBUSEAREA", 0), ("MAIN", 27)], saved=False)
CREATE_REPORT = report("Create error", [("DBCREATE", 0), ("MAIN", 22)], saved=True)
WRITE_REPORT = report("Write error", [("DBCREATE", 0), ("MAIN", 22)], saved=False)


def field(name, ftype, length, decimals):
    raw = name.encode("ascii").ljust(11, b"\0")
    return raw + ftype.encode("ascii") + bytes(4) + bytes([length, decimals]) + bytes(14)


def expected_table(date):
    header = bytes([0x03, (date.year - 1900) % 256, date.month, date.day])
    header += bytes(4) + bytes([0x02, 0x01, 0x56, 0x00]) + bytes(20)
    fields = [("PAGENO", "N", 13, 0), ("ITEM", "N", 10, 0), ("BILLREF", "C", 10, 0),
              ("UNIT", "C", 4, 0), ("TOTAMTSECT", "N", 16, 3), ("TOTAMTS", "N", 16, 3),
              ("TOTSRAMTS", "N", 16, 3)]
    body = b"".join(field(*f) for f in fields)
    return header + body + bytes([0x0D, 0x00, 0x1A])


@contextlib.contextmanager
def small_tmpfs(folder, size):
    """Mounts a tmpfs of `size` on `folder` for the block, and unmounts it
    afterwards whatever happens. Raises unittest.SkipTest where no tmpfs can
    be mounted (not root, no mount permission, no mount command)."""
    if os.name != "posix" or not shutil.which("mount") or not shutil.which("umount"):
        raise unittest.SkipTest("no mount command")
    try:
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size,
                                  "tmpfs", folder], capture_output=True, timeout=30)
    except (OSError, subprocess.SubprocessError) as e:
        raise unittest.SkipTest("mount could not run: %s" % e)
    if mounted.returncode != 0:
        raise unittest.SkipTest("a tmpfs cannot be mounted here: " +
                                mounted.stderr.decode("latin-1", "replace").strip())
    try:
        yield
    finally:
        if subprocess.run(["umount", folder], capture_output=True).returncode != 0:
            # Still busy: detach it now, the kernel frees it once unused.
            subprocess.run(["umount", "-l", folder], capture_output=True)


# A line that wine itself writes on the program's standard error stream: one
# of its debug channels ("0024:err:virtual:..."), or its loader's or
# server's own words ("wine: ...").
WINE_LINE = re.compile(rb"(?:[0-9a-f]{4,8}:)?(?:err|fixme|warn|trace):[\w-]*:|wine(?:server)?: ")


def split_wine_lines(stderr):
    """The program's own words on the standard error stream, and wine's."""
    own, wine = [], []
    for line in stderr.splitlines(keepends=True):
        (wine if WINE_LINE.match(line) else own).append(line)
    return b"".join(own), b"".join(wine)


class Run:
    def __init__(self, code, stdout, stderr, boxes, wine_said=b"", seconds=0.0):
        self.code = code
        self.stdout = stdout
        self.stderr = stderr
        self.boxes = boxes
        self.wine_said = wine_said
        self.seconds = seconds

    def info_texts(self):
        return [b["text"] for b in self.boxes if b["title"] == INFO_TITLE]

    def describe(self):
        """How the run ended and what it said, for a failure's message."""
        def shown(data, limit=2000):
            if not data:
                return " nothing"
            text = data.decode("latin-1")
            if len(text) > limit:
                text = text[:limit] + "... (%d characters more)" % (len(text) - limit)
            return "\n" + text
        lines = ["exit code %s after %.3f s, %d boxes" % (self.code, self.seconds,
                                                         len(self.boxes)),
                 "standard output:" + shown(self.stdout),
                 "standard error:" + shown(self.stderr)]
        if RUNNER:
            lines.append("wine said:" + shown(self.wine_said))
        return "\n".join(lines)


def run_program(folder, args=(), env=None, ulimit_files=None, box_log_exists=False,
                preexec=None, exe=None, stderr=subprocess.PIPE, new_session=False):
    """Runs the program (or `exe`) in `folder`; returns its Run. The box log
    beside the folder is removed first, or made empty with `box_log_exists`.
    `env` adds settings, or removes those given as None. `preexec` runs in
    the child before the program starts, after its streams are set up;
    `stderr` may be another stream than a pipe of its own. `new_session`
    starts it in a session of its own, with no controlling terminal."""
    log = os.path.join(folder, os.pardir, os.path.basename(folder) + ".boxes")
    log = os.path.abspath(log)
    if os.path.exists(log):
        os.remove(log)
    if box_log_exists:
        open(log, "wb").close()
    full_env = dict(os.environ)
    for name in ("QN_TR_OUTPUT", "QN_TR_LEVEL", "DISPLAY", "WAYLAND_DISPLAY"):
        full_env.pop(name, None)
    full_env.update({"QN_MSGBOX": "ok", "QN_MSGBOX_LOG": log})
    for name, value in (env or {}).items():
        if value is None:
            full_env.pop(name, None)
        else:
            full_env[name] = value
    command = RUNNER + [exe or EXE] + list(args)
    if ulimit_files is not None:
        import resource

        def preexec():
            resource.setrlimit(resource.RLIMIT_NOFILE, (ulimit_files, ulimit_files))
    started = datetime.date.today()
    clock = time.monotonic()
    proc = subprocess.run(command, cwd=folder, env=full_env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=stderr, preexec_fn=preexec,
                          start_new_session=new_session, timeout=600)
    boxes = []
    raw = b""
    box_log_made = os.path.exists(log)
    if box_log_made:
        with open(log, "rb") as f:
            raw = f.read()
        # A line cut short (by a file-size limit) is no box.
        for line in raw.decode("utf-8", "replace").splitlines():
            with contextlib.suppress(json.JSONDecodeError):
                boxes.append(json.loads(line))
    seconds = time.monotonic() - clock
    own, wine_said = proc.stderr or b"", b""
    if RUNNER:
        own, wine_said = split_wine_lines(own)
    result = Run(proc.returncode, proc.stdout, own, boxes, wine_said, seconds)
    result.box_log = raw
    result.box_log_made = box_log_made
    result.dates = {started, datetime.date.today()}
    return result


@contextlib.contextmanager
def virtual_display():
    """A virtual X display (Xvfb on a free number) for the block; its name."""
    reader, writer = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-nolisten", "tcp",
                               "-screen", "0", "1024x768x24"], pass_fds=[writer],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(writer)
    try:
        with os.fdopen(reader) as announced:
            number = announced.readline().strip()
        if not number:
            raise unittest.SkipTest("Xvfb did not start")
        yield ":" + number
    finally:
        server.terminate()
        server.wait(timeout=30)


class BoxRun:
    """The program started in "auto" mode with its boxes where a test can
    see them: on a terminal of its own (a pseudo-terminal that is its
    controlling terminal), or with `display`, on that X display and with no
    terminal. Each box then waits for the user: a fixed point of the run at
    which a test can act. `ignored` are signals ignored at the start, as
    nohup leaves them."""

    def __init__(self, folder, args=(), ignored=(), display=None):
        import fcntl
        import signal
        import termios
        self.log = os.path.abspath(folder) + ".boxes"
        if os.path.exists(self.log):
            os.remove(self.log)
        env = dict(os.environ)
        for name in ("QN_TR_OUTPUT", "QN_TR_LEVEL", "DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        env.update({"QN_MSGBOX": "auto", "QN_MSGBOX_LOG": self.log})
        self.started = datetime.date.today()
        self.display = display
        self.master, slave = None, subprocess.DEVNULL
        if display is None:
            self.master, slave = os.openpty()
        else:
            env["DISPLAY"] = display

        def prepare():
            for number in ignored:
                signal.signal(number, signal.SIG_IGN)
            if display is None:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        self.proc = subprocess.Popen([EXE] + list(args), cwd=folder, env=env, stdin=slave,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     start_new_session=True, preexec_fn=prepare)
        if self.master is not None:
            os.close(slave)
        self.seen = b""

    def wait_for_window(self, title):
        """Waits until a window of that title is on the display; False when
        the program ends first (a build without desktop boxes) or a minute
        passes."""
        import time
        for _ in range(600):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    "^%s$" % title], capture_output=True,
                                   env=dict(os.environ, DISPLAY=self.display))
            if found.returncode == 0 and found.stdout.strip():
                return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.1)
        return False

    def wait_for_box(self, count):
        """Reads the terminal until `count` boxes in all have been drawn;
        False when the terminal ends first or a minute passes."""
        import select
        deadline = datetime.datetime.now() + datetime.timedelta(seconds=60)
        while self.seen.count(b"[ OK ]") < count:
            left = (deadline - datetime.datetime.now()).total_seconds()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                return False
            try:
                got = os.read(self.master, 4096)
            except OSError:
                return False
            if not got:
                return False
            self.seen += got
        return True

    def press_enter(self):
        os.write(self.master, b"\r")

    def end(self):
        """Waits for the program's end; its Run (code -N: ended by signal
        N)."""
        try:
            _, stderr = self.proc.communicate(timeout=60)
        finally:
            if self.master is not None:
                os.close(self.master)
        boxes = []
        if os.path.exists(self.log):
            with open(self.log, "rb") as f:
                boxes = [json.loads(line) for line in f.read().decode("utf-8").splitlines()]
        run = Run(self.proc.returncode, b"", stderr, boxes)
        run.dates = {self.started, datetime.date.today()}
        return run


class E2E(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tablecount-e2e-")
        self.folder = os.path.join(self.root, "run")
        os.mkdir(self.folder)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def assert_code(self, run, code):
        """The run ended with `code`; if not, the message says how it ended
        and what it and wine said."""
        self.assertEqual(run.code, code, "\n" + run.describe())

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def assert_counted_to(self, run, last):
        self.assertEqual(run.info_texts(), [str(i) for i in range(1, last + 1)])
        for box in run.boxes[:-1]:
            self.assertEqual((box["title"], box["style"]), (INFO_TITLE, 64))

    def assert_stop_box(self, run, text):
        stop = run.boxes[-1]
        self.assertEqual(stop["title"], STOP_TITLE)
        self.assertEqual(stop["style"], 16)
        self.assertEqual(stop["text"], text)

    def assert_tables(self, run, numbers):
        candidates = [expected_table(d) for d in run.dates]
        for n in numbers:
            self.assertIn(self.read("A%d.dbf" % n), candidates, "A%d.dbf" % n)

    def test_normal_run(self):
        self.write("A0.dbf", b"not mine")
        self.write("A256.dbf", b"not mine either")
        self.write("A7.dbf", b"older content of another length" * 20)
        self.write("qnerror.log", b"earlier log\x1a")
        run = run_program(self.folder)
        self.assert_code(run, 0)
        self.assertEqual(run.stdout, b"")
        self.assertEqual(run.stderr, b"")
        self.assertEqual(len(run.boxes), 48)
        self.assert_counted_to(run, 47)
        self.assert_stop_box(run, OPEN_REPORT)
        self.assert_tables(run, range(1, 256))
        self.assertEqual(self.read("A0.dbf"), b"not mine")
        self.assertEqual(self.read("A256.dbf"), b"not mine either")
        self.assertEqual(self.read("qnerror.log"), b"earlier log\x1a")

    def test_a_program_the_runner_cannot_start_is_told_in_its_own_words(self):
        # A program cut short: the system refuses to load it. Under wine,
        # what wine said about it is kept apart from the program's words and
        # is in the message of a failed check of the run's ending.
        if not RUNNER:
            self.skipTest("a program started by a runner (wine) only")
        cut = os.path.join(self.root, "cut.exe")
        with open(EXE, "rb") as whole, open(cut, "wb") as part:
            part.write(whole.read(4096))
        run = run_program(self.folder, exe=cut)
        self.assertNotEqual(run.code, 0)
        self.assertEqual(run.stderr, b"")
        self.assertIn(b"cut.exe", run.wine_said)
        with self.assertRaises(AssertionError) as failed:
            self.assert_code(run, 0)
        self.assertIn("wine said:\n" + run.wine_said.decode("latin-1"), str(failed.exception))
        self.assertEqual(os.listdir(self.folder), [])

    def test_trace_output_takes_a_slot(self):
        run = run_program(self.folder, env={"QN_TR_OUTPUT": "trace.log"})
        self.assert_code(run, 0)
        self.assert_counted_to(run, 46)
        self.assert_stop_box(run, OPEN_REPORT)
        self.assertTrue(os.path.isfile(self.path("trace.log")))
        self.assertEqual(run.stderr, b"")

    def test_what_cannot_be_used_is_said_once_and_the_run_goes_on(self):
        """A setting or a stream that cannot be used is named once on the
        standard error stream with the system's reason; nothing waits for
        a FIFO's reader."""
        import resource
        fifo = os.path.join(self.root, "fifo")
        os.mkfifo(fifo)
        os.mkdir(os.path.join(self.root, "folder"))
        box_log = os.path.join(self.root, "run.boxes")
        long_name = "t" * 5000
        # Each message ends as the system ends a line for a person.
        end = line_end()

        def standard_output_on(path):
            def preexec():
                os.dup2(os.open(path, os.O_WRONLY), 1)
            return preexec

        def standard_output_a_pipe_without_a_reader():
            reader, writer = os.pipe()
            os.close(reader)
            os.dup2(writer, 1)

        def file_size_limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (259, 259))

        def no_descriptor_to_spare():
            # Below the three standard ones: the process cannot be prepared.
            os.close(0)
            os.close(1)
            resource.setrlimit(resource.RLIMIT_NOFILE, (1, 1))

        cases = [
            # name, run options, exit code, boxes on record (None: not
            # looked at), what standard error says: the start of its one
            # line, the reason on Linux (other systems have their own
            # words); POSIX only
            ("the box log a FIFO with no reader", dict(env={"QN_MSGBOX_LOG": fifo}), 0, None,
             "QN_MSGBOX_LOG: cannot open %s: " % fifo, "no reader", True),
            ("the box log a full device", dict(env={"QN_MSGBOX_LOG": "/dev/full"}), 0, None,
             "QN_MSGBOX_LOG: cannot write /dev/full: ", "No space left on device", False),
            ("the box log under a file-size limit of 259 bytes", dict(preexec=file_size_limit),
             0, 5, "QN_MSGBOX_LOG: cannot write %s: " % box_log, "File too large", True),
            ("the trace output in a missing folder",
             dict(env={"QN_TR_OUTPUT": "missing/trace.log"}), 0, 48,
             "QN_TR_OUTPUT: cannot open missing/trace.log: ", "No such file or directory", False),
            ("the trace output a folder", dict(env={"QN_TR_OUTPUT": "../folder"}), 0, 48,
             "QN_TR_OUTPUT: cannot open ../folder: ", "Is a directory", False),
            ("the trace output a 5000-character name", dict(env={"QN_TR_OUTPUT": long_name}),
             0, 48, "QN_TR_OUTPUT: cannot open %s: " % long_name, "File name too long", False),
            # Opened for reading and writing, a FIFO has a reader in the
            # program itself: it is used, and its open does not wait.
            ("the trace output a FIFO with no reader", dict(env={"QN_TR_OUTPUT": fifo}), 0, 47,
             None, None, False),
            # A value not understood: the default is used, and said so.
            ("a trace level not understood", dict(env={"QN_TR_LEVEL": "warning"}), 0, 48,
             'QN_TR_LEVEL: "warning" is not a trace level; QN_TR_WARNING is used', "", False),
            ("the usage to a full device", dict(args=["--help"],
                                                preexec=standard_output_on("/dev/full")),
             1, 0, "tablecount: write error: ", "No space left on device", True),
            # As `tablecount --version | true`: the reader wanted no more of
            # the text, which is no error; nor is a box mode it cannot use
            # said, since a text run shows no box.
            ("the version to a pipe without a reader",
             dict(args=["--version"], env={"QN_MSGBOX": "okay"},
                  preexec=standard_output_a_pipe_without_a_reader), 0, 0, None, None, True),
        ]
        # The sanitizers' own start-up cannot get below three descriptors
        # either: it spins reserving them before the program is reached.
        if not SANITIZED:
            cases.append(("no descriptor for the standard streams",
                          dict(preexec=no_descriptor_to_spare), 1, 0,
                          "tablecount: cannot prepare the process: ", None, True))
        for name, options, code, on_record, start, reason, posix_only in cases:
            if posix_only and RUNNER:
                continue
            with self.subTest(name):
                for file in os.listdir(self.folder):
                    os.remove(self.path(file))
                run = run_program(self.folder, **options)
                self.assert_code(run, code)
                self.assertEqual(run.stdout, b"")
                err = run.stderr.decode("latin-1")
                if start is None:
                    self.assertEqual(err, "")
                else:
                    self.assertTrue(err.startswith(start), err[:300])
                    self.assertTrue(err.endswith(end), err[-300:])
                    self.assertEqual(err.count("\n"), 1, err[:300])
                    if reason is not None and not RUNNER:
                        self.assertEqual(err[len(start):-len(end)], reason)
                    self.assertGreaterEqual(len(err), len(start) + len(end))
                if on_record is not None:
                    self.assertEqual(len(run.boxes), on_record)
                    self.assertTrue(run.box_log.endswith(b"\n") or run.box_log == b"")
                if on_record and on_record >= 47:
                    self.assert_counted_to(run, on_record - 1)
                    self.assert_stop_box(run, OPEN_REPORT)
                if code == 0 and on_record != 0:
                    self.assert_tables(run, range(1, 256))
                else:
                    self.assertEqual(os.listdir(self.folder), [])

    def test_failed_creation(self):
        os.mkdir(self.path("A7.dbf"))
        run = run_program(self.folder)
        self.assert_code(run, 0)
        self.assertEqual(len(run.boxes), 1)
        self.assert_stop_box(run, CREATE_REPORT)
        self.assert_tables(run, range(1, 7))
        self.assertTrue(os.path.isdir(self.path("A7.dbf")))
        for n in range(8, 256):
            self.assertFalse(os.path.exists(self.path("A%d.dbf" % n)), n)
        log = self.read("qnerror.log")
        self.assertEqual(len(log), 115)
        self.assertEqual(log, CREATE_REPORT.encode("ascii") + b"\x1a")
        self.assertEqual(run.stderr, b"")

    def test_a_umask_that_leaves_no_permission(self):
        """With umask 777 every file the run makes has mode 000. The run
        makes every table whole all the same, and its first open is refused
        as the system refuses an ordinary user, a privileged run too; the log
        it makes is written."""
        if RUNNER:
            self.skipTest("the umask of a POSIX process")
        run = run_program(self.folder, box_log_exists=True,
                          preexec=lambda: os.umask(0o777))
        for file in os.listdir(self.folder):
            self.assertEqual(os.stat(self.path(file)).st_mode & 0o777, 0, file)
            os.chmod(self.path(file), 0o644)
        self.assert_code(run, 0)
        self.assertEqual(run.stderr, b"")
        self.assertEqual(len(run.boxes), 1)
        opened = report("Open error", [("DBUSEAREA", 0), ("MAIN", 27)], saved=True)
        self.assert_stop_box(run, opened)
        self.assert_tables(run, range(1, 256))
        self.assertEqual(self.read("qnerror.log"), opened.encode("ascii") + b"\x1a")
        self.assertEqual(len(os.listdir(self.folder)), 256)

    def test_full_disk(self):
        # On a 40 KB tmpfs the tables fill the disk after a few; the write of
        # the next one fails and is reported as a write error. The table it
        # began keeps what was written, and the log cannot be written either:
        # the earlier log stays as it was, and nothing else is left.
        with small_tmpfs(self.folder, "40k"):
            self.write("qnerror.log", b"earlier log\x1a")
            run = run_program(self.folder)
            self.assert_code(run, 0)
            self.assertEqual(run.stderr, b"")
            self.assertEqual(len(run.boxes), 1)
            self.assert_stop_box(run, WRITE_REPORT)
            tables = sorted(int(n[1:-4]) for n in os.listdir(self.folder)
                            if n.startswith("A") and n.endswith(".dbf"))
            self.assertGreater(len(tables), 1)
            self.assertEqual(tables, list(range(1, len(tables) + 1)))
            self.assert_tables(run, tables[:-1])
            last = self.read("A%d.dbf" % tables[-1])
            self.assertLess(len(last), 259)
            self.assertTrue(any(expected_table(d).startswith(last) for d in run.dates))
            self.assertEqual(self.read("qnerror.log"), b"earlier log\x1a")
            self.assertEqual(len(os.listdir(self.folder)), len(tables) + 1)

    def test_command_line_words_change_nothing(self):
        run = run_program(self.folder, args=["one", "two", "//BUILDX:no", '"three"'])
        self.assert_code(run, 0)
        self.assert_counted_to(run, 47)
        self.assert_stop_box(run, OPEN_REPORT)

    def test_info_switch_writes_the_memory_report(self):
        run = run_program(self.folder, args=["//INFO"])
        self.assert_code(run, 0)
        self.assert_counted_to(run, 47)
        err = run.stderr.decode("latin-1")
        self.assertIn("\r\n----------------------------------------\r\n"
                      "Total memory allocated: ", err)
        self.assertNotIn("WARNING", err)
        self.assertEqual(run.stdout, b"")

    def test_stderr_switch_sends_diagnostics_to_stdout(self):
        run = run_program(self.folder, args=["//INFO", "//STDERR:0"])
        self.assert_code(run, 0)
        self.assertIn(b"Total memory allocated: ", run.stdout)
        self.assertEqual(run.stderr, b"")

    def test_help_and_version_words_show_their_text_and_make_no_file(self):
        # Any case, as the first word; the box log is not made either, and
        # only where it exists does it get the box (on Windows, the only
        # place the text is a box).
        self.write("A7.dbf", b"older content")
        usage = ("--help", "-h", "/?", "--HELP", "-H", "--Help")
        version = ("--version", "--VERSION", "--Version")
        for word in usage + version:
            for box_log_exists in (False, True):
                with self.subTest(word=word, box_log_exists=box_log_exists):
                    run = run_program(self.folder, args=[word, "//INFO", "more"],
                                      box_log_exists=box_log_exists)
                    self.assert_code(run, 0)
                    self.assertEqual(run.stderr, b"")
                    self.assertEqual(run.box_log_made, box_log_exists)
                    if RUNNER and box_log_exists:
                        # A Windows GUI program has no console: one information box.
                        self.assertEqual(run.stdout, b"")
                        self.assertEqual(len(run.boxes), 1)
                        box = run.boxes[0]
                        self.assertEqual((box["title"], box["style"]), ("tablecount", 64))
                        text = box["text"]
                    elif RUNNER:
                        self.assertEqual(run.stdout, b"")
                        text = None
                    else:
                        self.assertEqual(run.boxes, [])
                        text = run.stdout.decode("ascii")
                    if text is not None and word in usage:
                        self.assertTrue(text.startswith("tablecount "), text)
                        self.assertIn("A1.dbf to A255.dbf in the current folder", text)
                        self.assertIn("--version", text)
                    elif text is not None:
                        self.assertRegex(text, r"\Atablecount \d+\.\d+\.\d+\n\Z")
                    self.assertEqual(sorted(os.listdir(self.folder)), ["A7.dbf"])
                    self.assertEqual(self.read("A7.dbf"), b"older content")
                    self.assertEqual(sorted(os.listdir(self.root)),
                                     ["run", "run.boxes"] if box_log_exists else ["run"])
        # With no box shown, the text goes where such a box goes: on Linux the
        # standard output, on Windows the standard error stream.
        for word in ("--help", "--version"):
            with self.subTest(word=word, boxes="none"):
                run = run_program(self.folder, args=[word], env={"QN_MSGBOX": "none"})
                self.assert_code(run, 0)
                shown = run.stderr if RUNNER else run.stdout
                self.assertIn(b"tablecount ", shown)

    def test_build_and_info_lines_name_the_compiler_and_the_available_memory(self):
        run = run_program(self.folder, args=["//BUILD", "//INFO"])
        self.assert_code(run, 0)
        err = run.stderr.decode("latin-1")
        self.assertRegex(err, r"\r\nCompiler: (GCC|Clang) \d+\.\d+\.\d+\r\n")
        kb = int(re.search(r"Available memory: (\d+) KB\r\n", err).group(1))
        meminfo = {}
        if not RUNNER and os.path.exists("/proc/meminfo"):
            with open("/proc/meminfo") as f:
                for line in f:
                    name, value = line.split(":", 1)
                    meminfo[name] = int(value.split()[0])
        if "MemAvailable" in meminfo:
            # What the system counts as available, not merely the free pages;
            # it changes from moment to moment, so only roughly.
            self.assertGreater(kb, meminfo["MemAvailable"] // 2)
            self.assertLessEqual(kb, meminfo["MemTotal"])

    def test_boxes_that_cannot_be_shown_go_to_the_standard_error_stream(self):
        # Each box as text, lines ending as the system ends them: the
        # information boxes one line each, the stop box its title and then
        # its lines indented.
        end = line_end()
        told = "".join("Information: %d%s" % (n, end) for n in range(1, 48))
        told += STOP_TITLE + ":" + end + "".join(
            ("  " + line if line else "") + end for line in OPEN_REPORT.split(CR)[:-1])
        cases = [
            # name, settings, a session of its own, the boxes the log
            # records, what is said before the boxes
            ("QN_MSGBOX=none, with a box log", {"QN_MSGBOX": "none"}, False, 48, ""),
        ]
        if not RUNNER:
            # As from cron, or ssh without a terminal: no desktop, no
            # terminal, no setting and no box log.
            cases.append(("no display, no terminal, no setting",
                          {"QN_MSGBOX": None, "QN_MSGBOX_LOG": None}, True, 0, ""))
            # A mode not understood is said once, and auto is used.
            cases.append(("no display, no terminal, a mode not understood",
                          {"QN_MSGBOX": "okay", "QN_MSGBOX_LOG": None}, True, 0,
                          'QN_MSGBOX: "okay" is not one of auto, ok and none; auto is used\n'))
        for name, env, new_session, logged, first in cases:
            with self.subTest(name):
                run = run_program(self.folder, env=env, new_session=new_session)
                self.assert_code(run, 0)
                self.assertEqual(run.stdout, b"")
                self.assertEqual(run.stderr.decode("ascii"), first + told)
                self.assertEqual(len(run.boxes), logged)
                self.assert_tables(run, range(1, 256))

    def test_an_unknown_option_is_a_usage_error_and_makes_no_file(self):
        self.write("A7.dbf", b"older content")
        for word in ("--hlep", "--bogus", "-x", "-", "--", "--HELPX", "-v"):
            for box_log_exists in (False, True):
                with self.subTest(word=word, box_log_exists=box_log_exists):
                    run = run_program(self.folder, args=[word, "//INFO", "more"],
                                      box_log_exists=box_log_exists)
                    message = ("tablecount: unknown option '%s'\n"
                               "Try 'tablecount --help' for the usage.\n" % word)
                    self.assert_code(run, 2)
                    self.assertEqual(run.stdout, b"")
                    self.assertEqual(run.box_log_made, box_log_exists)
                    if RUNNER:
                        # No console on Windows: one stop box, on record only
                        # in a box log that exists already.
                        self.assertEqual(run.stderr, b"")
                        expected = ([{"title": "tablecount", "text": message, "style": 16}]
                                    if box_log_exists else [])
                        self.assertEqual(run.boxes, expected)
                    else:
                        self.assertEqual(run.stderr.decode("ascii"), message)
                        self.assertEqual(run.boxes, [])
                    self.assertEqual(sorted(os.listdir(self.folder)), ["A7.dbf"])
                    self.assertEqual(self.read("A7.dbf"), b"older content")
                    self.assertEqual(sorted(os.listdir(self.root)),
                                     ["run", "run.boxes"] if box_log_exists else ["run"])

    def test_a_help_word_or_an_option_after_the_first_runs_the_test(self):
        run = run_program(self.folder, args=["one", "--help", "--bogus", "-"])
        self.assert_code(run, 0)
        self.assert_counted_to(run, 47)
        self.assert_stop_box(run, OPEN_REPORT)
        self.assertEqual(run.stdout, b"")

    def test_hostile_process_and_folder_states(self):
        """What a Unix process meets and a Windows program never does: closed
        standard streams, signals on a write, symbolic links, pipes. Each case
        sets up the folder or the process as a hostile user would; the run
        must end its usual way, every table must be a table or the part of
        one whose write failed, and nothing outside the folder may change."""
        if RUNNER:
            self.skipTest("POSIX process states")
        import resource

        def close_standard_streams():
            for fd in (0, 1, 2):
                os.close(fd)

        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))

        allocations = None
        if FAULT_EXE:
            counted = os.path.join(self.root, "allocations")
            run_program(self.folder, exe=FAULT_EXE, env={"QN_FAULT_ALLOCS": counted})
            with open(counted) as f:
                allocations = int(f.read())
            self.assertGreater(allocations, 100)
        # Memory that runs out while the tables are open (the last hundred
        # allocations come after the 47th open).
        late = {"QN_FAULT_ALLOC_FROM": str(allocations - 100)} if allocations else {}

        cases = [
            # name, files set up (name -> bytes, "dir", or ("link", target)),
            # run options, exit code, boxes counted (None: some), the report
            # in the stop box (None: no stop box; "cut": the stop box's line
            # would cross the limit, so the box log is left empty and says
            # so), the tables that must be whole
            ("standard streams closed", {}, dict(preexec=close_standard_streams),
             0, 47, OPEN_REPORT, range(1, 256)),
            ("standard streams closed, memory runs out with tables open", {},
             dict(preexec=close_standard_streams, exe=FAULT_EXE, env=late),
             1, None, None, range(1, 256)),
            ("a file-size limit below a table's size", {"qnerror.log": b"earlier log\x1a"},
             dict(preexec=limit_file_size), 0, 0, "cut", []),
            ("standard error a pipe without a reader", {}, dict(args=["//INFO"], stderr="broken"),
             0, 47, OPEN_REPORT, range(1, 256)),
            ("a table name that links outside", {"A6.dbf": ("link", "../outside/new.dbf")}, {},
             0, 47, OPEN_REPORT, range(1, 256)),
            ("the log's name links outside, and the log is written",
             {"qnerror.log": ("link", "../outside/victim.txt"), "A7.dbf": "dir"}, {},
             0, 0, CREATE_REPORT, range(1, 7)),
            ("the trace output a pipe", {}, dict(env={"QN_TR_OUTPUT": "/dev/stderr"}),
             0, 46, OPEN_REPORT, range(1, 256)),
        ]
        outside = os.path.join(self.root, "outside")
        for name, files, options, code, counted, report, whole in cases:
            with self.subTest(name):
                if options.get("exe", EXE) is None:
                    continue  # no fault-injecting build here
                shutil.rmtree(self.folder)
                shutil.rmtree(outside, ignore_errors=True)
                os.mkdir(self.folder)
                os.mkdir(outside)
                with open(os.path.join(outside, "victim.txt"), "wb") as f:
                    f.write(b"victim")
                for file, content in files.items():
                    if content == "dir":
                        os.mkdir(self.path(file))
                    elif isinstance(content, tuple):
                        os.symlink(content[1], self.path(file))
                    else:
                        self.write(file, content)
                options = dict(options)
                broken = None
                if options.get("stderr") == "broken":
                    reader, broken = os.pipe()
                    os.close(reader)
                    options["stderr"] = broken
                try:
                    run = run_program(self.folder, **options)
                finally:
                    if broken is not None:
                        os.close(broken)
                self.assert_code(run, code)
                if counted is None:
                    counted = len(run.boxes)
                    self.assertGreater(counted, 0)
                self.assert_counted_to(run, counted)
                if report == "cut":
                    self.assertEqual(run.box_log, b"")
                    self.assertEqual(run.stderr.decode("latin-1"),
                                     "QN_MSGBOX_LOG: cannot write %s: File too large\n"
                                     % os.path.join(self.root, "run.boxes"))
                elif report is not None:
                    self.assert_stop_box(run, report)
                else:
                    self.assertEqual(len(run.boxes), counted)
                self.assert_tables(run, whole)
                self.assertEqual(sorted(os.listdir(outside)), ["victim.txt"])
                with open(os.path.join(outside, "victim.txt"), "rb") as f:
                    self.assertEqual(f.read(), b"victim")
                for file in os.listdir(self.folder):
                    self.assertFalse(os.path.islink(self.path(file)), file)
                    if file.endswith(".dbf") and os.path.isfile(self.path(file)):
                        self.assertLessEqual(len(self.read(file)), 259, file)
                if report == CREATE_REPORT:
                    self.assertEqual(self.read("qnerror.log"), report.encode("ascii") + b"\x1a")
                elif report == "cut":
                    self.assertEqual(len(self.read("A1.dbf")), 100)
                    self.assertEqual(self.read("qnerror.log"), b"earlier log\x1a")
                    self.assertEqual(sorted(os.listdir(self.folder)), ["A1.dbf", "qnerror.log"])

    def assert_ended_by_signal_in_the_first_box(self, ended, number):
        """A //INFO run that signal `number` ended while its first box
        waited: it ended by that signal after its shutdown (whose memory
        report is on the standard error stream), the box it ended is not
        written there, one box is on record, and the tables are whole."""
        self.assertEqual(ended.code, -number)
        self.assertIn(b"\r\nTotal memory allocated: ", ended.stderr)
        self.assertNotIn(b"Information", ended.stderr)
        self.assertEqual(ended.info_texts(), ["1"])
        self.assertEqual(len(ended.boxes), 1)
        self.assert_only_whole_tables(ended, 255)

    def assert_only_whole_tables(self, run, count):
        """A1.dbf to A<count>.dbf, each whole, and nothing else."""
        self.assertEqual(sorted(os.listdir(self.folder)),
                         sorted("A%d.dbf" % n for n in range(1, count + 1)))
        self.assert_tables(run, range(1, count + 1))

    def test_a_quit_signal_finishes_the_step_and_ends_the_run_by_that_signal(self):
        """A quit signal (SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM),
        sent at a chosen call (the fault build sends it to itself), lets the
        table being made be finished; then no table is made or opened and no
        box shown, and the run ends by the signal, as a shell sees it
        (128 + N)."""
        if RUNNER or not FAULT_EXE:
            self.skipTest("POSIX signals, with the fault-injecting build")
        import signal
        cases = [
            # signal, sent after this call, the tables made, the boxes shown
            (signal.SIGTERM, "CreateFileA:3", 3, 0),
            (signal.SIGINT, "WriteFile:5", 2, 0),
            (signal.SIGHUP, "CreateFileA:259", 255, 3),
            # The signals the program has no use of ask the same.
            (signal.SIGUSR1, "CreateFileA:3", 3, 0),
            (signal.SIGUSR2, "WriteFile:5", 2, 0),
            (signal.SIGALRM, "CreateFileA:259", 255, 3),
        ]
        for number, after, made, shown in cases:
            with self.subTest(signal=number.name, after=after):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                run = run_program(self.folder, exe=FAULT_EXE,
                                  env={"QN_FAULT_SIGNAL": "%d:%s" % (number, after)})
                self.assert_code(run, -number)
                self.assertEqual(run.stderr, b"")
                self.assert_counted_to(run, shown)
                self.assertEqual(len(run.boxes), shown)
                self.assert_only_whole_tables(run, made)
        # As a shell reports it.
        shutil.rmtree(self.folder)
        os.mkdir(self.folder)
        run = run_program(self.folder, exe="/bin/sh",
                          args=["-c", '"$0"; echo "status $?" >&2', FAULT_EXE],
                          env={"QN_FAULT_SIGNAL": "%d:CreateFileA:1" % signal.SIGTERM})
        self.assert_code(run, 0)
        self.assertEqual(run.stderr.split(b"\n")[-2], b"status 143")
        self.assert_only_whole_tables(run, 1)

    def test_a_quit_signal_ends_a_box_that_waits_on_the_terminal(self):
        if RUNNER:
            self.skipTest("POSIX signals and terminals")
        import signal
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                # //INFO: shutdown writes the memory report, so that its
                # lines show that the run ended through it.
                run = BoxRun(self.folder, args=["//INFO"])
                drawn = run.wait_for_box(1)
                run.proc.send_signal(number)
                ended = run.end()
                self.assertTrue(drawn, run.seen)
                self.assertNotIn(b"WARNING", ended.stderr)
                self.assert_ended_by_signal_in_the_first_box(ended, number)

    def test_a_quit_signal_ends_a_box_that_waits_on_the_desktop(self):
        if RUNNER:
            self.skipTest("POSIX signals")
        if not (shutil.which("Xvfb") and shutil.which("xdotool")):
            self.skipTest("no Xvfb or xdotool for a display")
        import signal
        with virtual_display() as display:
            run = BoxRun(self.folder, args=["//INFO"], display=display)
            shown = run.wait_for_window(INFO_TITLE)
            if shown:
                run.proc.send_signal(signal.SIGTERM)
            ended = run.end()
        if not shown and ended.code == 0:
            self.skipTest("no desktop boxes in this build")
        self.assertTrue(shown)
        self.assert_ended_by_signal_in_the_first_box(ended, signal.SIGTERM)

    def test_a_signal_ignored_at_start_stays_ignored(self):
        if RUNNER:
            self.skipTest("POSIX signals and terminals")
        import signal
        for number in (signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                shutil.rmtree(self.folder)
                os.mkdir(self.folder)
                run = BoxRun(self.folder, ignored=[number])
                first = run.wait_for_box(1)
                # Ignored, it changes nothing: Enter closes the box, the next
                # one comes, and SIGTERM (not ignored) ends the run there.
                run.proc.send_signal(number)
                run.press_enter()
                second = run.wait_for_box(2)
                run.proc.send_signal(signal.SIGTERM)
                ended = run.end()
                self.assertTrue(first and second, run.seen)
                self.assertEqual(ended.code, -signal.SIGTERM)
                self.assertEqual(ended.info_texts(), ["1", "2"])
                self.assertEqual(len(ended.boxes), 2)

    def test_low_descriptor_limit(self):
        if RUNNER:
            self.skipTest("the process limit applies to POSIX runs only")
        self.write("qnerror.log", b"kept")
        run = run_program(self.folder, ulimit_files=24)
        self.assert_code(run, 0)
        self.assertEqual(run.stderr, b"")
        opened = len(run.info_texts())
        self.assertGreater(opened, 0)
        self.assertLess(opened, 47)
        self.assert_counted_to(run, opened)
        self.assert_stop_box(run, OPEN_REPORT)
        self.assertEqual(self.read("qnerror.log"), b"kept")


# What a program built with a sanitizer that reserves descriptors at its
# start carries, whichever way the sanitizer was turned on (QN_SANITIZE, or
# -fsanitize= in the compiler's flags): its runtime's entry points.
SANITIZER_MARKS = (b"__asan_init", b"__tsan_init", b"__msan_init", b"__lsan_init",
                   b"__hwasan_init")


def built_with_sanitizers(path):
    """Whether the program at `path` carries a sanitizer's runtime."""
    with open(path, "rb") as program:
        image = program.read()
    return any(mark in image for mark in SANITIZER_MARKS)


def start_signals_at_default():
    """The program under test starts with the quit signals' default actions,
    as from a shell's foreground: a suite started under nohup, or as a
    background job of a shell without job control, inherits SIGHUP, or
    SIGINT and SIGQUIT, ignored, and hands that on to every program it
    starts. The cases that want a signal ignored at the start ignore it
    themselves."""
    import signal

    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
                   signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM):
        if signal.getsignal(number) == signal.SIG_IGN:
            signal.signal(number, signal.default_int_handler if number == signal.SIGINT
                          else signal.SIG_DFL)


def main():
    global EXE, FAULT_EXE, RUNNER, SANITIZED
    start_signals_at_default()
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--runner", default="")
    parser.add_argument("--fault-exe", default="")
    parser.add_argument("--sanitized", action="store_true",
                        help="the programs are built with the sanitizers (also found in the "
                             "program itself)")
    options, rest = parser.parse_known_args()
    EXE = os.path.abspath(options.exe)
    FAULT_EXE = os.path.abspath(options.fault_exe) if options.fault_exe else None
    RUNNER = shlex.split(options.runner)
    SANITIZED = options.sanitized or built_with_sanitizers(EXE)
    result = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    # Every case asked for skipped itself: 77 tells CTest that it was skipped.
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(77)


if __name__ == "__main__":
    main()
