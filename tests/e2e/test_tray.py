"""Living in the notification area: the icon, its tip and menu, restoring.

A notification area (trayer) runs on the test desktop. A run that starts sends
the window to the tray; the icon is a small window of the program docked in
trayer, clicked and hovered with the real mouse. Its tip is read through
accessibility (Qt shows it as a "tool tip"); its menu is driven with the keys
a user would press once it is open.
"""

import time

from harness import E2ETestCase, xinput
from harness.desktop import start_tray_host, stop_tray_host
from harness.files import make_tones, write_playlist
from harness.waiting import wait_until


class TrayTests(E2ETestCase):

    def start_with_tones(self, *names, seconds=6):
        paths = make_tones(self.tmp / "My Music", *names, seconds=seconds)
        return self.start_program(str(write_playlist(self.tmp / "tones.ply", paths)))

    def tip(self, program):
        """Hover over the icon and read the tip the desktop shows for it."""
        x, y, width, height = xinput.window_geometry(program.wait_tray_icon())
        xinput.move(x + width // 2, y + height // 2)
        time.sleep(0.1)
        xinput.move(x + width // 2 + 1, y + height // 2)  # the tip follows a move
        node = wait_until(lambda: program.app.find(role="tool tip", where=lambda n: n.showing),
                          what="the icon's tip")
        text = node.name
        xinput.move(640, 600)  # away, so the next hover shows the tip afresh
        return text

    def in_tray(self, program):
        return (program.visible, program.tray_icon_id() is not None)

    def test_a_run_goes_to_the_tray_and_the_icon_names_the_file_playing(self):
        program = self.start_with_tones("One.wav", "Two.wav")
        self.assertEqual(self.in_tray(program), (True, False))

        program.key("ctrl+p")
        self.assertEventually(lambda: self.in_tray(program), (False, True),
                              "(window visible, icon shown) once the run plays")
        self.assertEqual(self.tip(program), "Cantorix  -  One.wav")

        # The right button opens the tray menu; its last item is Restore.
        menus_before = set(xinput.visible_windows(pid=program.pid))
        program.click_tray_icon(button=3)
        wait_until(lambda: set(xinput.visible_windows(pid=program.pid)) - menus_before,
                   what="the tray menu on screen")
        xinput.key("Up", "Return")
        self.assertEventually(lambda: self.in_tray(program), (True, False),
                              "(window visible, icon shown) after Restore")

        # F2 sends it back; a left double click on the icon restores it.
        program.key("F2")
        self.assertEventually(lambda: self.in_tray(program), (False, True),
                              "(window visible, icon shown) after F2")
        program.click_tray_icon(repeat=2)
        self.assertEventually(lambda: self.in_tray(program), (True, False),
                              "(window visible, icon shown) after a double click")
        program.key("ctrl+p")

    def test_without_a_notification_area_the_window_stays_within_reach(self):
        program = self.start_with_tones("One.wav", "Two.wav")
        program.key("F2")
        self.assertEventually(lambda: self.in_tray(program), (False, True),
                              "(window visible, icon shown) after F2")

        # The notification area goes away: the window comes back by itself.
        stop_tray_host()
        self.addCleanup(start_tray_host)
        self.assertEventually(lambda: program.visible, True,
                              "the window once the notification area has gone")

        # With none there, a run that starts leaves the window where it is.
        program.key("ctrl+p")
        self.assertEventually(lambda: program.menus.caption("&File", "&Play", "&Stop"),
                              "Stop", "the Play item once the run started")
        time.sleep(3)  # past the pause before the first item, when a run goes to the tray
        self.assertTrue(program.visible)
        program.key("ctrl+p")

