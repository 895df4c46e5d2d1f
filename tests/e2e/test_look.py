"""The window's look as the screen and the window manager show it: the
program's own picture tiled behind the controls at the first start, and
Always On Top as the window manager's state of the window.

The picture is compared pixel by pixel: a point of the window's client area
at (x, y) from its top-left corner shows the picture's pixel at
(x mod width, y mod height). The picture is the one the program wrote beside
itself at start-up, read with ImageMagick.
"""

import contextlib
import subprocess
from pathlib import Path

from harness import E2ETestCase, WaitTimeout, wait_until, xinput

FILE = "&File"
OPTIONS = "&Options"
EXIT = "E&xit"
ON_TOP = "Always On&top"
MARGIN = 10


def ppm_pixels(data):
    """(width, height, rows of (r, g, b)) of a binary 8-bit PPM."""
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    position += 1
    magic, width, height, depth = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or depth != 255:
        raise AssertionError(f"not an 8-bit PPM: {fields}")
    raw = data[position:position + width * height * 3]
    rows = [[tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]
    return width, height, rows


def picture(path):
    done = subprocess.run(["convert", str(path), "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=20, check=True, stdin=subprocess.DEVNULL)
    return ppm_pixels(done.stdout)


def screen():
    done = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                          capture_output=True, timeout=20, check=True, stdin=subprocess.DEVNULL)
    return ppm_pixels(done.stdout)


def main_window(program):
    """The X window of the program's main window (its id may change when a
    window flag changes)."""
    def probe():
        ids = xinput.visible_windows(pid=program.pid, name=f"^{program.title}$")
        return ids[0] if ids else None
    return wait_until(probe, what=f"the main window of {program}")


def window_states(program):
    done = subprocess.run(["xprop", "-id", str(main_window(program)), "_NET_WM_STATE"],
                          capture_output=True, text=True, timeout=10, check=False,
                          stdin=subprocess.DEVNULL)
    _, _, atoms = done.stdout.partition("=")
    return {atom.strip() for atom in atoms.split(",") if atom.strip()}


class LookTests(E2ETestCase):

    def test_the_first_start_shows_the_built_in_picture_tiled(self):
        program = self.start_program()
        tile_width, tile_height, tile = picture(Path(self.binary).parent / "background.jpg")
        self.assertEqual((tile_width, tile_height), (128, 128))

        # Picture2 sits at the client area's top-left corner, across its width.
        # It has no name of its own (a container only): it is the toolbar's parent.
        pane = program.window.wait_find(role="tool bar").parent
        left, top, width, pane_height = wait_until(
            lambda: (lambda e: e if e[2] > 0 else None)(pane.extents()),
            what="Picture2 laid out")
        list_left, list_top, list_width, list_height = program.control("List1").extents()
        self.assertEqual((list_left - left, list_top - top), (MARGIN, pane_height + MARGIN))
        self.assertEqual(list_width, width - 2 * MARGIN)

        # The background shows in the margins and behind the empty status line.
        points = []
        for y in range(list_top, list_top + list_height, 7):
            points += [(left + 2, y), (left + MARGIN - 2, y), (left + width - 3, y)]
        for x in range(left, left + width, 5):
            points += [(x, top + pane_height + 1), (x, top + pane_height + MARGIN - 2)]
        for y in range(list_top + list_height + 2, list_top + list_height + MARGIN + 30, 3):
            points += [(x, y) for x in range(list_left, list_left + list_width, 11)]

        def mean_error():
            _, _, shown = screen()
            total = 0
            for x, y in points:
                want = tile[(y - top) % tile_height][(x - left) % tile_width]
                total += sum(abs(a - b) for a, b in zip(shown[y][x], want)) / 3
            return total / len(points)

        # The picture is calm: a plain fill of its average colour is about 7
        # off, the tiles moved by one pixel about 3.
        errors = []
        with contextlib.suppress(WaitTimeout):
            wait_until(lambda: errors.append(mean_error()) or errors[-1] < 1.5)
        self.assertLess(errors[-1] if errors else float("inf"), 1.5,
                        "mean difference of a channel from the picture")

    def test_always_on_top_is_the_window_managers_state_and_survives_a_restart(self):
        above = "_NET_WM_STATE_ABOVE"
        profile = self.new_profile()
        program = self.start_program(profile=profile)
        self.assertNotIn(above, window_states(program))
        place = xinput.window_geometry(main_window(program))

        program.menus.trigger(OPTIONS, ON_TOP)
        self.assertEventually(lambda: above in window_states(program), True,
                              "the window kept above the others")
        self.assertTrue(program.menus.checked(OPTIONS, ON_TOP))
        self.assertEventually(lambda: xinput.window_geometry(main_window(program)), place,
                              "the window's place and size")

        program.menus.trigger(OPTIONS, ON_TOP)
        self.assertEventually(lambda: above in window_states(program), False,
                              "the window no longer kept above")
        program.menus.trigger(OPTIONS, ON_TOP)
        self.assertEventually(lambda: above in window_states(program), True,
                              "the window kept above again")

        program.menus.choose_with_mouse(FILE, EXIT)
        self.assertEqual(program.wait_exit(), 0)
        again = self.start_program(profile=profile)
        self.assertEventually(lambda: above in window_states(again), True,
                              "the window kept above after a restart")
        self.assertTrue(again.menus.checked(OPTIONS, ON_TOP))
