"""The sound server going away and coming back, through the real window: the
run's PulseAudio killed and started again on the same socket, or its only
sink unloaded and loaded again, while an item plays, while nothing plays and
while a start waits for it.

The program plays to the server through GStreamer's default sink. A run goes
on by itself once the server is back, with no message box on the way; the
player's line on standard error says when it found the output gone, which is
the moment the tests bring it back. Every test leaves a server with the run's
sink behind for the next one.
"""

import contextlib
import time

from harness import E2ETestCase, sound, sound_server
from harness.files import make_tones, write_playlist

OPTIONS = "&Options"
LOOP = "&Loop Playlist"
FILE = "&File"
MUTE, UNMUTE = "&Mute", "&Un-Mute"
GONE = sound.OUTPUT_GONE
BACK = sound.OUTPUT_BACK
# How long the output stays away once the player found it gone: a few probes.
PROBES_AWAY = 3
# Safety limits only: a start takes a pause of up to 2.5 s, an item 4 s, a
# return a probe of the output or two.
RETURN_TIMEOUT = 30

# How the output goes away, and how it comes back.
OUTAGES = {
    "server killed": (sound_server.kill, sound_server.start),
    "sink unloaded": (sound_server.unload_sink, sound_server.load_sink),
}


def playing(name, position, count):
    return f"Playing File: {name} ({position} of {count})"


class SoundServerTests(E2ETestCase):

    def setUp(self):
        super().setUp()
        self.addCleanup(sound_server.ensure_running)

    # --- fixtures and checks ----------------------------------------------
    @contextlib.contextmanager
    def outage_scenario(self, description):
        """A scenario after which the server runs with its sink again, so a
        failed one leaves the next a server to play to."""
        with self.scenario(description):
            try:
                yield
            finally:
                sound_server.ensure_running()

    def start_looping_run(self, names, seconds=4):
        """The program with a playlist of tones, playing to the server, with
        Loop on; not started."""
        paths = make_tones(self.tmp / "My Music", *names, seconds=seconds)
        playlist = write_playlist(self.tmp / "tones.ply", paths)
        program = self.start_program(str(playlist), env={"CANTORIX_AUDIO_SINK": None})
        program.menus.trigger(OPTIONS, LOOP)
        self.assertEventually(lambda: program.menus.checked(OPTIONS, LOOP), True, "Loop checked")
        return program

    def our_streams(self, program):
        """Corked flags of the program's streams on the sound server."""
        binary = program.binary.rsplit("/", 1)[-1]
        return [corked for name, corked in sound.streams() if name == binary]

    def status(self, program):
        return program.label_text("Label2")

    def expect_without_a_box(self, program, read, expected, what, timeout=RETURN_TIMEOUT):
        """Poll read() until it returns `expected`, failing at once when a
        message box comes up on the way."""
        deadline = time.monotonic() + timeout
        last = None
        while True:
            program.check_running()
            boxes = program.dialogs()
            self.assertEqual(boxes, [], f"a message box came up while waiting for {what}; "
                                        f"the program said:\n{program.output()}")
            try:
                last = read()
            except Exception as error:  # noqa: BLE001 - a reading in the middle of a change
                last = error
            if last == expected:
                return
            if time.monotonic() >= deadline:
                self.fail(f"{what}: expected {expected!r} within {timeout} s, last saw {last!r}")
            time.sleep(0.1)

    def wait_for_the_player_to_find_it_gone(self, program):
        self.expect_without_a_box(program, lambda: GONE in program.output(), True,
                                  "the player's line saying the output is gone")

    def expect_one_line_each_way(self, program):
        sound.expect_one_line_each_way(self, program)

    def expect_the_run_to_go_on(self, program, names):
        """The first item, which waited for the server, plays to it; then the
        run reaches the next item."""
        self.expect_without_a_box(
            program, lambda: (self.status(program), self.our_streams(program)),
            (playing(names[0], 1, len(names)), [False]), "(Label2, our streams corked?)")
        self.expect_without_a_box(program, lambda: self.status(program),
                                  playing(names[1], 2, len(names)), "the next item")

    # --- tests --------------------------------------------------------------
    def test_an_item_playing_when_the_output_goes_plays_again_once_it_is_back(self):
        names = ["One.wav", "Two.wav"]
        for outage, (end, restore) in OUTAGES.items():
            with self.outage_scenario(outage):
                program = self.start_looping_run(names)
                program.key("ctrl+p")
                self.expect_without_a_box(program, lambda: self.our_streams(program), [False],
                                          "a stream of ours playing")
                self.assertEqual(self.status(program), playing(names[0], 1, 2))

                end()
                self.wait_for_the_player_to_find_it_gone(program)
                # The run waits: the same item, no box.
                self.assertEqual(self.status(program), playing(names[0], 1, 2))
                # A few of the player's probes, once a second, meet the
                # output away.
                time.sleep(PROBES_AWAY)
                restore()
                self.expect_the_run_to_go_on(program, names)
                self.expect_one_line_each_way(program)

    def test_a_run_started_while_the_server_is_away_or_after_it_came_back_plays(self):
        names = ["One.wav", "Two.wav"]
        for play_while_away in (True, False):
            with self.outage_scenario("Play while away" if play_while_away else "Play after"):
                program = self.start_looping_run(names)
                # Nothing plays when the server goes.
                sound_server.kill()
                if play_while_away:
                    program.key("ctrl+p")
                    self.wait_for_the_player_to_find_it_gone(program)
                    self.assertEqual(self.status(program), playing(names[0], 1, 2))
                sound_server.start()
                if not play_while_away:
                    program.key("ctrl+p")
                self.expect_the_run_to_go_on(program, names)

    def test_the_slider_and_mute_set_the_volume_again_once_the_server_is_back(self):
        sound.set_sink_volume(sound.slider_to_volume(50))
        program = self.start_program()
        slider = program.slider("Slider1")
        self.assertEventually(lambda: slider.value, 50, "Slider1 at start-up")
        program.click(slider)  # on the handle, in the middle: focus, no move
        self.assertEventually(lambda: slider.focused, True, "Slider1 has the keyboard focus")
        start = int(slider.value)

        sound_server.kill()
        # Moved while the server is away: the window goes on answering.
        program.key("Right")
        self.assertEventually(lambda: slider.value, start + 1, "Slider1 while the server is away")
        sound_server.start()
        # The server that came back holds a volume of its own, which the
        # slider follows.
        start = 30
        sound.set_sink_volume(sound.slider_to_volume(start))
        self.assertEventually(lambda: slider.value, start, "Slider1 after the server came back")

        steps = [  # (key, slider value after it, muted)
            ("Right", start + 1, False),
            ("ctrl+m", start + 1, True),
            ("ctrl+m", start + 1, False),
            ("Prior", start + 11, False),
        ]
        for key, value, muted in steps:
            program.key(key)
            level = 0 if muted else sound.slider_to_volume(value)
            self.assertEventually(
                lambda: (slider.value, sound.sink_volume(),
                         program.menus.caption(FILE, MUTE, UNMUTE)),
                (value, level, "Un-Mute" if muted else "Mute"),
                f"(Slider1, sink volume, Mute item) after {key}")

