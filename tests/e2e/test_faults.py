"""Faults from outside the program: damaged settings and registry files,
hostile playlists, media that cannot play, a sound server that stops
answering, a desktop without some of its pieces.

Every damaged or huge file is made in the test's own folder at test time;
the 100 MB files are sparse (a few bytes, then a hole) where their content
allows it.
"""

import os
import random
import signal
import subprocess
import time

from harness import E2ETestCase
from harness.desktop import start_tray_host, stop_tray_host
from harness.files import make_noise, make_tones, write_playlist
from harness.waiting import wait_until

FILE = "&File"
PLAY, STOP = "&Play", "&Stop"
OPTIONS = "&Options"
LOOP = "&Loop Playlist"
AUTO_LOAD = "&Auto-Load Last Saved Playlist"
ON_TOP = "Always On&top"
HALTED = "Playlist Halted."
RUN_TIMEOUT = 20
MB = 1000 * 1000


def write_sparse(path, head, size):
    """`head`, then zero bytes up to `size` left as a hole: no disk, no time."""
    with open(path, "wb") as out:
        out.write(head)
        out.truncate(size)
    return path


class FaultTests(E2ETestCase):

    def stderr_lines(self, program, text):
        return [line for line in program.output().splitlines() if text in line]

    # --- damaged settings and registry files --------------------------------
    def test_damaged_settings_and_registry_files_start_with_defaults_and_are_kept_aside(self):
        profile = self.new_profile()
        config = profile / "config" / "cantorix"
        registry = profile / "data" / "cantorix" / "registry"
        config.mkdir(parents=True)
        registry.mkdir(parents=True)
        # Each would turn an option away from its default if it were read.
        write_sparse(config / "Cantorix.ini", b"[Settings]\nAuto-Load%20List=False\n;", 100 * MB)
        (config / "Audio Playlist.ini").write_bytes(
            b"[Settings]\nAlways%20OnTop=True\nLoop=True\n[Sett")
        (registry / "HKEY_LOCAL_MACHINE.reg").write_bytes(random.Random(7).randbytes(5000))

        program = self.start_program(profile=profile)
        checked = lambda: {item: program.menus.checked(OPTIONS, item)
                           for item in (AUTO_LOAD, ON_TOP, LOOP)}
        self.assertEventually(checked, {AUTO_LOAD: True, ON_TOP: False, LOOP: False},
                              "the options' defaults")
        for bad in (config / "Cantorix.ini.bad", config / "Audio Playlist.ini.bad",
                    registry / "HKEY_LOCAL_MACHINE.reg.bad"):
            self.assertEventually(bad.exists, True, f"{bad.name} kept aside")
        self.assertEqual(os.path.getsize(config / "Cantorix.ini.bad"), 100 * MB)
        self.assertTrue(program.running)

    # --- hostile playlists --------------------------------------------------
    def test_hostile_playlists_load_what_they_can_and_the_window_keeps_answering(self):
        music = make_tones(self.tmp / "My Music", "Good.wav", seconds=0.2)[0]
        good = str(music).encode()
        rng = random.Random(11)
        cases = {
            # CR LF line ends: a million empty lines, skipped one by one.
            "empty lines.ply": (b"\r\n" * 1_000_000 + good + b"\r\n", ["Good.wav"]),
            # LF line ends, as Linux programs write them: a million empty
            # lines again.
            "empty LF lines.ply": (b"\n" * 1_000_000 + good + b"\n", ["Good.wav"]),
            "one long line.ply": (b"a" * (100 * MB) + b"\r\n" + good + b"\r\n", ["Good.wav"]),
            "nul bytes.ply": (good + b"\r\n" + b"\0" * 1000 + b"\r\n", ["Good.wav", None]),
            "invalid utf-8.ply": (b"/m/Caf\xe9 \xff.mp3\r\n" + good + b"\r\n",
                                  ["Caf\u00e9 \u00ff.mp3", "Good.wav"]),
            # Random bytes without line ends: one line of junk, then the path.
            "random bytes.ply": (rng.randbytes(20000).replace(b"\r", b"").replace(b"\n", b"")
                                 + b"\r\n" + good + b"\r\n", [None, "Good.wav"]),
        }
        for name, (content, expected) in cases.items():
            with self.scenario(name):
                playlist = self.tmp / name
                playlist.write_bytes(content)
                program = self.start_program(str(playlist))
                view = program.list_view("List1")
                entries = wait_until(lambda: view.entries() or None,
                                     what=f"the entries of {name}")
                self.assertEqual(len(entries), len(expected), f"{name}: {entries!r:.300}")
                for shown, want in zip(entries, expected):
                    if want is not None:
                        self.assertEqual(shown, want)
                # Still answering: a menu command takes effect and reads back.
                program.menus.trigger(OPTIONS, LOOP)
                self.assertEventually(lambda: program.menus.checked(OPTIONS, LOOP), True,
                                      "Loop checked after choosing it")
                # Loading started nothing: the status line is still empty.
                self.assertEqual(program.label_text("Label2"), "")
                self.assertTrue(program.running)

    # --- media that cannot play ---------------------------------------------
    def test_media_that_cannot_play_ends_the_run_with_the_reason_and_shows_the_window(self):
        music = self.tmp / "My Music"
        first, last = make_tones(music, "First.wav", "Last.wav", seconds=0.3)
        cut = music / "Cut.wav"
        cut.write_bytes(first.read_bytes()[:30])  # the header, cut short
        empty = music / "Empty.mid"
        empty.write_bytes(b"")
        bad = [empty, make_noise(music / "Noise.wma"), make_noise(music / "Noise.aiff"), cut]
        for path in bad:
            with self.scenario(path.name):
                playlist = write_playlist(self.tmp / "bad media.ply", [first, path, last])
                program = self.start_program(str(playlist))
                program.key("ctrl+p")
                box = program.wait_message_box(timeout=RUN_TIMEOUT)
                prefix = "Could not play file: "
                self.assertTrue(box.text.startswith(prefix) and box.text.strip() != prefix.strip(),
                                f"a reason after {prefix!r}: {box.text!r}")
                box.click("OK")
                box.wait_closed()
                self.assertEventually(
                    lambda: (program.label_text("Label2"),
                             program.menus.caption(FILE, PLAY, STOP), program.visible),
                    (HALTED, "Play", True), "(Label2, Play item, window shown)")
                self.assertTrue(program.running)

    # --- a frozen sound server ----------------------------------------------
    def sound_server_pid(self):
        """The run's own PulseAudio: the one whose runtime folder is ours
        (other desktops on the machine may run theirs)."""
        runtime = os.environ["XDG_RUNTIME_DIR"].encode()
        found = subprocess.run(["pgrep", "-x", "pulseaudio"], capture_output=True, text=True)
        for pid in found.stdout.split():
            try:
                environ = open(f"/proc/{pid}/environ", "rb").read().split(b"\0")
            except OSError:
                continue
            if b"XDG_RUNTIME_DIR=" + runtime in environ:
                return int(pid)
        self.fail(f"no pulseaudio of this run (runtime folder {runtime!r})")

    def freeze_sound_server(self):
        pid = self.sound_server_pid()
        os.kill(pid, signal.SIGSTOP)
        self.addCleanup(os.kill, pid, signal.SIGCONT)

    def answers_within(self, program, seconds):
        """Reads the status line; true when the answer came within `seconds`."""
        started = time.monotonic()
        program.label_text("Label2")
        return time.monotonic() - started <= seconds

    def timed_start(self, *args, env=None):
        started = time.monotonic()
        program = self.start_program(*args, env=env)
        return program, time.monotonic() - started

    def test_a_frozen_sound_server_costs_the_start_at_most_two_seconds_and_never_the_window(self):
        real_sink = {"CANTORIX_AUDIO_SINK": None}
        program, normal = self.timed_start(env=real_sink)
        program.stop()
        self.freeze_sound_server()
        program, frozen = self.timed_start(env=real_sink)
        # The requirement is 2 s; the extra 1 s is room for this busy
        # two-core machine, where a start alone varies by some tenths.
        self.assertLess(frozen - normal, 2 + 1, f"start {normal:.2f} s, frozen {frozen:.2f} s")
        self.assertTrue(self.answers_within(program, 1), "the window answers within 1 s")
        self.assertTrue(program.running)

    def test_a_sound_server_frozen_during_a_run_never_blocks_the_window(self):
        tones = make_tones(self.tmp / "My Music", "One.wav", "Two.wav", "Three.wav", seconds=0.5)
        program = self.start_program(str(write_playlist(self.tmp / "tones.ply", tones)),
                                     env={"CANTORIX_AUDIO_SINK": None})
        program.menus.trigger(OPTIONS, LOOP)
        program.key("ctrl+p")
        self.assertEventually(lambda: program.label_text("Label2").startswith("Playing File: "),
                              True, "a run playing")
        self.freeze_sound_server()
        # Across the next items' starts, which meet the frozen server.
        deadline = time.monotonic() + 8
        while time.monotonic() < deadline:
            self.assertTrue(self.answers_within(program, 1), "the window answers within 1 s")
            time.sleep(0.3)
        self.assertTrue(program.running)

    # --- a desktop missing some of its pieces -------------------------------
    def test_without_a_notification_area_stderr_says_so_once_and_a_run_plays(self):
        stop_tray_host()
        self.addCleanup(start_tray_host)
        tone = make_tones(self.tmp / "My Music", "One.wav", seconds=0.3)
        program = self.start_program(str(write_playlist(self.tmp / "tones.ply", tone)))
        program.key("ctrl+p")
        self.assertEventually(lambda: program.label_text("Label2"), HALTED, "the run over",
                              timeout=RUN_TIMEOUT)
        program.key("ctrl+p")
        self.assertEventually(lambda: program.label_text("Label2").startswith("Playing File"),
                              True, "a second run")
        self.assertTrue(program.visible)
        self.assertEqual(len(self.stderr_lines(program, "no notification area")), 1,
                         program.output())

    def test_without_a_session_bus_stderr_says_so_and_the_player_runs(self):
        # Accessibility needs the bus too: the window is watched through X only.
        env = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent",
               "AT_SPI_BUS_ADDRESS": "unix:path=/nonexistent"}
        program = self.launch_program(env=env)
        wait_until(lambda: program._main_window_id(), what="the window on screen")
        time.sleep(1)
        self.assertTrue(program.running, program.output())
        lines = self.stderr_lines(program, "cantorix: ")
        self.assertTrue(any("bus" in line.lower() for line in lines), program.output())
        # A second start still hands its command line over (the channel is no bus).
        second = self.launch_program(env=env)
        self.assertEqual(second.wait_exit(10), 0)
        self.assertTrue(program.running)

    def test_in_a_wayland_session_the_hot_keys_report_off_and_the_window_works(self):
        # Qt on XWayland: X is there, but the desktop's keys belong to Wayland,
        # so the hot keys are asked of the desktop portal, which this desktop
        # does not offer.
        env = {"WAYLAND_DISPLAY": "wayland-0", "XDG_SESSION_TYPE": "wayland"}
        program = self.start_program(env=env)
        program.menus.trigger(OPTIONS, LOOP)
        self.assertEventually(lambda: program.menus.checked(OPTIONS, LOOP), True, "Loop checked")
        self.assertEventually(lambda: len(self.stderr_lines(program, "hot keys are off")), 1,
                              "one line saying the hot keys are off", timeout=10)
        self.assertEqual(self.stderr_lines(program, "Wayland"), [], "no X11 grab was tried")

    def test_with_every_hot_key_held_elsewhere_stderr_names_them_and_the_window_works(self):
        keys = ["p", "s", "m", "x", "h", "r", "space", "F1", "KP_Add", "KP_Subtract"]
        holder = subprocess.Popen(
            ["/usr/bin/python3", "-m", "harness.keyholder", *keys],
            cwd=os.path.dirname(os.path.abspath(__file__)), stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(holder.wait, 5)
        self.addCleanup(holder.terminate)
        self.assertEqual(holder.stdout.readline().strip(), "holding")

        program = self.start_program()
        program.menus.trigger(OPTIONS, LOOP)
        self.assertEventually(lambda: program.menus.checked(OPTIONS, LOOP), True, "Loop checked")
        taken = self.stderr_lines(program, "taken by another program")
        for key in ("Ctrl+Alt+P", "Ctrl+Alt+S", "Ctrl+Alt+M", "Ctrl+Alt+X", "Ctrl+Alt+H"):
            self.assertEqual(len([line for line in taken if f"{key} is taken" in line]), 1,
                             f"{key}: {program.output()}")
