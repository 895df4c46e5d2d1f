"""The program under test, and the drag source, running natively on Wayland.

Both are the X11 harness's (start, stop, output, the controls read through
accessibility), with Qt's wayland platform and no X display, found on screen
through sway, and worked with the virtual pointer and wtype.
"""

import os
import subprocess

from harness import atspi
from harness.dragdrop import DragSource, drag_source_binary
from harness.program import Program
from harness.waiting import DEFAULT_TIMEOUT, wait_until

from . import keyboard, sway


def wayland_env(env):
    """`env` for a Qt program that must run natively on Wayland: no X display
    it could fall back to."""
    env = dict(env)
    for name in ("DISPLAY", "XAUTHORITY"):
        env.pop(name, None)
    env["QT_QPA_PLATFORM"] = "wayland"
    return env


def top_level(node):
    """The window (a child of the application) that holds an accessible."""
    while True:
        parent = node.parent
        if parent is None or parent.role == "application":
            return node
        node = parent


def screen_center(node, timeout=DEFAULT_TIMEOUT):
    """Where the middle of an accessible is on the layout. Qt knows where
    things are inside its window but not where sway put the window, so the
    offset within the window is added to the window's place in sway's tree,
    once the window has taken the size sway gave it (a tiling compositor
    resizes a window whenever another one comes or goes)."""
    window = top_level(node)
    pid = window.acc.get_process_id()

    def settled():
        shown = sway.windows(pid=pid, title=window.name)
        if len(shown) != 1:
            raise AssertionError(f"sway shows {len(shown)} windows titled {window.name!r} "
                                 f"of process {pid}: {shown}")
        wx, wy, width, height = window.extents()
        if (width, height) != (shown[0].width, shown[0].height):
            return None
        return shown[0], (wx, wy)

    shown, (wx, wy) = wait_until(settled, timeout,
                                 what=f"{window!r} to take the size sway gave it")
    x, y, width, height = node.extents()
    if width <= 0 or height <= 0:
        raise AssertionError(f"{node!r} has no area on screen: {(x, y, width, height)}")
    return shown.x + x - wx + width // 2, shown.y + y - wy + height // 2


class WaylandProgram(Program):
    """One run of the program on Wayland, clicked with the test's virtual pointer."""

    def __init__(self, *args, pointer=None, **kwargs):
        super().__init__(*args, **kwargs)
        self.pointer = pointer

    def environment(self):
        env = wayland_env(super().environment())
        for key, value in self.extra_env.items():  # a test's own settings win
            if value is None:
                env.pop(key, None)
            else:
                env[key] = str(value)
        return env

    def _main_window_id(self):
        self.check_running()
        shown = sway.windows(pid=self.proc.pid, title=self.title)
        return shown[0].con_id if shown else None

    def sway_window(self):
        """The main window as sway shows it now (None when it is gone). A
        window hidden and shown again is a new toplevel with a new id."""
        window = sway.window(self.window_id)
        if window is None:
            found = self._main_window_id()
            if found is not None:
                self.window_id = found
                window = sway.window(found)
        return window

    @property
    def visible(self):
        window = self.sway_window()
        return window is not None and window.visible

    @property
    def active(self):
        window = self.sway_window()
        return window is not None and window.focused

    def activate(self, timeout=DEFAULT_TIMEOUT):
        """Give the main window the keyboard focus."""
        self.check_running()
        if not self.active:
            sway.focus(self.window_id)
            wait_until(lambda: self.active, timeout,
                       what=f"the main window of {self} to have sway's focus")
        wait_until(lambda: "active" in self.window.states, timeout,
                   what=f"the main window of {self} to be active for the program")

    def key(self, *keys):
        """Type key chords into the main window."""
        self.activate()
        keyboard.key(*keys)

    def click(self, node, button="left", modifiers=()):
        """Click the middle of an accessible with the virtual pointer."""
        if modifiers:
            raise NotImplementedError("clicks with modifiers are not needed on Wayland yet")
        self.check_running()
        self.pointer.click(*screen_center(node), button=button)

    def tray_icon_id(self):
        raise NotImplementedError("Wayland has no X11 tray icons; test_tray.py reads the "
                                  "StatusNotifierItem through harness.notifier")


class WaylandDragSource(DragSource):
    """drag_source (tests/e2e/drag_source) on Wayland. There the data goes to
    the target through the compositor while the drop is taken, and the source
    prints how it ended when the target has finished with it."""

    def __init__(self, paths, workdir, pointer):
        super().__init__(paths, workdir)
        self.pointer = pointer

    def start(self, timeout=10.0):
        self._log = open(self.log_path, "wb")
        env = wayland_env(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.proc = subprocess.Popen([str(drag_source_binary()), *self.paths],
                                     stdin=subprocess.DEVNULL, stdout=self._log,
                                     stderr=subprocess.STDOUT, cwd=self.workdir, env=env)
        self.window_id = wait_until(self._window, timeout, what=f"the window of {self}")
        self.app = atspi.application(self.proc.pid, timeout)
        # A bare QWidget: its window is a "filler", not a "frame".
        self.frame = self.app.wait_find(name="Drag Source", role=("frame", "filler"),
                                        timeout=timeout)
        return self

    def _window(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"{self} exited with status {self.proc.returncode}: "
                                 f"{self.output()}")
        shown = sway.windows(pid=self.proc.pid, title="Drag Source")
        return shown[0].con_id if shown else None

    def center(self):
        """The middle of its window, once the window has the size sway gave
        it: until then the middle of sway's tile may lie outside what the
        program has drawn."""
        return screen_center(self.frame)

    def drag_to(self, x, y, timeout=DEFAULT_TIMEOUT):
        """Drag the files from the source's window to (x, y) on the layout and
        drop them there; how the drop ended for the source ("copy", "move",
        "link" or "ignored")."""
        sx, sy = self.center()
        self.pointer.drag((sx, sy), [((sx + x) // 2, (sy + y) // 2), (x - 6, y - 4), (x, y)])
        line = wait_until(self._result, timeout, what=f"the end of the drag of {self}")
        return line.split(":", 1)[1].strip()
