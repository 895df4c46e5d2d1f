"""A StatusNotifierItem tray (KDE, GNOME with its AppIndicator extension):
the icon registers with the desktop's watcher instead of docking in an X11
tray, the host's Activate (a left click there) restores the window, and the
tray menu is exported through dbusmenu with the captions, enabled states and
commands of the X11 pop-up.

The watcher and the host are the tests' own (harness/sni_watcher.py,
harness/notifier.py), on the test session's bus.
"""

from harness import E2ETestCase
from harness.files import make_tones, write_playlist
from harness.notifier import NotifierHost
from harness.waiting import wait_until

# The tray menu's visible entries, top to bottom (separators left out).
MENU_WHILE_PLAYING = ["Exit", "Save Playlist", "Load Playlist", "New Playlist", "Help",
                      "Add File(s) to Playlist", "Seek Previous", "Seek Next",
                      "Mute / Un-Mute Toggle", "Pause", "Stop", "Restore"]


class NotifierTrayTests(E2ETestCase):

    def in_tray(self, program):
        return not program.visible

    def test_the_icon_registers_activates_and_exports_the_tray_menu(self):
        with NotifierHost(self.tmp) as host:
            tones = make_tones(self.tmp / "My Music", "One.wav", "Two.wav", seconds=30)
            program = self.start_program(str(write_playlist(self.tmp / "tones.ply", tones)))

            program.key("ctrl+p")
            item = host.wait_item(program.pid)
            self.assertEventually(lambda: self.in_tray(program), True, "window hidden")
            self.assertIsNone(program.tray_icon_id(), "no X11 tray icon beside the item")
            self.assertEqual(str(item.prop("ToolTip")[2]), "Cantorix  -  One.wav")

            # The exported menu is the tray menu of the run as it stands.
            entries = item.menu()
            self.assertEqual([label for _, label, _ in entries], MENU_WHILE_PLAYING)
            enabled = {label: on for _, label, on in entries}
            self.assertTrue(enabled["Seek Next"] and enabled["Seek Previous"])

            # Its entries run their commands: Pause, then Seek Next.
            item.click("Pause")
            self.assertEventually(lambda: [label for _, label, _ in item.menu()][9], "Resume",
                                  "the Pause entry after Pause")
            item.click("Seek Next")
            self.assertEventually(lambda: str(item.prop("ToolTip")[2]), "Cantorix  -  Two.wav",
                                  "the tip after Seek Next")
            self.assertEqual([label for _, label, _ in item.menu()][9], "Pause")

            # Restore from the menu: the window comes back, the item goes.
            item.click("Restore")
            self.assertEventually(lambda: self.in_tray(program), False, "window after Restore")
            wait_until(lambda: not item.registered(), what="the item to leave the bus")

            # Activate (the host's left click) restores as a double click does.
            program.key("F2")
            item = host.wait_item(program.pid)
            self.assertEventually(lambda: self.in_tray(program), True, "window hidden by F2")
            item.activate()
            self.assertEventually(lambda: self.in_tray(program), False, "window after Activate")
            wait_until(lambda: not item.registered(), what="the item to leave after Activate")

            # The watcher goes while the window is hidden: the window comes
            # back, so the program is never out of reach.
            program.key("F2")
            host.wait_item(program.pid)
            self.assertEventually(lambda: self.in_tray(program), True, "window hidden again")
            host.stop()
            self.assertEventually(lambda: self.in_tray(program), False,
                                  "window once the watcher has gone")

        # A watcher that comes back gets the icon again.
        with NotifierHost(self.tmp) as host:
            program.key("F2")
            item = host.wait_item(program.pid)
            self.assertEventually(lambda: self.in_tray(program), True, "in the new watcher's tray")
            item.activate()
            self.assertEventually(lambda: self.in_tray(program), False, "restored from it")
            program.key("ctrl+p")
