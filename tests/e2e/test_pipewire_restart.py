"""PipeWire (with pipewire-pulse and wireplumber, one of this class's own)
restarted while an item plays to it: the run goes on once it is back, the
player's standard error says once that the output went and once that it came
back, and the slider follows the volume of the server that came back.
"""

import time

from harness import E2ETestCase, sound
from harness.files import make_tones, write_playlist
from harness.pipewire import WithPipeWire

OPTIONS = "&Options"
LOOP = "&Loop Playlist"
# How long the server stays away once the player found it gone: a few of its
# probes, once a second.
PROBES_AWAY = 3
# Safety limit only: a return takes a probe or two.
RETURN_TIMEOUT = 30


class PipeWireRestartTests(WithPipeWire, E2ETestCase):

    def our_streams(self, program):
        binary = program.binary.rsplit("/", 1)[-1]
        return [corked for name, corked in
                sound.streams(self.pipewire.pactl("list", "sink-inputs")) if name == binary]

    def test_a_restart_while_playing_loses_nothing_and_says_so_once_each_way(self):
        pw = self.pipewire
        names = ["One.wav", "Two.wav"]
        paths = make_tones(self.tmp / "Music", *names, seconds=4)
        playlist = write_playlist(self.tmp / "tones.ply", paths)
        # The program's own sink: no CANTORIX_AUDIO_SINK.
        program = self.start_program(str(playlist),
                                     env={**pw.client_env(), "CANTORIX_AUDIO_SINK": None})
        program.menus.trigger(OPTIONS, LOOP)
        self.assertEventually(lambda: program.menus.checked(OPTIONS, LOOP), True, "Loop checked")
        program.key("ctrl+p")
        self.assertEventually(lambda: self.our_streams(program), [False], "a stream of ours playing",
                              timeout=RETURN_TIMEOUT)

        pw.stop()
        self.assertEventually(lambda: sound.OUTPUT_GONE in program.output(), True,
                              "the player's line saying the output is gone", timeout=RETURN_TIMEOUT)
        time.sleep(PROBES_AWAY)
        pw.start()
        self.assertEventually(lambda: self.our_streams(program), [False],
                              "a stream of ours playing again", timeout=RETURN_TIMEOUT)
        self.assertEventually(lambda: program.label_text("Label2"),
                              "Playing File: Two.wav (2 of 2)", "the next item",
                              timeout=RETURN_TIMEOUT)
        self.assertEqual(program.dialogs(), [])
        sound.expect_one_line_each_way(self, program)

        # The master volume is the new server's, and followed again.
        pw.wpctl("set-volume", "@DEFAULT_AUDIO_SINK@", "0.3")
        self.assertEventually(lambda: program.slider("Slider1").value, 30,
                              "Slider1 after the restart", timeout=RETURN_TIMEOUT)
