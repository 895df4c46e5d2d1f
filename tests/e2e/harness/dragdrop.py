"""Dropping files on a window from a real drag source.

The source is our helper program drag_source (tests/e2e/drag_source), built
with the tests into <build>/tests/e2e/drag_source/drag_source. It shows a
small window; a press in it starts a drag of the files named on its command
line, as a file manager's drag would (file URLs, text/uri-list, in the
order given), and of the links (http://...) among them, as a browser's
would. The pointer is then moved over the target with pauses and
released. On X11 the target fetches the dragged data from the source after
the drop, so the source keeps running until it is stopped.
"""

import os
import subprocess
from pathlib import Path

from . import xinput
from .program import end_process
from .waiting import DEFAULT_TIMEOUT, wait_until

START_TIMEOUT = 10.0


def build_dir():
    """The build folder the tests were given ($E2E_BUILD_DIR; run.sh sets it
    to the folder of the program under test)."""
    return Path(os.environ.get("E2E_BUILD_DIR", ""))


def drag_source_binary():
    path = build_dir() / "tests" / "e2e" / "drag_source" / "drag_source"
    if not path.is_file():
        raise AssertionError(
            f"the drag source {path} is missing: build it with "
            f"`cmake --build {build_dir()} --target drag_source`")
    return path


class DragSource:
    """One run of drag_source for one drag."""

    def __init__(self, paths, workdir):
        self.paths = [str(path) for path in paths]
        self.workdir = Path(workdir)
        self.log_path = self.workdir / "drag_source.log"
        self.proc = None
        self.window_id = None
        self.app = None  # nothing of it is read through accessibility
        self._log = None

    def start(self, timeout=START_TIMEOUT):
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([str(drag_source_binary()), *self.paths],
                                     stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT, cwd=self.workdir)
        self.window_id = wait_until(self._window, timeout, what=f"the window of {self}")
        return self

    def _window(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"{self} exited with status {self.proc.returncode}: "
                                 f"{self.output()}")
        ids = xinput.visible_windows(pid=self.proc.pid, name="^Drag Source$")
        return ids[0] if ids else None

    def center(self):
        x, y, width, height = xinput.window_geometry(self.window_id)
        return x + width // 2, y + height // 2

    def drag_to(self, x, y, timeout=DEFAULT_TIMEOUT):
        """Drag the files from the source's window to (x, y) and drop them there.
        Returns how the drop ended for the source: "copy", "move", "link" or
        "ignored" (no target took it)."""
        sx, sy = self.center()
        xinput.drag((sx, sy), [((sx + x) // 2, (sy + y) // 2), (x - 6, y - 4), (x, y)])
        line = wait_until(self._result, timeout, what=f"the end of the drag of {self}")
        return line.split(":", 1)[1].strip()

    def _result(self):
        for line in self.output().splitlines():
            if line.startswith("drop:"):
                return line
        return None

    def output(self):
        try:
            return self.log_path.read_text(errors="replace")
        except OSError:
            return ""

    @property
    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def stop(self, timeout=5.0):
        status = end_process(self.proc, timeout)
        if self._log is not None:
            self._log.close()
            self._log = None
        return status

    def __str__(self):
        pid = self.proc.pid if self.proc else None
        return f"drag_source with {len(self.paths)} path(s) (pid {pid})"
