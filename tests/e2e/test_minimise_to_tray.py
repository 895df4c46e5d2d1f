"""Minimising the window with "Place Icon in Tray on Minimize".

The window manager (openbox) minimises the window as its title bar's button
does (xdotool windowminimize). With the option on, the window must leave the
screen for the notification area, not stay behind as an empty frame, and a
double click on the icon brings it back as it was: mapped, not minimised,
painted. With the option off it is an ordinary minimise. What the X server
shows is read with xdotool and xprop: whether the window is mapped, its
WM_STATE and _NET_WM_STATE, and its pixels.
"""

import subprocess
import time

from harness import E2ETestCase, wait_until, xinput
from harness.files import make_files, write_playlist

OPTIONS = "&Options"
MIN_TRAY = "&Place Icon in Tray on Minimize"
# How long a window that went away is watched for coming back by itself.
SETTLE_SECONDS = 1.5


def xprop(window_id, prop):
    done = subprocess.run(["xprop", "-id", str(window_id), prop], capture_output=True,
                          text=True, timeout=10, check=False, stdin=subprocess.DEVNULL)
    return done.stdout.strip()


def wm_state(window_id):
    """The ICCCM state the window manager gave the window: "Normal", "Iconic",
    or "Withdrawn" (also when it has none: it is not managed)."""
    for line in xprop(window_id, "WM_STATE").splitlines():
        line = line.strip()
        if line.startswith("window state:"):
            return line.split(":", 1)[1].strip()
    return "Withdrawn"


def hidden_by_window_manager(window_id):
    return "_NET_WM_STATE_HIDDEN" in xprop(window_id, "_NET_WM_STATE")


def black_share(window_id):
    """The share of pure black pixels in the window as the screen shows it."""
    done = subprocess.run(["import", "-window", str(window_id), "-depth", "8", "rgb:-"],
                          capture_output=True, timeout=20, check=True, stdin=subprocess.DEVNULL)
    pixels = len(done.stdout) // 3
    black = sum(1 for i in range(0, pixels * 3, 3) if done.stdout[i:i + 3] == b"\0\0\0")
    return black / max(pixels, 1)


class MinimiseToTrayTests(E2ETestCase):

    def start(self):
        songs = make_files(self.tmp / "My Music", "One.mp3", "Two.mp3", "Three.mp3")
        program = self.start_program(str(write_playlist(self.tmp / "list.ply", songs)))
        self.assertEqual(len(program.list_view("List1").entries()), 3)
        return program

    def seen_on_screen(self, program):
        """(mapped, window manager's state, icon shown) of the window."""
        return (program.visible, wm_state(program.window_id), program.tray_icon_id() is not None)

    def expect_stays(self, program, expected, what):
        """The window stays as expected for a while: a window that is
        mapped again after its minimise shows up here."""
        deadline = time.monotonic() + SETTLE_SECONDS
        while time.monotonic() < deadline:
            self.assertEqual(self.seen_on_screen(program), expected, what)
            time.sleep(0.1)

    def expect_back_and_painted(self, program, after):
        self.assertEventually(lambda: self.seen_on_screen(program), (True, "Normal", False),
                              f"(mapped, WM_STATE, icon shown) after {after}")
        self.assertFalse(hidden_by_window_manager(program.window_id),
                         f"the window manager still counts the window minimised after {after}")
        # The tiled picture and the white list, not an unpainted frame.
        self.assertEventually(lambda: black_share(program.window_id) < 0.2, True,
                              f"the window painted after {after}")
        self.assertEqual(len(program.list_view("List1").entries()), 3)

    def test_minimise_goes_to_the_tray_with_the_option_and_the_icon_brings_it_back(self):
        program = self.start()
        self.assertTrue(program.menus.checked(OPTIONS, MIN_TRAY))
        self.assertLess(black_share(program.window_id), 0.2)

        for attempt in ("first", "second"):
            xinput.xdotool("windowminimize", program.window_id)
            program.wait_tray_icon()
            self.expect_stays(program, (False, "Withdrawn", True),
                              f"(mapped, WM_STATE, icon shown) after the {attempt} minimise")

            program.click_tray_icon(repeat=2)
            self.expect_back_and_painted(program, f"a double click after the {attempt} minimise")

    def test_without_the_option_minimise_is_an_ordinary_one(self):
        program = self.start()
        program.menus.choose_with_mouse(OPTIONS, MIN_TRAY)
        self.assertEventually(lambda: program.menus.checked(OPTIONS, MIN_TRAY), False,
                              "the tray option")

        xinput.xdotool("windowminimize", program.window_id)
        self.assertEventually(lambda: self.seen_on_screen(program), (False, "Iconic", False),
                              "(mapped, WM_STATE, icon shown) after the minimise")
        self.expect_stays(program, (False, "Iconic", False),
                          "(mapped, WM_STATE, icon shown) a while after the minimise")

        xinput.restore(program.window_id)
        wait_until(lambda: program.visible, what="the window restored by the window manager")
        self.expect_back_and_painted(program, "the window manager's restore")
