"""The program under test: started as a user would start it, watched, closed and reaped."""

import contextlib
import ctypes
import os
import signal
import subprocess
from pathlib import Path

from . import atspi, controls, sound, xinput
from .waiting import DEFAULT_TIMEOUT, WaitTimeout, wait_until
from .widgets import DIALOG_ROLES, FileDialog, ListView, MenuBar, MessageBox

START_TIMEOUT = 15.0
STOP_TIMEOUT = 5.0


def end_process(proc, timeout):
    """End a child (SIGTERM, then SIGKILL) and reap it; its exit status, or None
    when there is none."""
    if proc is None:
        return None
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout)
    return proc.returncode


class ProgramExited(AssertionError):
    pass


# The name the installation gives the program's link in <prefix>/bin, which
# desktop entries run.
COMMAND = "cantorix"

PR_SET_CHILD_SUBREAPER = 36


def _children():
    """{pid: command name} of this process's children, zombies included."""
    found = {}
    me = str(os.getpid())
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue  # gone meanwhile
        # "pid (comm) state ppid ...": the name may hold blanks and parentheses.
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        if stat[stat.rindex(")") + 2:].split()[1] == me:
            found[int(entry.name)] = name
    return found


@contextlib.contextmanager
def _subreaper():
    """While inside: orphaned descendants become this process's children."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER) failed")
    try:
        yield
    finally:
        libc.prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0)


class AdoptedProcess:
    """A child this process did not start itself (another program started it
    and left it to us), with the parts of subprocess.Popen the harness uses."""

    def __init__(self, pid):
        self.pid = pid
        self.returncode = None

    def poll(self):
        if self.returncode is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode

    def wait(self, timeout=None):
        try:
            wait_until(lambda: self.poll() is not None,
                       STOP_TIMEOUT if timeout is None else timeout,
                       what=f"process {self.pid} to end")
        except WaitTimeout:
            raise subprocess.TimeoutExpired(f"process {self.pid}", timeout) from None
        return self.returncode

    def send_signal(self, signum):
        if self.poll() is None:
            os.kill(self.pid, signum)

    def terminate(self):
        self.send_signal(signal.SIGTERM)

    def kill(self):
        self.send_signal(signal.SIGKILL)


class Program:
    """One run of the program.

    A run's profile (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME: its settings and
    registry) is the folder `profile`; by default a fresh one under `workdir`,
    so settings written by one run never reach the next. Runs that should
    share settings, like a restart, are given the same profile folder.
    XDG_RUNTIME_DIR and XDG_CACHE_HOME stay those of the test session: the
    sound server and the instance socket live there, and the server's socket
    is also named in PULSE_SERVER. The program runs in
    `cwd` (default `workdir`), where its output is also kept.
    """

    def __init__(self, binary, args=(), workdir=None, title="Cantorix", env=None, profile=None,
                 cwd=None):
        self.binary = str(binary)
        self.args = [str(arg) for arg in args]
        self.workdir = Path(workdir)
        self.profile = Path(profile) if profile is not None else self.workdir / "profile"
        self.cwd = Path(cwd) if cwd is not None else self.workdir
        self.title = title
        self.extra_env = dict(env or {})
        self.proc = None
        self.window_id = None
        self.app = None
        self.window = None
        self.log_path = self.workdir / "program.log"
        self._log = None

    # --- life -------------------------------------------------------------
    def start(self, timeout=START_TIMEOUT):
        """Start the program and wait until its main window is on screen and readable."""
        self.launch()
        return self.wait_window(timeout)

    def launch(self):
        """Start the program without waiting for anything (a start that is
        expected to hand its command line over and exit, for example)."""
        env = self.environment()
        self._log = open(self.log_path, "wb")
        self.proc = subprocess.Popen([self.binary, *self.args], stdin=subprocess.DEVNULL,
                                     stdout=self._log, stderr=subprocess.STDOUT, env=env,
                                     cwd=self.cwd)
        return self

    def launch_from_desktop_entry(self, entry, timeout=DEFAULT_TIMEOUT):
        """Start the program as a desktop does when the user opens files with
        it: GLib's own launcher (`gio launch`) runs the Exec line of the
        desktop entry `entry`, its field codes expanded to this run's
        arguments (the files), and finds the command on PATH, where a folder
        holding a link named COMMAND to the program under test comes first.
        Nothing is waited for but the launcher, as launch() does.

        The launcher leaves the program behind as an orphan; while it runs,
        this process is the subreaper of its descendants, so the program
        becomes its child and is watched, stopped and reaped like any other."""
        env = self.environment()
        folder = self.workdir / "bin"
        folder.mkdir(exist_ok=True)
        (folder / COMMAND).symlink_to(self.binary)
        env["PATH"] = os.pathsep.join([str(folder), env.get("PATH", "")])
        self._log = open(self.log_path, "wb")
        before = set(_children())
        with _subreaper():
            launcher = subprocess.run(["gio", "launch", str(entry), *self.args],
                                      stdin=subprocess.DEVNULL, stdout=self._log,
                                      stderr=subprocess.STDOUT, env=env, cwd=self.cwd,
                                      timeout=START_TIMEOUT, check=False)
            if launcher.returncode != 0:
                raise AssertionError(f"gio launch {entry} failed ({launcher.returncode}): "
                                     f"{self.output()}")
            pid = wait_until(lambda: next((pid for pid, name in _children().items()
                                           if name == COMMAND and pid not in before), None),
                             timeout, what=f"the program that gio launch started from {entry}")
        self.proc = AdoptedProcess(pid)
        return self

    def environment(self):
        """The environment of a start: the test session's, with this run's
        profile folders (made as needed) and the settings every start has."""
        profile = self.profile
        dirs = {"HOME": profile / "home", "XDG_CONFIG_HOME": profile / "config",
                "XDG_DATA_HOME": profile / "data"}
        for path in dirs.values():
            path.mkdir(parents=True, exist_ok=True)
        env = dict(os.environ)
        env.update({key: str(path) for key, path in dirs.items()})
        env.update(sound.client_env())
        env.update({
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "QT_QPA_PLATFORM": "xcb",
            "CANTORIX_AUDIO_SINK": "fakesink sync=true",
        })
        for key, value in self.extra_env.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = str(value)
        return env

    def wait_window(self, timeout=START_TIMEOUT):
        """Wait for the main window: mapped on the display, and its frame on
        the accessibility bus."""
        self.wait_mapped(timeout)
        self.app = atspi.application(self.proc.pid, timeout)
        self.window = wait_until(
            lambda: self.app.find(name=self.title, role="frame", where=lambda n: n.showing),
            timeout, what=f"the accessible frame {self.title!r}")
        return self

    def wait_mapped(self, timeout=START_TIMEOUT):
        """Wait for the main window to be mapped on the display only: for a
        window whose accessibility tree would take too long to walk."""
        self.window_id = wait_until(self._main_window_id, timeout,
                                    what=f"a visible window titled {self.title!r} of {self}")
        return self

    def _main_window_id(self):
        self.check_running()
        ids = xinput.visible_windows(pid=self.proc.pid, name=f"^{self.title}$")
        return ids[0] if ids else None

    @property
    def pid(self):
        return self.proc.pid if self.proc else None

    @property
    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def check_running(self):
        if self.proc is not None and self.proc.poll() is not None:
            raise ProgramExited(f"{self} exited with status {self.proc.returncode}; "
                                f"its output:\n{self.output()}")

    def output(self):
        try:
            return self.log_path.read_text(errors="replace")
        except OSError:
            return ""

    def stop(self, timeout=STOP_TIMEOUT):
        """End the program (SIGTERM, then SIGKILL) and reap it. Returns its exit status."""
        status = end_process(self.proc, timeout)
        if self._log is not None:
            self._log.close()
            self._log = None
        return status

    def wait_exit(self, timeout=STOP_TIMEOUT):
        """Wait for the program to end by itself; returns its exit status."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self} was still running after {timeout} s") from None

    def __str__(self):
        return f"{Path(self.binary).name}{' ' if self.args else ''}{' '.join(self.args)}" \
               f" (pid {self.pid})"

    # --- what the user sees ----------------------------------------------
    def control(self, name):
        """A control of the main window by its name in the code ("List1"),
        found as a screen reader finds it (see controls.py)."""
        return controls.wait_find(self.window, name)

    def list_view(self, name):
        return ListView(self, self.control(name))

    @property
    def menus(self):
        return MenuBar(self)

    def label_text(self, name):
        """The text a label of the main window ("Label2") shows."""
        return self.control(name).shown_text

    def slider(self, name):
        return self.control(name)

    def button(self, name):
        """A push button (toolbar buttons included) by its accessible name."""
        return self.window.wait_find(name=name, role=("push button", "toggle button"))

    def click(self, node, button=1, modifiers=()):
        """Click the middle of an accessible with the real mouse."""
        self.check_running()
        x, y = node.center()
        xinput.click(x, y, button=button, modifiers=modifiers)

    def dialogs(self):
        """The program's top-level message boxes and dialogs that are on screen."""
        return [node for node in self.app.children
                if node.role in DIALOG_ROLES and node.showing]

    def wait_message_box(self, timeout=DEFAULT_TIMEOUT):
        node = wait_until(lambda: (self.check_running() or self.dialogs() or [None])[0],
                          timeout, what=f"a message box of {self}")
        return MessageBox(self, node)

    def wait_file_dialog(self, title, timeout=DEFAULT_TIMEOUT):
        """The file dialog titled `title`, once it is on screen. When another
        box is up instead (a question, say), the wait fails naming it."""
        def probe():
            self.check_running()
            shown = self.dialogs()
            if shown and shown[0].name != title:
                raise AssertionError(f"{shown[0]!r} came up instead of the dialog {title!r}")
            return shown[0] if shown else None
        node = wait_until(probe, timeout, what=f"the dialog {title!r} of {self}")
        return FileDialog(self, node)

    @property
    def visible(self):
        """Whether the main window is mapped (neither minimised nor hidden)."""
        return self.window_id in xinput.visible_windows(pid=self.proc.pid)

    def tray_icon_id(self):
        """The window of the program's icon in the notification area, or None:
        a small mapped window of the program that is not its main window."""
        self.check_running()
        for window in xinput.visible_windows(pid=self.proc.pid):
            if window == self.window_id:
                continue
            _, _, width, height = xinput.window_geometry(window)
            if width <= 64 and height <= 64:
                return window
        return None

    def wait_tray_icon(self, timeout=DEFAULT_TIMEOUT):
        return wait_until(self.tray_icon_id, timeout, what=f"the tray icon of {self}")

    def click_tray_icon(self, button=1, repeat=1):
        """Click the middle of the tray icon with the real mouse."""
        x, y, width, height = xinput.window_geometry(self.wait_tray_icon())
        xinput.click(x + width // 2, y + height // 2, button=button, repeat=repeat)

    def restore_from_tray(self):
        """Bring the window back from the tray with a double click on its icon."""
        self.click_tray_icon(repeat=2)
        wait_until(lambda: self.visible, what=f"the window of {self} back from the tray")

    @property
    def active(self):
        """Whether the main window has the focus."""
        return xinput.active_window() == self.window_id

    # --- keyboard ---------------------------------------------------------
    def activate(self, timeout=DEFAULT_TIMEOUT):
        """Give the main window the keyboard focus (as a click on its title bar
        would), restoring it first when it is minimised."""
        self.check_running()
        if not self.visible:
            xinput.restore(self.window_id)
        if xinput.active_window() != self.window_id:
            xinput.activate(self.window_id)
            wait_until(lambda: xinput.active_window() == self.window_id, timeout,
                       what=f"the main window of {self} to become active")

    def key(self, *keys):
        """Type key chords into the main window."""
        self.activate()
        xinput.key(*keys)
