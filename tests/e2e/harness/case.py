"""The base class of the end-to-end tests."""

import contextlib
import os
import re
import signal
import subprocess
import tempfile
import unittest
from pathlib import Path

from . import desktop
from .dragdrop import DragSource
from .program import Program
from .waiting import DEFAULT_TIMEOUT, WaitTimeout, wait_for_value

TEST_TIMEOUT = int(os.environ.get("E2E_TEST_TIMEOUT", "90"))


class TestTimeout(Exception):
    pass


def _on_alarm(signum, frame):
    raise TestTimeout(f"the test ran longer than {TEST_TIMEOUT} s")


def screenshot(path):
    """The whole screen as a PNG file (ImageMagick's import)."""
    subprocess.run(["import", "-window", "root", str(path)], timeout=20,
                   stdin=subprocess.DEVNULL, capture_output=True, check=False)


class _SaveArtefactsOnFailure:
    """Stands between a test and its result: the moment a failure is reported,
    the test saves its artefacts, while its programs are still running."""

    def __init__(self, result, test):
        self._result = result
        self._test = test

    def __getattr__(self, name):
        return getattr(self._result, name)

    def addFailure(self, test, err):
        self._test.save_artefacts_once()
        self._result.addFailure(test, err)

    def addError(self, test, err):
        self._test.save_artefacts_once()
        self._result.addError(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            # A subTest given only parameters has a sentinel object as its message.
            message = getattr(subtest, "_message", None)
            if not isinstance(message, str):
                message = "_".join(f"{key}={value}" for key, value in subtest.params.items())
            self._test.save_artefacts_once(message or None)
        self._result.addSubTest(test, subtest, err)


class E2ETestCase(unittest.TestCase):
    """Starts programs for a test and always ends them.

    When a test (or one of its scenarios) fails, the screen, the accessible
    tree of each running program and each program's output are saved in the
    artefact folder ($E2E_ARTEFACTS) under the test's name, before the
    programs are stopped.
    """

    binary = os.environ.get("CANTORIX_BIN", "")
    artefacts = Path(os.environ.get("E2E_ARTEFACTS", tempfile.gettempdir()))

    def setUp(self):
        if not self.binary:
            self.fail("CANTORIX_BIN is not set: run the tests through tests/e2e/run.sh")
        work_root = os.environ.get("E2E_WORK") or None
        self.tmp = Path(tempfile.mkdtemp(prefix=self._short_id() + ".", dir=work_root))
        self._programs = []
        desktop.ensure_tray_host()
        previous = signal.signal(signal.SIGALRM, _on_alarm)
        signal.alarm(TEST_TIMEOUT)
        self.addCleanup(signal.signal, signal.SIGALRM, previous)
        self.addCleanup(signal.alarm, 0)
        self.addCleanup(self.stop_programs)

    def run(self, result=None):
        self._saved_artefacts = set()
        if result is None:
            return super().run()
        return super().run(_SaveArtefactsOnFailure(result, self))

    def _short_id(self):
        return re.sub(r"[^A-Za-z0-9_.-]+", "_", ".".join(self.id().split(".")[-2:]))

    # --- programs ---------------------------------------------------------
    def start_program(self, *args, env=None, profile=None, cwd=None):
        """Start the program with these command-line arguments and wait for its window.

        Each start has a fresh profile (settings, registry) unless `profile`
        names one from new_profile(): starts that share it see each other's
        settings, as a user's restarts do. `cwd` is its working folder.
        """
        return self.launch_program(*args, env=env, profile=profile, cwd=cwd).wait_window()

    def launch_program(self, *args, env=None, profile=None, cwd=None):
        """Start the program without waiting for its window, as start_program."""
        workdir = Path(tempfile.mkdtemp(prefix="run.", dir=self.tmp))
        program = Program(self.binary, args, workdir, env=env, profile=profile, cwd=cwd)
        self._programs.append(program)
        return program.launch()

    def launch_from_desktop_entry(self, entry, *files, env=None, profile=None, cwd=None):
        """Open `files` with the program as a file manager's "Open With" does:
        GLib's launcher runs the Exec line of the desktop entry `entry` with
        the files, finding the command on PATH in a folder that links it to
        the program under test. Nothing is waited for but the launcher; the
        returned program is watched and stopped like one from launch_program."""
        workdir = Path(tempfile.mkdtemp(prefix="run.", dir=self.tmp))
        program = Program(self.binary, files, workdir, env=env, profile=profile, cwd=cwd)
        self._programs.append(program)
        return program.launch_from_desktop_entry(entry)

    def new_profile(self):
        """A folder for a profile that several starts share."""
        return Path(tempfile.mkdtemp(prefix="profile.", dir=self.tmp))

    def drop_files(self, paths, onto):
        """Drag `paths` from a real drag source and drop them on the middle of
        the accessible `onto`; returns how the drop ended for the source
        ("copy", "move", "link" or "ignored"). The source is stopped with the
        test's programs."""
        workdir = Path(tempfile.mkdtemp(prefix="drag.", dir=self.tmp))
        source = DragSource(paths, workdir)
        self._programs.append(source)
        source.start()
        return source.drag_to(*onto.center())

    def stop_programs(self):
        while self._programs:
            self._programs.pop().stop()

    @contextlib.contextmanager
    def scenario(self, description, **params):
        """A subtest whose programs are stopped at its end, with artefacts on failure."""
        with self.subTest(description, **params):
            try:
                yield
            except unittest.SkipTest:
                raise
            except BaseException:
                self.save_artefacts_once(description)
                raise
            finally:
                self.stop_programs()

    # --- checks -----------------------------------------------------------
    def assertEventually(self, read, expected, msg=None, timeout=DEFAULT_TIMEOUT):
        """Poll read() until it returns `expected`; fail showing the last value otherwise."""
        try:
            return wait_for_value(read, expected, timeout, what=msg)
        except WaitTimeout as error:
            raise self.failureException(str(error)) from None

    # --- artefacts --------------------------------------------------------
    def save_artefacts_once(self, part=None):
        """save_artefacts, unless this test (or this part of it) already did."""
        if part not in self._saved_artefacts:
            self._saved_artefacts.add(part)
            self.save_artefacts(part)

    def save_artefacts(self, part=None):
        """Screenshot, accessible trees and program output, named after the test."""
        suffix = re.sub(r"[^A-Za-z0-9_.-]+", "_", part) if part else None
        stem = self._short_id() + (f".{suffix}" if suffix else "")
        folder = self.artefacts
        try:
            folder.mkdir(parents=True, exist_ok=True)
            screenshot(folder / f"{stem}.png")
            for number, program in enumerate(self._programs):
                tag = f"{stem}.program{number}"
                (folder / f"{tag}.log").write_text(program.output())
                if program.app is not None and program.running:
                    try:
                        tree = "\n".join(program.app.dump())
                    except Exception as error:  # noqa: BLE001 - best effort
                        tree = f"could not read the accessible tree: {error!r}"
                    (folder / f"{tag}.atspi.txt").write_text(tree + "\n")
            print(f"\n[e2e] artefacts of {self.id()} saved as {folder}/{stem}.*", flush=True)
        except Exception as error:  # noqa: BLE001 - never hide the real failure
            print(f"\n[e2e] could not save artefacts of {self.id()}: {error!r}", flush=True)
