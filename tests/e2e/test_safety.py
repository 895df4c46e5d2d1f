"""Outside text never reaches a shell: entries and playlists named like shell
commands are played, opened and handed over as files, and nothing runs.
"""

from harness import E2ETestCase
from harness.files import make_tones, write_playlist
from harness.waiting import watch_values

HOSTILE = ["$(touch pwned).mp3", "; touch pwned;.wav", "`touch pwned` & x.wav"]
HALTED = "Playlist Halted."


class SafetyTests(E2ETestCase):

    def pwned(self):
        return sorted(str(path) for path in self.tmp.rglob("pwned"))

    def test_entries_named_like_commands_are_played_and_opened_as_files(self):
        music = self.tmp / "music"
        paths = make_tones(music, *HOSTILE, seconds=1)
        playlist = write_playlist(self.tmp / "$(touch pwned); touch pwned.ply", paths)
        program = self.start_program(str(playlist), cwd=music, env={"CANTORIX_AUDIO_SINK": None})
        view = program.list_view("List1")
        self.assertEventually(lambda: view.state()[0], HOSTILE, "List1's entries")

        program.key("ctrl+p")
        seen = watch_values(lambda: program.label_text("Label2"), HALTED, timeout=25,
                            what="Label2 until the run ends")
        played = [text for text in seen if text.startswith("Playing File: ")]
        for n, name in enumerate(HOSTILE, 1):
            self.assertIn(f"Playing File: {name} ({n} of 3)", played)

        # A later start hands the playlist over by its path.
        later = self.launch_program(str(playlist), cwd=music)
        self.assertEqual(later.wait_exit(), 0)
        self.assertEventually(lambda: view.state()[0], HOSTILE * 2,
                              "List1 after the playlist was handed over")
        self.assertEqual(self.pwned(), [], "a file made by a command in a name")
