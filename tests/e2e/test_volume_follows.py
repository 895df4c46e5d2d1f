"""The master volume changed behind the player's back while it runs: with
`pactl` on PulseAudio (the run's server) and with `wpctl` on PipeWire (one of
this class's own). The slider and Label1 follow it without writing it; Mute
and Un-Mute then bring back the level the system had last, not the one the
player read at its start; a raise elsewhere while muted is the sound on
again; a new default output brings its own volume.
"""

from fractions import Fraction

from harness import E2ETestCase, sound
from harness.pipewire import WithPipeWire

FILE = "&File"
MUTE, UNMUTE = "&Mute", "&Un-Mute"


def slider_for(volume):
    """The slider value a sink volume 0..65536 stands for, halves to even."""
    return round(Fraction(volume * 100, sound.MAXIMUM))


class VolumeFollowsTests(WithPipeWire, E2ETestCase):

    def servers(self):
        """(name, the program's environment, set the volume elsewhere to a
        percentage, read the default sink's volume)."""
        pw = self.pipewire
        return [
            ("PulseAudio", {},
             lambda percent: sound.set_sink_volume(sound.slider_to_volume(percent)),
             sound.sink_volume),
            ("PipeWire", pw.client_env(),
             lambda percent: pw.wpctl("set-volume", "@DEFAULT_AUDIO_SINK@", f"{percent / 100}"),
             pw.sink_volume),
        ]

    def shown(self, program):
        """(Slider1, Label1, the File menu's Mute item)."""
        return (program.slider("Slider1").value, program.label_text("Label1"),
                program.menus.caption(FILE, MUTE, UNMUTE))

    def test_the_slider_follows_and_un_mute_brings_back_the_systems_last_level(self):
        for name, env, set_elsewhere, sink_volume in self.servers():
            with self.scenario(name):
                set_elsewhere(40)
                program = self.start_program(env=env)
                self.assertEventually(lambda: self.shown(program), (40, "40", "Mute"),
                                      "(Slider1, Label1, Mute item) at the start")
                for percent in (20, 70):
                    set_elsewhere(percent)
                    self.assertEventually(lambda: self.shown(program),
                                          (percent, str(percent), "Mute"),
                                          f"(Slider1, Label1, Mute item) after {percent} % elsewhere")
                    program.key("ctrl+m")
                    self.assertEventually(lambda: (sink_volume(), self.shown(program)),
                                          (0, (percent, str(percent), "Un-Mute")), "muted")
                    program.key("ctrl+m")
                    self.assertEventually(lambda: (slider_for(sink_volume()), self.shown(program)),
                                          (percent, (percent, str(percent), "Mute")),
                                          "un-muted: the level the system had last")

                # Raised elsewhere while muted: the sound is on again, and the
                # player says so without writing anything.
                program.key("ctrl+m")
                self.assertEventually(sink_volume, 0, "muted")
                set_elsewhere(50)
                self.assertEventually(lambda: (self.shown(program), slider_for(sink_volume())),
                                      ((50, "50", "Mute"), 50), "raised elsewhere while muted")

    def test_a_new_default_output_brings_its_own_volume(self):
        pw = self.pipewire
        pw.wpctl("set-volume", "@DEFAULT_AUDIO_SINK@", "0.4")
        module = pw.pactl("load-module", "module-null-sink", "sink_name=headphones").strip()
        self.addCleanup(pw.pactl, "unload-module", module, check=False)
        self.addCleanup(pw.pactl, "set-default-sink", "test_null", check=False)
        pw.pactl("set-sink-volume", "headphones", str(sound.slider_to_volume(30)))
        program = self.start_program(env=pw.client_env())
        self.assertEventually(lambda: self.shown(program)[:2], (40, "40"), "Slider1 at the start")

        pw.pactl("set-default-sink", "headphones")
        self.assertEventually(lambda: self.shown(program)[:2], (30, "30"),
                              "Slider1 after the default output changed")
        # Mute and Un-Mute act on the new default; the old one keeps its level.
        program.key("ctrl+m")
        self.assertEventually(lambda: pw.sink_volume("headphones"), 0, "the new output muted")
        program.key("ctrl+m")
        self.assertEventually(lambda: slider_for(pw.sink_volume("headphones")), 30,
                              "the new output un-muted")
        self.assertEqual(slider_for(pw.sink_volume("test_null")), 40)
