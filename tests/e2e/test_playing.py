"""Playing a playlist and the master volume, through the real window.

Real sound files (tones made with sox) play through GStreamer to the run's
sound server, whose sink "cantorix_null" writes to a pipe. Before each item
the player waits 1.5 to 2.5 s, so a run of three 1 s items takes about ten
seconds. A run that starts sends the window to the notification area; the
status line (Label2) and the File menu are read through accessibility all the
same, and the window is restored from its tray icon where keys or the mouse
need it. The volume is read back from the
sound server with pactl.
"""

import time

from harness import E2ETestCase, sound
from harness.files import make_noise, make_tones, write_playlist
from harness.waiting import watch_values

FILE = "&File"
PLAY, STOP = "&Play", "&Stop"
PAUSE, RESUME = "Pa&use", "&Resume"
MUTE, UNMUTE = "&Mute", "&Un-Mute"
SEEK_NEXT = "S&eek Next"
HALTED = "Playlist Halted."
RUN_TIMEOUT = 20  # three items with their pauses, with room to spare


def playing(name, position, count):
    return f"Playing File: {name} ({position} of {count})"


class PlayingTests(E2ETestCase):

    # --- fixtures and checks ----------------------------------------------
    def start_with_tones(self, names, seconds=1, extra=()):
        """The program with a playlist of real tones (and `extra` paths after them),
        playing to the sound server."""
        paths = make_tones(self.tmp / "My Music", *names, seconds=seconds) + list(extra)
        playlist = write_playlist(self.tmp / "tones.ply", paths)
        return self.start_program(str(playlist), env={"CANTORIX_AUDIO_SINK": None})

    def status(self, program):
        return program.label_text("Label2")

    def play_caption(self, program):
        return program.menus.caption(FILE, PLAY, STOP)

    def pause_caption(self, program):
        return program.menus.caption_and_key(FILE, PAUSE, RESUME)

    def expect_status(self, program, text, timeout=RUN_TIMEOUT):
        self.assertEventually(lambda: self.status(program), text,
                              "Label2's text (Text interface, else description)", timeout=timeout)

    def our_streams(self, program):
        """Corked flags of the program's streams on the sound server."""
        binary = program.binary.rsplit("/", 1)[-1]
        return [corked for name, corked in sound.streams() if name == binary]

    # --- tests --------------------------------------------------------------
    def test_play_runs_every_item_in_order_then_halts(self):
        names = ["One.wav", "Two.wav", "Three.wav"]
        program = self.start_with_tones(names)
        self.assertEqual((self.status(program), self.play_caption(program)), ("", "Play"))

        program.key("ctrl+p")
        seen = watch_values(lambda: (self.status(program), self.play_caption(program)),
                            (HALTED, "Play"), timeout=RUN_TIMEOUT, what="(Label2, Play item)")
        # The two are read one after the other, so a sample taken while the
        # run stops may pair the old status with the new caption: compare the
        # status line's course, and the caption while the run was surely on.
        statuses = [text for n, (text, _) in enumerate(seen) if n == 0 or seen[n - 1][0] != text]
        expected = [""]  # the pause before the first item
        expected += [playing(name, n, 3) for n, name in enumerate(names, 1)]
        expected += [HALTED]
        self.assertEqual(statuses, expected)
        last_item = playing(names[-1], 3, 3)
        before_last = [caption for text, caption in seen[: [t for t, _ in seen].index(last_item)]]
        self.assertEqual(set(before_last), {"Stop"}, "the Play item during the run")
        self.assertEqual(seen[-1], (HALTED, "Play"))
        self.assertFalse(program.visible, "a run that starts goes to the tray")

    def test_the_first_key_plays_the_list_the_start_loaded(self):
        """The last list, read by the start-up itself, plays on the first
        Ctrl+P: the start-up leaves Play enabled for the list it loaded."""
        paths = make_tones(self.tmp / "My Music", "Only.wav")
        playlist = write_playlist(self.tmp / "last.ply", paths)
        profile = self.new_profile()
        settings = profile / "config" / "cantorix"
        settings.mkdir(parents=True)
        quoted = '"' + str(playlist).replace("\\", "\\\\").replace('"', '\\"') + '"'
        (settings / "Cantorix.ini").write_text(f"[Settings]\nLast%20List={quoted}\n")
        program = self.start_program(profile=profile, env={"CANTORIX_AUDIO_SINK": None})
        self.assertEventually(program.list_view("List1").entries, ["Only.wav"],
                              "the list loaded at start")

        program.key("ctrl+p")
        self.expect_status(program, playing("Only.wav", 1, 1))

    def test_the_sound_engine_is_loaded_at_the_first_play_not_at_start(self):
        def mapped(program):
            with open(f"/proc/{program.pid}/maps", encoding="utf-8") as maps:
                files = {line.split()[-1].rsplit("/", 1)[-1] for line in maps if "/" in line}
            # The start-up opens the master volume, whose module (the sound
            # server's mixer) is loaded on the mixer's thread: not counted.
            return {name for name in files
                    if name.startswith(("libgstreamer-1.0", "libQt6Network", "libQt6PrintSupport"))
                    or (name.startswith("cantorix-") and name != "cantorix-pulse.so")}

        program = self.start_with_tones(["Only.wav"])
        time.sleep(1)  # let whatever start-up queued behind the window run
        self.assertEqual(mapped(program), set(), "libraries mapped with the window up")

        program.key("ctrl+p")
        self.expect_status(program, playing("Only.wav", 1, 1))
        loaded = mapped(program)
        self.assertIn("cantorix-sound.so", loaded)
        self.assertTrue(any(name.startswith("libgstreamer-1.0") for name in loaded), loaded)
        self.assertFalse(any(name.startswith(("libQt6Network", "libQt6PrintSupport"))
                             for name in loaded), loaded)

    def test_pause_holds_the_item_resume_goes_on_and_seek_next_wraps(self):
        seconds = 3
        names = ["First.wav", "Second.wav", "Third.wav"]
        program = self.start_with_tones(names, seconds=seconds)
        program.key("ctrl+p")
        self.expect_status(program, playing(names[0], 1, 3))
        self.assertEventually(lambda: self.our_streams(program), [False], "our stream, corked?")

        program.restore_from_tray()
        program.key("alt+p")
        self.assertEventually(lambda: self.pause_caption(program), ("Resume", "Alt + R"),
                              "the Pause item while paused")
        self.assertEventually(lambda: self.our_streams(program), [True], "our stream, corked?")
        time.sleep(seconds + 0.5)  # longer than the whole item: it must not end meanwhile
        self.assertEqual((self.status(program), self.play_caption(program)),
                         (playing(names[0], 1, 3), "Stop"))

        program.menus.choose_with_mouse(FILE, RESUME)
        self.assertEventually(lambda: self.pause_caption(program), ("Pause", "Alt + P"),
                              "the Pause item after Resume")
        self.assertEventually(lambda: self.our_streams(program), [False], "our stream, corked?")
        self.expect_status(program, playing(names[1], 2, 3))

        # Seek Next moves on at once, and from the last item back to the first.
        for position in (3, 1):
            program.menus.choose_with_mouse(FILE, SEEK_NEXT)
            self.expect_status(program, playing(names[position - 1], position, 3))
        program.key("ctrl+p")
        self.expect_status(program, HALTED, timeout=5)
        self.assertEqual(self.play_caption(program), "Play")

    def test_slider_sets_the_master_volume_and_mute_silences_it(self):
        before = sound.sink_volume()
        self.addCleanup(sound.set_sink_volume, before)
        sound.set_sink_volume(sound.slider_to_volume(50))
        program = self.start_program()
        slider = program.slider("Slider1")
        # The slider starts where the sound server stands.
        self.assertEventually(lambda: (slider.value, program.label_text("Label1")), (50, "50"),
                              "(Slider1, Label1) at start-up")

        program.click(slider)  # on the handle, in the middle: focus, no move
        self.assertEventually(lambda: slider.focused, True, "Slider1 has the keyboard focus")
        steps = [  # (key, slider value after it, muted)
            ("Right", 51, False),
            ("Left", 50, False),
            ("Prior", 60, False),
            ("ctrl+m", 60, True),
            ("ctrl+m", 60, False),
            ("ctrl+m", 60, True),
            ("Left", 59, False),  # moving the slider brings the sound back
            ("End", 100, False),
            ("Home", 0, False),
        ]
        for key, value, muted in steps:
            program.key(key)
            level = 0 if muted else sound.slider_to_volume(value)
            self.assertEventually(
                lambda: (slider.value, program.label_text("Label1"), sound.sink_volume(),
                         program.menus.caption(FILE, MUTE, UNMUTE)),
                (value, str(value), level, "Un-Mute" if muted else "Mute"),
                f"(Slider1, Label1, sink volume, Mute item) after {key}")

    def test_a_file_that_cannot_play_ends_the_run_and_shows_the_window(self):
        noise = make_noise(self.tmp / "My Music" / "Broken.mp3")
        fine = self.tmp / "My Music" / "Fine.wav"
        program = self.start_with_tones(["Fine.wav"], extra=[noise, fine])
        program.key("ctrl+p")
        self.expect_status(program, playing("Fine.wav", 1, 3))
        self.assertFalse(program.visible, "a run that starts goes to the tray")

        box = program.wait_message_box(timeout=RUN_TIMEOUT)
        self.assertEqual((box.title, box.buttons), ("Cantorix", ["OK"]))
        prefix = "Could not play file: "
        self.assertTrue(box.text.startswith(prefix) and box.text.strip() != prefix.strip(),
                        f"a reason after {prefix!r}: {box.text!r}")
        box.click("OK")
        box.wait_closed()
        self.assertEventually(lambda: (self.status(program), self.play_caption(program),
                                       program.visible),
                              (HALTED, "Play", True), "(Label2, Play item, window shown)")
        time.sleep(3)  # the pause before a third item would be over by now
        self.assertEqual(self.status(program), HALTED, "no item after the failure")
