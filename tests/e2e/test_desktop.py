"""The player as the rest of the desktop reaches it: hot keys pressed while
another program has the focus, the media controls of the session bus
(playerctl), and the playlist type the file manager opens with the player.
"""

import os
import subprocess
import time

from harness import E2ETestCase, xinput
from harness.files import make_tones, write_playlist
from harness.waiting import wait_until

HALTED = "Playlist Halted."


def playing(name, position, count):
    return f"Playing File: {name} ({position} of {count})"


def run(*args, env=None, timeout=10):
    done = subprocess.run([*map(str, args)], capture_output=True, text=True, timeout=timeout,
                          stdin=subprocess.DEVNULL, env=env, check=False)
    return done.stdout.strip()


def content_type(path, env):
    """The MIME type the desktop's shared MIME database gives a file (GLib's
    view, as file managers have it; xdg-mime without a desktop asks file(1))."""
    out = run("gio", "info", "-a", "standard::content-type", path, env=env)
    prefix = "standard::content-type:"
    return next((line.strip()[len(prefix):].strip() for line in out.splitlines()
                 if line.strip().startswith(prefix)), None)


class DesktopTests(E2ETestCase):

    def start_with_tones(self, *names, seconds=6):
        paths = make_tones(self.tmp / "My Music", *names, seconds=seconds)
        return self.start_program(str(write_playlist(self.tmp / "tones.ply", paths)),
                                  env={"CANTORIX_AUDIO_SINK": None})

    def status(self, program):
        return program.label_text("Label2")

    def test_playerctl_steers_the_player_on_the_session_bus(self):
        names = ["One.wav", "Two.wav", "Three.wav"]
        program = self.start_with_tones(*names)
        playerctl = ("playerctl", "-p", "cantorix")
        self.assertEventually(lambda: run(*playerctl, "status"), "Stopped", "playerctl status")

        run(*playerctl, "play")
        self.assertEventually(lambda: self.status(program), playing("One.wav", 1, 3),
                              "Label2 after playerctl play", timeout=10)
        self.assertEventually(lambda: run(*playerctl, "metadata", "xesam:title"), "One.wav",
                              "the title playerctl reads")
        self.assertEqual(run(*playerctl, "status"), "Playing")

        run(*playerctl, "next")
        self.assertEventually(lambda: self.status(program), playing("Two.wav", 2, 3),
                              "Label2 after playerctl next", timeout=10)
        run(*playerctl, "stop")
        self.assertEventually(lambda: self.status(program), HALTED, "Label2 after playerctl stop")
        self.assertEventually(lambda: run(*playerctl, "status"), "Stopped", "playerctl status")

    def test_the_file_manager_opens_playlists_with_the_player(self):
        program = self.start_program()
        profile = program.profile
        env = dict(os.environ, HOME=str(profile / "home"), XDG_DATA_HOME=str(profile / "data"),
                   XDG_CONFIG_HOME=str(profile / "config"), XDG_DATA_DIRS="/usr/share")
        env.pop("XDG_CURRENT_DESKTOP", None)
        playlist = write_playlist(self.tmp / "for the file manager.ply", ["/music/a.mp3"])
        self.assertEventually(
            lambda: (content_type(playlist, env),
                     run("xdg-mime", "query", "default", "application/x-cantorix-playlist",
                         env=env)),
            ("application/x-cantorix-playlist", "cantorix.desktop"),
            "(the type of a .ply file, its default application)")

    def test_hot_keys_work_while_another_program_has_the_focus(self):
        program = self.start_with_tones("One.wav", "Two.wav", seconds=20)
        other = subprocess.Popen(["xmessage", "-title", "Another program", "Another program"],
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(other.wait, 5)
        self.addCleanup(other.terminate)
        other_window = wait_until(lambda: (xinput.visible_windows(name="^Another program$")
                                           or [None])[0], what="the other program's window")

        def focus_elsewhere():
            xinput.activate(other_window)
            wait_until(lambda: xinput.active_window() == other_window,
                       what="the other program to have the focus")

        focus_elsewhere()
        xinput.key("ctrl+alt+p")
        self.assertEventually(lambda: self.status(program), playing("One.wav", 1, 2),
                              "Label2 after Ctrl+Alt+P", timeout=10)
        focus_elsewhere()
        xinput.key("ctrl+alt+s")
        self.assertEventually(lambda: self.status(program), HALTED, "Label2 after Ctrl+Alt+S")

        focus_elsewhere()
        xinput.key("ctrl+alt+h")
        box = program.wait_message_box()
        self.assertEqual((box.title, box.buttons), ("Global Hotkey Information...", ["OK"]))
        self.assertTrue(box.text.startswith("Use the following Hotkeys at any time"), box.text)
        self.assertIn("Control, Alt, X =   Exit", box.text)
        box.click("OK")
        box.wait_closed()

        # Ctrl+Alt+X closes through the same questions as Exit.
        focus_elsewhere()
        xinput.key("ctrl+alt+s")
        self.assertEventually(lambda: self.status(program), playing("One.wav", 1, 2),
                              "Label2 after Ctrl+Alt+S", timeout=10)
        focus_elsewhere()
        xinput.key("ctrl+alt+x")
        box = program.wait_message_box()
        self.assertEqual(box.text, "List is currently being played.  Quit anyway?")
        box.click("No")
        box.wait_closed()
        self.assertTrue(program.running)
        focus_elsewhere()
        xinput.key("ctrl+alt+x")
        program.wait_message_box().click("Yes")
        self.assertEqual(program.wait_exit(), 0)
