"""The notification area on Wayland: a StatusNotifierItem, the only kind of
tray icon there. The watcher and host are the tests' own (the X11 layer's
harness/notifier.py), started before the program; Activate and the exported
menu bring the window back as on X11.
"""

from harness.files import make_tones, write_playlist
from harness.notifier import NotifierHost
from test_notifier_tray import MENU_WHILE_PLAYING
from wayland_harness.case import WaylandTestCase


class WaylandTrayTests(WaylandTestCase):

    def test_a_run_goes_to_the_tray_and_comes_back_by_activate_and_by_the_menu(self):
        with NotifierHost(self.tmp) as host:
            tones = make_tones(self.tmp / "My Music", "One.wav", "Two.wav", seconds=30)
            program = self.start_program(write_playlist(self.tmp / "tones.ply", tones))

            program.key("ctrl+p")
            item = host.wait_item(program.pid)
            self.assertEventually(lambda: program.visible, False, "the window once in the tray")
            self.assertEqual([label for _, label, _ in item.menu()], MENU_WHILE_PLAYING)

            item.activate()
            self.assertEventually(lambda: program.visible, True, "the window after Activate")

            program.key("F2")
            item = host.wait_item(program.pid)
            self.assertEventually(lambda: program.visible, False, "the window after F2")
            item.click("Restore")
            self.assertEventually(lambda: program.visible, True, "the window after Restore")
            program.key("ctrl+p")
