"""Internet radio reaching the list: http(s) URLs on the command line, handed
over by a later start, opened through the desktop's media controls (MPRIS
OpenUri, as playerctl sends it) and dragged from a browser. Each becomes one
entry, named by its path's last part or else its host, and Save writes it as
it was given: never made a path of.

Nothing is fetched to add an entry, so the URLs name a port nothing serves.
"""

import subprocess

from harness import E2ETestCase
from harness.files import make_files, playlist_bytes

SAVE_TITLE = "Save Current Playlist..."


def run(*args, timeout=10):
    return subprocess.run([*map(str, args)], capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL, check=False)


class StreamEntryTests(E2ETestCase):

    def expect_entries(self, program, entries, after):
        self.assertEventually(program.list_view("List1").entries, list(entries),
                              f"List1's entries after {after}")

    def expect_saved(self, program, name, entries):
        """Save writes each entry as the list holds it."""
        program.key("ctrl+s")
        program.wait_file_dialog(SAVE_TITLE).enter(self.tmp / name)
        saved = self.tmp / f"{name}.ply"
        self.assertEventually(lambda: saved.read_bytes() if saved.exists() else None,
                              playlist_bytes(map(str, entries)), f"the bytes of {saved}")

    def test_stream_urls_on_the_command_line_and_from_a_later_start_become_entries(self):
        song, = make_files(self.tmp / "My Music", "Song.mp3")
        radio = "http://127.0.0.1:9/live/../radio.mp3"
        station = "HTTPS://Radio.Example:8443"
        later = "http://127.0.0.1:9/mounts/stream.ogg?sid=2"
        profile = self.new_profile()
        program = self.start_program(radio, song, station, profile=profile)
        self.expect_entries(program, ["radio.mp3", "Song.mp3", "Radio.Example"],
                            after="a start with two stream URLs and a file")

        second = self.launch_program(later, profile=profile)
        self.assertEqual(second.wait_exit(timeout=10), 0, "the status of the later start")
        self.expect_entries(program, ["radio.mp3", "Song.mp3", "Radio.Example",
                                      "stream.ogg?sid=2"], after="a later start with a URL")
        self.expect_saved(program, "started", [radio, song, station, later])

    def expect_refused_play(self, program):
        """An opened URL plays alone when nothing plays; nothing answers at
        its port, so the run ends with the reason."""
        box = program.wait_message_box(timeout=30)
        self.assertTrue(box.text.startswith("Could not play file: "), box.text)
        box.click("OK")
        box.wait_closed()

    def test_a_stream_url_opened_over_the_session_bus_becomes_an_entry(self):
        song, = make_files(self.tmp / "My Music", "Song.mp3")
        program = self.start_program(song)
        self.expect_entries(program, ["Song.mp3"], after="the start")

        radio = "http://127.0.0.1:9/live/radio.mp3"
        opened = run("playerctl", "-p", "cantorix", "open", radio)
        self.assertEqual(opened.returncode, 0, f"playerctl open: {opened.stderr}")
        self.expect_entries(program, ["Song.mp3", "radio.mp3"], after="playerctl open")
        self.expect_refused_play(program)

        station = "https://127.0.0.1:9/"
        called = run("gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.cantorix",
                     "--object-path", "/org/mpris/MediaPlayer2", "--method",
                     "org.mpris.MediaPlayer2.Player.OpenUri", station)
        self.assertEqual(called.returncode, 0, f"gdbus OpenUri: {called.stderr}")
        self.expect_entries(program, ["Song.mp3", "radio.mp3", "127.0.0.1"],
                            after="OpenUri through gdbus")
        self.expect_refused_play(program)

        refused = run("gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.cantorix",
                      "--object-path", "/org/mpris/MediaPlayer2", "--method",
                      "org.mpris.MediaPlayer2.Player.OpenUri", "ftp://radio.example/x.mp3")
        self.assertNotEqual(refused.returncode, 0, "gdbus OpenUri of an ftp URL")
        self.assertIn("InvalidArgs", refused.stderr)
        self.expect_saved(program, "opened", [song, radio, station])

    def test_links_dragged_from_a_browser_become_entries_in_their_order(self):
        before, = make_files(self.tmp / "Older", "Already There.mp3")
        program = self.start_program(before)
        self.expect_entries(program, ["Already There.mp3"], after="the start")
        target = program.list_view("List1").node

        # Links alone, of schemes that are no streams: the drop is refused.
        self.assertEqual(self.drop_files(["ftp://radio.example/x.mp3"], onto=target), "ignored")

        song, = make_files(self.tmp / "to drop", "First.flac")
        radio = "http://127.0.0.1:9/live/a%20b.mp3"
        station = "https://radio.example:8443/"
        dropped = [radio, song, "ftp://radio.example/x.mp3", station]
        self.assertEqual(self.drop_files(dropped, onto=target), "copy")
        self.expect_entries(program, ["Already There.mp3", "a%20b.mp3", "First.flac",
                                      "radio.example"], after="the drop")
        self.expect_saved(program, "dropped", [before, radio, song, station])
