"""The global hot keys on a Wayland desktop, through the desktop portal.

The program runs natively on kwin (Qt's wayland platform) and binds its keys
as global shortcuts of KDE's portal, which hands them to kglobalaccel under
the component of the program's session ("cantorix"). kwin --virtual has no
keyboard, so a test fires a shortcut through kglobalaccel's invokeShortcut,
which is what a key press ends in. What the window shows is read through
accessibility; the window's "showing" state says whether it is on screen.
"""

import os
import signal
import subprocess
import tempfile
from pathlib import Path

from gi.repository import Gio, GLib

from harness import atspi
from harness import case as x11_case
from harness.case import E2ETestCase
from harness.files import make_tones, write_playlist
from harness.notifier import NotifierHost
from harness.program import START_TIMEOUT, Program
from harness.waiting import wait_until

KGLOBALACCEL = "org.kde.kglobalaccel"
COMPONENT_INTERFACE = "org.kde.kglobalaccel.Component"
COMPONENT = "/component/cantorix"

# Qt's key codes, as kglobalaccel keeps them.
CTRL_ALT = 0x04000000 | 0x08000000
# Each hot key of the table, and the keys KDE gives it from the preferred
# trigger; KDE reads keypad + and - as the plain characters.
BOUND_KEYS = {
    "cantorix-F1": CTRL_ALT | 0x01000030,
    "cantorix-S": CTRL_ALT | ord("S"),
    "cantorix-Space": CTRL_ALT | ord(" "),
    "cantorix-M": CTRL_ALT | ord("M"),
    "cantorix-X": CTRL_ALT | ord("X"),
    "cantorix-P": CTRL_ALT | ord("P"),
    "cantorix-KP_Add": CTRL_ALT | ord("+"),
    "cantorix-KP_Subtract": CTRL_ALT | ord("-"),
    "cantorix-R": CTRL_ALT | ord("R"),
    "cantorix-H": CTRL_ALT | ord("H"),
}

FILE = "&File"
PLAY, STOP = "&Play", "&Stop"
PAUSE, RESUME = "Pa&use", "&Resume"
HALTED = "Playlist Halted."


def playing(name, position, count):
    return f"Playing File: {name} ({position} of {count})"


def kglobalaccel(path, interface, method):
    """The unpacked reply of a method of kglobalaccel without arguments."""
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = bus.call_sync(KGLOBALACCEL, path, interface, method, None, None,
                          Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def components():
    return kglobalaccel("/kglobalaccel", "org.kde.KGlobalAccel", "allComponents")


def component_active():
    return kglobalaccel(COMPONENT, COMPONENT_INTERFACE, "isActive")


def bound_keys(component):
    """{shortcut id: (active keys, default keys)} of a component."""
    infos = kglobalaccel(component, COMPONENT_INTERFACE, "allShortcutInfos")
    return {info[0]: (list(info[6]), list(info[7])) for info in infos}


def opened_urls():
    """What KDE's portal asked xdg-open to open (run.sh's stand-in notes it)."""
    try:
        return Path(os.environ["E2E_OPENED_URLS"]).read_text().splitlines()
    except FileNotFoundError:
        return []


def fire(shortcut):
    """What a press of the shortcut's keys ends in."""
    subprocess.run(["gdbus", "call", "--session", "-d", KGLOBALACCEL, "-o", COMPONENT, "-m",
                    f"{COMPONENT_INTERFACE}.invokeShortcut", shortcut],
                   check=True, capture_output=True, timeout=10, stdin=subprocess.DEVNULL)


class PortalHotKeyTests(E2ETestCase):

    def setUp(self):
        missing = os.environ.get("E2E_PORTAL_MISSING")
        if missing:
            self.skipTest(f"no Wayland desktop with a global shortcuts portal: {missing} not "
                          "installed (Debian: kwin-wayland xdg-desktop-portal-kde "
                          "xdg-desktop-portal qtwayland5)")
        if not self.binary:
            self.fail("CANTORIX_BIN is not set: run the tests through tests/e2e_portal/run.sh")
        self.tmp = Path(tempfile.mkdtemp(prefix=self._short_id() + ".",
                                         dir=os.environ.get("E2E_WORK") or None))
        self._programs = []
        previous = signal.signal(signal.SIGALRM, x11_case._on_alarm)
        signal.alarm(x11_case.TEST_TIMEOUT)
        self.addCleanup(signal.signal, signal.SIGALRM, previous)
        self.addCleanup(signal.alarm, 0)
        self.addCleanup(self.stop_programs)

    def start_native(self, *args):
        """The program on kwin, once its main window is on the accessibility bus."""
        workdir = Path(tempfile.mkdtemp(prefix="run.", dir=self.tmp))
        program = Program(self.binary, args, workdir,
                          env={"QT_QPA_PLATFORM": "wayland", "DISPLAY": None,
                               "CANTORIX_AUDIO_SINK": "fakesink sync=true"})
        self._programs.append(program)
        program.launch()
        program.app = atspi.application(program.pid, START_TIMEOUT)
        program.window = wait_until(lambda: self.frame(program), START_TIMEOUT,
                                    what=f"the main window of {program}")
        return program

    def frame(self, program):
        program.check_running()
        return program.app.find(name=program.title, role="frame")

    def showing(self, program):
        try:
            return self.frame(program).showing
        except GLib.Error:
            return False

    def status(self, program):
        return program.label_text("Label2")

    def play_caption(self, program):
        return program.menus.caption(FILE, PLAY, STOP)

    def pause_caption(self, program):
        return program.menus.caption_and_key(FILE, PAUSE, RESUME)

    def hot_key_lines(self, program):
        return [line for line in program.output().splitlines() if "hot key" in line]

    def test_the_program_binds_every_hot_key_with_ctrl_alt(self):
        program = self.start_native()
        self.assertEventually(lambda: self.showing(program), True, "the window on screen")
        # The component is named after the session; no other holds our ids.
        self.assertEventually(
            lambda: [path for path in components()
                     if any(name.startswith("cantorix-") for name in bound_keys(path))],
            [COMPONENT], "the kglobalaccel components holding cantorix-* shortcuts")
        keys = wait_until(lambda: (lambda k: k if len(k) == len(BOUND_KEYS) else None)(
            bound_keys(COMPONENT)), what="every shortcut in kglobalaccel")
        # Active keys, not only defaults: a shortcut can be listed with none.
        self.assertEqual({name: active for name, (active, _) in keys.items()},
                         {name: [key] for name, key in BOUND_KEYS.items()})
        self.assertEqual(self.hot_key_lines(program), [])

    def test_hot_keys_play_restore_pause_and_stop(self):
        tones = make_tones(self.tmp / "My Music", "One.wav", "Two.wav", seconds=30)
        with NotifierHost(self.tmp):
            # A tray to go to: a run that starts sends the window there.
            program = self.start_native(str(write_playlist(self.tmp / "tones.ply", tones)))
            self.assertEventually(lambda: self.showing(program), True, "the window on screen")
            # The window shows before the start-up has read the playlist.
            self.assertEventually(lambda: len(program.list_view("List1").entries()), 2,
                                  "the entries in List1")
            # The component outlives each run's session: active means this
            # run's session holds it.
            wait_until(lambda: COMPONENT in components() and component_active(),
                       what="the program's shortcuts in kglobalaccel")

            fire("cantorix-P")
            self.assertEventually(lambda: self.status(program), playing("One.wav", 1, 2),
                                  "Label2 after Ctrl+Alt+P", timeout=10)
            self.assertEqual(self.play_caption(program), "Stop")
            self.assertEventually(lambda: self.showing(program), False,
                                  "the window on screen once the run went to the tray")

            fire("cantorix-R")
            self.assertEventually(lambda: self.showing(program), True,
                                  "the window on screen after Ctrl+Alt+R")

            fire("cantorix-Space")
            self.assertEventually(lambda: self.pause_caption(program), ("Resume", "Alt + R"),
                                  "the Pause item after Ctrl+Alt+Space")
            fire("cantorix-Space")
            self.assertEventually(lambda: self.pause_caption(program), ("Pause", "Alt + P"),
                                  "the Pause item after a second Ctrl+Alt+Space")
            self.assertEqual(self.status(program), playing("One.wav", 1, 2))

            fire("cantorix-P")
            self.assertEventually(lambda: self.status(program), HALTED,
                                  "Label2 after the second Ctrl+Alt+P")
            self.assertEqual(self.play_caption(program), "Play")
            self.assertEqual(self.hot_key_lines(program), [])
            # KDE 5.27 binds from CreateSession; a BindShortcuts there, long
            # done by now, would have opened System Settings.
            self.assertEqual(opened_urls(), [])
