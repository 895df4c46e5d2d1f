"""Audio CD tracks through the real window: a disc image made at test time
(tones padded to 2,352-byte sectors, named by a cue sheet) stands in for the
drive through CANTORIX_CD_DEVICE, and its tracks play by digital extraction
into the run's sound server as files do. Track 2 is longer than the others,
so the time the status line names it tells it from them."""

import re
import subprocess
import time

from harness import E2ETestCase
from harness.files import make_disc_image, make_tones, write_playlist
from harness.waiting import wait_until

FILE = "&File"
SEEK_NEXT, SEEK_PREVIOUS = "S&eek Next", "Seek Pre&vious"
HALTED = "Playlist Halted."
TRACK_SECONDS = (1, 4, 1)
RUN_TIMEOUT = 30


def playing(name, position, count):
    return f"Playing File: {name} ({position} of {count})"


def mpris(*args):
    """A call to the player's media controls on the session bus, as
    playerctl makes it; gdbus's printed answer."""
    done = subprocess.run(
        ["gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.cantorix",
         "--object-path", "/org/mpris/MediaPlayer2", "--method", *args],
        capture_output=True, text=True, timeout=10, stdin=subprocess.DEVNULL, check=False)
    return done.stdout.strip() if done.returncode == 0 else f"failed: {done.stderr.strip()}"


def player_property(name):
    return mpris("org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", name)


class CdAudioTests(E2ETestCase):

    def start_with_disc(self, entries, device=None):
        """The program with a playlist of `entries` (names of tracks on the
        disc, or of tones made beside it) and the disc image as its drive."""
        cue = make_disc_image(self.tmp / "disc", TRACK_SECONDS)
        paths = []
        for entry in entries:
            if entry.endswith(".cda"):
                paths.append(self.tmp / "cdrom" / entry)
            else:
                paths += make_tones(self.tmp / "My Music", entry, seconds=1)
        playlist = write_playlist(self.tmp / "disc.ply", paths)
        return self.start_program(str(playlist), env={
            "CANTORIX_AUDIO_SINK": None, "CANTORIX_CD_DEVICE": str(device or cue)})

    def status(self, program):
        return program.label_text("Label2")

    def test_a_track_plays_to_its_end_and_the_run_moves_on(self):
        program = self.start_with_disc(["Track02.cda", "After.wav"])
        program.key("ctrl+p")
        self.assertEventually(lambda: self.status(program), playing("Track02.cda", 1, 2),
                              "Label2 once the run starts", timeout=RUN_TIMEOUT)
        named_since = time.monotonic()
        self.assertEventually(lambda: self.status(program), playing("After.wav", 2, 2),
                              "Label2 after the track", timeout=RUN_TIMEOUT)
        # Tracks 1 and 3 last a second: the one that played was track 2, whole.
        self.assertGreaterEqual(time.monotonic() - named_since, TRACK_SECONDS[1] - 1,
                                "how long the status line named Track02.cda")
        self.assertEventually(lambda: self.status(program), HALTED, "Label2 at the end",
                              timeout=RUN_TIMEOUT)
        self.assertEqual(program.dialogs(), [], "no box came up")

    def test_seek_moves_between_tracks_as_between_files(self):
        program = self.start_with_disc(["Track02.cda", "Track03.cda", "Track01.cda"])
        program.key("ctrl+p")
        self.assertEventually(lambda: self.status(program), playing("Track02.cda", 1, 3),
                              "Label2 once the run starts", timeout=RUN_TIMEOUT)
        program.restore_from_tray()
        for item, expected in ((SEEK_NEXT, playing("Track03.cda", 2, 3)),
                               (SEEK_PREVIOUS, playing("Track02.cda", 1, 3)),
                               (SEEK_PREVIOUS, playing("Track01.cda", 3, 3))):
            program.menus.choose_with_mouse(FILE, item)
            self.assertEventually(lambda: self.status(program), expected,
                                  f"Label2 after {item}", timeout=RUN_TIMEOUT)
        program.key("ctrl+p")
        self.assertEventually(lambda: self.status(program), HALTED, "Label2 after Stop")
        self.assertEqual(program.dialogs(), [], "no box came up")

    def test_a_track_seeks_through_the_media_controls(self):
        program = self.start_with_disc(["Track02.cda", "After.wav"])
        program.key("ctrl+p")
        self.assertEventually(lambda: self.status(program), playing("Track02.cda", 1, 2),
                              "Label2 once the run starts", timeout=RUN_TIMEOUT)
        self.assertEqual(player_property("CanSeek"), "(<true>,)", "CanSeek of a CD track")
        self.assertIn("int64 4000000", player_property("Metadata"), "the track's length")

        # Three seconds on in a four-second track: its last second plays.
        self.assertEqual(mpris("org.mpris.MediaPlayer2.Player.Seek", "3000000"), "()")

        def position():
            found = re.search(r"int64 (\d+)", player_property("Position"))
            return int(found.group(1)) if found else -1
        # Asked while the drive answers a poll of the window's, the first
        # answer may be the place before the move.
        wait_until(lambda: position() >= 3_000_000, timeout=1, what="Position after the seek")
        sought = time.monotonic()
        self.assertEventually(lambda: self.status(program), playing("After.wav", 2, 2),
                              "Label2 after the track", timeout=RUN_TIMEOUT)
        # Its last second, then the pause before the next item; played whole,
        # the track would have taken three seconds more.
        self.assertLess(time.monotonic() - sought, TRACK_SECONDS[1] + 0.5,
                        "the track ended soon after the seek")
        self.assertEqual(program.dialogs(), [], "no box came up")

    def test_no_drive_gives_the_drive_errors_once_each(self):
        program = self.start_with_disc(["Track02.cda"],
                                       device=self.tmp / "nowhere" / "disc.cue")
        program.key("ctrl+p")
        seen = []
        box = program.wait_message_box(timeout=RUN_TIMEOUT)
        while box is not None:
            seen.append((box.title, box.text))
            box.click("OK")
            box.wait_closed()
            # The CD timer ticks twice a second: a box it would bring back
            # again comes within this wait.
            deadline = time.monotonic() + 3
            box = None
            while box is None and time.monotonic() < deadline:
                shown = program.dialogs()
                box = program.wait_message_box() if shown else None
                time.sleep(0.2)
        # Each failing routine reports once; the timer's position queries
        # after the first bring no box again.
        not_open = "Error: 257. The CD audio device is not open. Open it before sending it commands."
        self.assertEqual(seen, [
            ("OpenCD", "Error: 263. No CD drive was found, or the named device is not a CD drive."),
            ("GetPosition", not_open),
            ("Play", not_open),
        ])
