"""The end of the desktop session: the signals a logout or a terminal sends,
and an X session manager's request to save.

Without leave to ask (a signal, or a session manager that allows no
interaction), the program ends at once: its options are written, its tray
icon goes, and an unsaved list is kept in a recovery file in
$XDG_STATE_HOME/cantorix that the next start loads as its last list. With
leave to ask, the save question of Exit comes up, and Cancel keeps the
program and the session.
"""

import signal
import time

from harness import E2ETestCase
from harness.files import make_tones, playlist_bytes, write_playlist
from harness.session import SessionManager
from harness.waiting import wait_until

FILE = "&File"
OPTIONS = "&Options"
EXIT = "E&xit"
LOOP = "&Loop Playlist"
SAVE_BEFORE_EXITING = "Do you wish to save your current playlist configuration before exiting?"
RECOVERED = "Recovered Playlist.ply"


class SessionEndTests(E2ETestCase):

    def start_edited(self, profile, env=None):
        """A run with a list of three tones whose second entry was removed
        (unsaved), and Loop switched on."""
        paths = make_tones(self.tmp / "My Music", "One.wav", "Two.wav", "Three.wav", seconds=4)
        self.paths = paths
        listed = write_playlist(self.tmp / "tones.ply", paths)
        program = self.start_program(str(listed), profile=profile, env=env)
        view = program.list_view("List1")
        self.assertEventually(view.entries, ["One.wav", "Two.wav", "Three.wav"], "the list")
        program.menus.choose_with_mouse(OPTIONS, LOOP)
        view.click(1)
        program.key("ctrl+r")
        self.assertEventually(view.entries, ["One.wav", "Three.wav"], "the list after Remove")
        program.key("ctrl+t")  # nothing selected: Play plays the list without asking
        return program

    def state_env(self, profile):
        return {"XDG_STATE_HOME": profile / "state"}

    def expect_recovered_at_next_start(self, profile, env):
        recovered = profile / "state" / "cantorix" / RECOVERED
        self.assertEqual(recovered.read_bytes(), playlist_bytes([self.paths[0], self.paths[2]]))
        again = self.start_program(profile=profile, env=env)
        self.assertEventually(again.list_view("List1").entries, ["One.wav", "Three.wav"],
                              "the list at the next start")
        self.assertTrue(again.menus.checked(OPTIONS, LOOP), "Loop at the next start")
        again.key("alt+F4")
        self.assertEqual(again.wait_exit(), 0, "a recovered list counts as saved: no question")

    def test_a_signal_ends_the_program_at_once_and_keeps_what_was_unsaved(self):
        for name, signum, where in (("SIGTERM", signal.SIGTERM, "playing in the tray"),
                                    ("SIGHUP", signal.SIGHUP, "inside the save question"),
                                    ("SIGINT", signal.SIGINT, "idle in the window")):
            with self.subTest(signal=name, where=where):
                profile = self.new_profile()
                env = self.state_env(profile)
                program = self.start_edited(profile, env)
                if where == "playing in the tray":
                    program.key("ctrl+p")
                    wait_until(lambda: program.tray_icon_id() is not None and not program.visible,
                               what="the window in the tray while it plays")
                elif where == "inside the save question":
                    program.menus.choose_with_mouse(FILE, EXIT)
                    box = program.wait_message_box()
                    self.assertEqual(box.text, SAVE_BEFORE_EXITING)

                program.proc.send_signal(signum)
                self.assertEqual(program.wait_exit(), 0, f"the exit status after {name}")
                self.assertEqual(self.complaints(program), [])
                self.expect_recovered_at_next_start(profile, env)

    def test_a_second_signal_does_not_cut_short_the_keeping_of_a_long_list(self):
        # 300,000 entries handed over after a first list: an unsaved list
        # whose recovery file takes a while to write.
        profile = self.new_profile()
        env = self.state_env(profile)
        first = write_playlist(self.tmp / "first.ply", ["/music/first.mp3"])
        entries = [f"/music/album {i // 1000:03d}/track {i:06d}.mp3" for i in range(300_000)]
        big = self.tmp / "big.ply"
        big.write_bytes(playlist_bytes(entries))
        # Not through the accessibility tree, which would walk every entry.
        program = self.launch_program(str(first), str(big), profile=profile, env=env)
        # The end signals are handled from before the window shows; given
        # time to take the list in, both signals come during the end.
        program.wait_mapped()
        time.sleep(1)

        # Twice, 50 ms apart, as a logout or a double Ctrl+C sends them.
        program.proc.send_signal(signal.SIGTERM)
        time.sleep(0.05)
        program.proc.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0, "the exit status after two signals")
        recovered = profile / "state" / "cantorix" / RECOVERED
        self.assertEqual(recovered.read_bytes(), playlist_bytes(["/music/first.mp3", *entries]))

    def test_a_session_manager_that_goes_away_ends_the_session_without_asking(self):
        profile = self.new_profile()
        with SessionManager(self.tmp) as manager:
            env = {**self.state_env(profile), "SESSION_MANAGER": manager.address}
            program = self.start_edited(profile, env)
            manager.wait_for("registered")
            # Gone without a word, as a crashed desktop session's manager is.
            manager.proc.kill()
            self.assertEqual(program.wait_exit(), 0, "the exit status once the manager is gone")
        self.assertEqual(self.complaints(program), [])
        self.expect_recovered_at_next_start(profile, env)

    def complaints(self, program):
        """Lines of standard error that tell of an unclean end."""
        return [line for line in program.output().splitlines()
                if any(word in line for word in ("QObject", "Segmentation", "terminate",
                                                  "could not be kept"))]

    def test_a_session_manager_gets_the_save_question_only_when_it_lets_the_program_ask(self):
        with SessionManager(self.tmp) as manager:
            # Leave to ask: the question of Exit; Cancel keeps program and session.
            profile = self.new_profile()
            env = {**self.state_env(profile), "SESSION_MANAGER": manager.address}
            program = self.start_edited(profile, env)
            manager.wait_for("registered")
            manager.send("save any 1")
            box = program.wait_message_box()
            self.assertEqual((box.text, box.buttons), (SAVE_BEFORE_EXITING, ["Yes", "No", "Cancel"]))
            box.click("Cancel")
            box.wait_closed()
            self.assertEqual(manager.wait_for("interact-done"), "interact-done cancel=1")
            manager.wait_for("save-done")
            self.assertTrue(program.running)
            manager.send("cancel")

            # No: the program ends, and the user's choice stands: nothing kept.
            manager.send("save any 1")
            box = program.wait_message_box()
            self.assertEqual(box.text, SAVE_BEFORE_EXITING)
            box.click("No")
            self.assertEqual(program.wait_exit(), 0)
            self.assertFalse((profile / "state" / "cantorix" / RECOVERED).exists())

            # No leave to ask: no box, the program ends and keeps the list.
            profile = self.new_profile()
            env = {**self.state_env(profile), "SESSION_MANAGER": manager.address}
            program = self.start_edited(profile, env)
            manager.wait_for("registered")
            manager.send("save none 1")
            self.assertEqual(program.wait_exit(), 0)
            self.expect_recovered_at_next_start(profile, self.state_env(profile))

            # An order to leave with no request to save before it: the same.
            profile = self.new_profile()
            env = {**self.state_env(profile), "SESSION_MANAGER": manager.address}
            program = self.start_edited(profile, env)
            manager.wait_for("registered")
            manager.send("die")
            self.assertEqual(program.wait_exit(), 0)
            self.expect_recovered_at_next_start(profile, self.state_env(profile))
