"""The base class of the Wayland end-to-end tests: the X11 harness's, on sway."""

import os
import re
import signal
import tempfile
from pathlib import Path

from harness import case as x11_case
from harness.case import E2ETestCase

from . import sway
from .pointer import VirtualPointer
from .program import WaylandDragSource, WaylandProgram, screen_center

# This process runs only tests on sway, so the screenshot of a failure
# (E2ETestCase.save_artefacts) is grim's.
x11_case.screenshot = sway.screenshot


class WaylandTestCase(E2ETestCase):
    """Starts programs natively on Wayland for a test and always ends them.
    `pointer` is the test's virtual pointer.

    When a test fails, the artefacts of the X11 harness (a screenshot, now by
    grim, the accessible trees, the programs' output) are saved with sway's
    window tree beside them."""

    def setUp(self):
        missing = os.environ.get("E2E_WAYLAND_MISSING")
        if missing:
            self.skipTest(f"no Wayland compositor to test on: {missing} not installed "
                          "(Debian: sway wtype grim)")
        if not self.binary:
            self.fail("CANTORIX_BIN is not set: run the tests through tests/e2e_wayland/run.sh")
        work_root = os.environ.get("E2E_WORK") or None
        self.tmp = Path(tempfile.mkdtemp(prefix=self._short_id() + ".", dir=work_root))
        self._programs = []
        # The pointer comes before any program: a client takes its share of a
        # pointer device only when it hears of it, and a press that sway
        # delivers before then is lost to it.
        self._pointer = VirtualPointer(self.tmp / "virtual_pointer.log")
        previous = signal.signal(signal.SIGALRM, x11_case._on_alarm)
        signal.alarm(x11_case.TEST_TIMEOUT)
        self.addCleanup(signal.signal, signal.SIGALRM, previous)
        self.addCleanup(signal.alarm, 0)
        self.addCleanup(self._close_pointer)
        self.addCleanup(self.stop_programs)

    @property
    def pointer(self):
        return self._pointer

    def _close_pointer(self):
        if self._pointer is not None:
            self._pointer.close()
            self._pointer = None

    def launch_program(self, *args, env=None, profile=None, cwd=None):
        """Start the program without waiting for its window."""
        workdir = Path(tempfile.mkdtemp(prefix="run.", dir=self.tmp))
        program = WaylandProgram(self.binary, args, workdir, env=env, profile=profile, cwd=cwd,
                                 pointer=self.pointer)
        self._programs.append(program)
        return program.launch()

    def drop_files(self, paths, onto):
        """Drag `paths` from a real drag source with the virtual pointer and
        drop them on the middle of the accessible `onto`; how the drop ended
        for the source ("copy", "move", "link" or "ignored")."""
        workdir = Path(tempfile.mkdtemp(prefix="drag.", dir=self.tmp))
        source = WaylandDragSource(paths, workdir, pointer=self.pointer)
        self._programs.append(source)
        source.start()
        return source.drag_to(*screen_center(onto))

    def save_artefacts(self, part=None):
        super().save_artefacts(part)
        suffix = re.sub(r"[^A-Za-z0-9_.-]+", "_", part) if part else None
        stem = self._short_id() + (f".{suffix}" if suffix else "")
        try:
            (self.artefacts / f"{stem}.sway-tree.json").write_text(sway.swaymsg("-t", "get_tree"))
        except Exception as error:  # noqa: BLE001 - never hide the real failure
            print(f"\n[e2e-wayland] could not save sway's tree: {error!r}", flush=True)
