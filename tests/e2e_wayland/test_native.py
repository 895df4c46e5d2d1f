"""The program running natively on Wayland, under sway, as a user works it there.

No X server exists in this desktop and the program gets no DISPLAY: its window
is sway's own kind (xdg_shell), found in sway's tree by process id. Its
controls are read through accessibility as on X11; the mouse is a virtual
pointer, the keyboard wtype, the screen grim. Where Qt places nothing itself
(a window's position is the compositor's), points on screen are sway's place
for the window plus Qt's place inside it.
"""

import shutil

from harness.files import make_files, make_tones, write_playlist
from harness.widgets import MENU_ITEM_ROLES
from test_look import ppm_pixels
from wayland_harness import keyboard, sway
from wayland_harness.case import WaylandTestCase
from wayland_harness.program import screen_center

FILE = "&File"
FILE_MENU = ["New Playlist", "Open Playlist", "Save Playlist", "Play", "Pause", "Mute",
             "Seek Previous", "Seek Next", "Exit"]
LOAD_TITLE = "Load Playlist File..."
PLAY_BUTTON = "Play Current List / Stop Play Toggle"


def environ_of(pid):
    """The environment a process was started with."""
    with open(f"/proc/{pid}/environ", "rb") as source:
        entries = source.read().split(b"\0")
    return dict(entry.decode(errors="replace").split("=", 1) for entry in entries if b"=" in entry)


class NativeWaylandTests(WaylandTestCase):

    def test_the_window_is_native_and_its_controls_read_and_work(self):
        names = ["One.wav", "Two.wav"]
        playlist = write_playlist(self.tmp / "tones.ply",
                                  make_tones(self.tmp / "My Music", *names))
        program = self.start_program(playlist)

        environ = environ_of(program.pid)
        self.assertNotIn("DISPLAY", environ)
        self.assertEqual(environ.get("QT_QPA_PLATFORM"), "wayland")
        window = program.sway_window()
        self.assertEqual((window.app_id, window.shell, window.title),
                         ("cantorix", "xdg_shell", "Cantorix"))
        self.assertEqual([w.shell for w in sway.windows()], ["xdg_shell"],
                         "every window on the desktop")

        self.assertEventually(program.list_view("List1").entries, names, "List1's entries")
        self.assertEqual(program.label_text("Label2"), "")
        play = program.button(PLAY_BUTTON)
        self.assertTrue(play.enabled and play.showing, f"{play!r}: {play.states}")

        # A click where sway and Qt together say the button is starts the run.
        program.click(play)
        self.assertEventually(lambda: program.label_text("Label2"),
                              "Playing File: One.wav (1 of 2)", "Label2 after a click on Play",
                              timeout=10)

    def test_a_menu_and_a_dialog_open_and_close_from_the_keyboard(self):
        program = self.start_program()
        menus = program.menus

        menus.open_with_keyboard(FILE)  # alt+f
        shown = [item.label for item in menus.popup(FILE).children
                 if item.role in MENU_ITEM_ROLES and item.showing]
        self.assertEqual(shown, FILE_MENU, "the items of the open File menu")
        keyboard.key("Escape")
        self.assertEventually(lambda: menus.is_open(FILE), False, "the File menu after Escape")

        program.key("ctrl+o")
        dialog = program.wait_file_dialog(LOAD_TITLE)
        self.assertEventually(lambda: "active" in dialog.node.states, True,
                              f"{LOAD_TITLE!r} to have the focus")
        # Owned by the main window, so sway floats it over the window.
        self.assertEqual([w.floating for w in sway.windows(pid=program.pid, title=LOAD_TITLE)],
                         [True], "the dialog's own window in sway's tree, floating")
        keyboard.key("Escape")
        self.assertEventually(lambda: dialog.is_open, False, f"{LOAD_TITLE!r} after Escape")
        self.assertEventually(lambda: [w.title for w in sway.windows(pid=program.pid)],
                              ["Cantorix"], "the program's windows after Escape")

    def test_files_dropped_by_a_real_drag_join_the_list(self):
        program = self.start_program()
        view = program.list_view("List1")
        self.assertEqual(view.entries(), [])
        dropped = make_files(self.tmp / "My Music", "01 Intro.mp3", "Café Müller.wav",
                             "Song [Live].mid")

        self.assertEqual(self.drop_files(dropped, onto=view.node), "copy")
        self.assertEventually(view.entries, [path.name for path in dropped],
                              "List1's entries after the drop")

    def test_a_screenshot_of_the_output_shows_the_window(self):
        names = ["One.wav", "Two.wav", "Three.wav"]
        program = self.start_program(
            write_playlist(self.tmp / "list.ply", make_files(self.tmp / "My Music", *names)))
        self.assertEventually(program.list_view("List1").entries, names, "List1's entries")
        window = program.sway_window()
        menu_bar = program.window.wait_find(role="menu bar")
        list_box = program.list_view("List1").node
        # Both from sway's place for the window and Qt's inside it, the way
        # clicks find their point; the window has its final size by then.
        menu_x, menu_y = screen_center(menu_bar)
        list_x, list_y = screen_center(list_box)
        _, _, menu_width, menu_height = menu_bar.extents()
        _, _, list_width, list_height = list_box.extents()

        shot = self.tmp / "output.ppm"
        sway.screenshot(shot)
        try:
            image = ppm_pixels(shot.read_bytes())
            self.assertEqual(image[:2], (1280, 1024), "the screenshot's size")
            content = sway.colours(image, window.x, window.y, window.width, window.height)
            self.assertGreater(len(content), 32, "colours in the window (text, icons, the list)")
            # The menu bar's captions: dark text on a light bar.
            bar = sway.colours(image, menu_x - menu_width // 2, menu_y - menu_height // 2,
                               menu_width, menu_height)
            self.assertGreater(len(bar), 8, "colours in the menu bar")
            # Below its three entries the list is a plain field: a quarter of
            # its height under its middle, half its width.
            field = sway.colours(image, list_x - list_width // 4, list_y, list_width // 2,
                                 list_height // 4)
            commonest = max(field.values())
            self.assertGreater(commonest / sum(field.values()), 0.98,
                               f"the list's empty lower half is one colour: {len(field)} colours")
        except AssertionError:
            self.artefacts.mkdir(parents=True, exist_ok=True)
            shutil.copy(shot, self.artefacts / f"{self._short_id()}.output.ppm")
            raise
