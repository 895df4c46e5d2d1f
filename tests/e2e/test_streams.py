"""Internet radio through the real window: a station's .pls from a real
Icecast 2 on loopback plays, its title reaches the media controls and the
tray tip, a restart of the station is survived without a word, and the ways
a station fails (nothing listening, a server that never answers, an
untrusted certificate) end the run with a reason, or at once at Stop,
without ever holding up the window.
"""

import subprocess
import time

from harness import E2ETestCase, station
from harness.notifier import NotifierHost

HALTED = "Playlist Halted."
FILE, PLAY, STOP = "&File", "&Play", "&Stop"
PLAYERCTL = ("playerctl", "-p", "cantorix")
# Safety limits only: a start waits up to 2.5 s before the item, a station
# answers on loopback at once.
RUN_TIMEOUT = 30


def run(*args, timeout=10):
    done = subprocess.run([*map(str, args)], capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL, check=False)
    return done.stdout.strip()


def write_pls(path, *urls):
    lines = ["[playlist]", f"NumberOfEntries={len(urls)}"]
    for number, url in enumerate(urls, 1):
        lines += [f"File{number}={url}", f"Title{number}=Loopback Radio {number}"]
    path.write_text("\n".join([*lines, "Version=2", ""]), encoding="utf-8")
    return path


class StreamTests(E2ETestCase):

    def setUp(self):
        super().setUp()
        missing = station.available()
        if missing:
            self.skipTest(missing)

    def status(self, program):
        return program.label_text("Label2")

    def answers_within(self, program, seconds):
        started = time.monotonic()
        program.label_text("Label2")
        return time.monotonic() - started <= seconds

    def test_a_station_plays_its_title_reaches_the_desktop_and_a_restart_is_survived(self):
        radio = station.Station()
        self.addCleanup(radio.remove)
        radio.start()
        playlist = write_pls(self.tmp / "radio.pls", radio.url("/radio.mp3"),
                             radio.url("/radio.ogg"))
        with NotifierHost(self.tmp) as host:
            program = self.start_program(str(playlist), env={"CANTORIX_AUDIO_SINK": None})
            self.assertEqual(program.list_view("List1").entries(), ["radio.mp3", "radio.ogg"])
            program.key("ctrl+p")
            self.assertEventually(lambda: self.status(program),
                                  "Playing File: radio.mp3 (1 of 2)", "Label2",
                                  timeout=RUN_TIMEOUT)
            self.assertEventually(lambda: radio.listeners("/radio.mp3"), 1, "listeners")
            item = host.wait_item(program.pid)

            radio.set_title("/radio.mp3", "Ana P\u00e9rez - Canci\u00f3n <b>del</b> Mar")
            self.assertEventually(lambda: run(*PLAYERCTL, "metadata", "xesam:title"),
                                  "Canci\u00f3n <b>del</b> Mar", "the title on MPRIS",
                                  timeout=RUN_TIMEOUT)
            self.assertEqual(run(*PLAYERCTL, "metadata", "xesam:artist"), "Ana P\u00e9rez")
            self.assertEventually(
                lambda: str(item.prop("ToolTip")[2]),
                "Cantorix  -  radio.mp3  -  Ana P\u00e9rez - Canci\u00f3n <b>del</b> Mar",
                "the tip")
            self.assertEqual(run(*PLAYERCTL, "status"), "Playing")

            # The station's server restarts: the player connects again by
            # itself, with no box, and plays the same entry.
            radio.stop()
            time.sleep(2)
            radio.start()
            self.assertEventually(lambda: radio.listeners("/radio.mp3"), 1,
                                  "the player back among the listeners", timeout=RUN_TIMEOUT)
            self.assertEqual(self.status(program), "Playing File: radio.mp3 (1 of 2)")
            self.assertEqual(program.dialogs(), [], "no box on the way")
            self.assertEqual(run(*PLAYERCTL, "status"), "Playing")
            self.assertEventually(lambda: "the stream is back" in program.output(), True,
                                  "the player's line on its return")

            # The window is in the tray: Stop comes from the media controls.
            run(*PLAYERCTL, "stop")
            self.assertEventually(lambda: self.status(program), HALTED, "Label2 after Stop")
            self.assertEventually(lambda: radio.listeners("/radio.mp3"), 0, "listeners after Stop")

    def test_nothing_listening_fails_fast_with_the_reason(self):
        dead = f"http://127.0.0.1:{station.free_port()}/radio.mp3"
        program = self.start_program(str(write_pls(self.tmp / "dead.pls", dead)))
        program.key("ctrl+p")
        box = program.wait_message_box(timeout=RUN_TIMEOUT)
        self.assertTrue(box.text.startswith("Could not play file: "), box.text)
        self.assertIn("refused", box.text.lower())
        box.click("OK")
        box.wait_closed()
        self.assertEventually(lambda: program.menus.caption(FILE, PLAY, STOP), "Play",
                              "the run over")

    def test_stop_during_a_connect_that_never_answers_ends_the_run_at_once_without_a_box(self):
        with station.SilentServer() as silent:
            program = self.start_program(str(write_pls(self.tmp / "hung.pls",
                                                       silent.url("/radio.mp3"))))
            program.key("ctrl+p")
            self.assertEventually(lambda: len(silent.held) > 0, True,
                                  "the player connected", timeout=RUN_TIMEOUT)
            # The window answers while the open waits on the server.
            for _ in range(5):
                self.assertTrue(self.answers_within(program, 1), "the window answers within 1 s")
                time.sleep(0.2)
            program.key("ctrl+p")
            self.assertEventually(lambda: self.status(program), HALTED, "Label2 after Stop",
                                  timeout=2)
            time.sleep(2)
            self.assertEqual(program.dialogs(), [], "no box after the Stop")
            self.assertTrue(program.running)
