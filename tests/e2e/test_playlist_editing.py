"""Editing the playlist through the real window.

The playlist comes from a .ply file named on the command line; entries are
selected with the mouse; Remove, Move Up, Move Down, Remove Invalid
Filename(s) and Deselect All are run from the Edit menu (opened with the
mouse or the keyboard, or through its accessible actions), from their
shortcut keys, from the keypad, from the Delete keys and from the toolbar. After each command the
test reads what the user sees: List1's entries and selection, and which
Edit-menu items are enabled. Nothing plays in these tests.
"""

from harness import E2ETestCase, label
from harness.files import make_files, write_playlist

FILE = "&File"
PLAY = "&Play"
EDIT = "&Edit"
ADD = "&Add"
REMOVE = "&Remove"
MOVE_UP = "Move &Up"
MOVE_DOWN = "Move &Down"
REMOVE_INVALID = "Remove &Invalid Filename(s)"
DESELECT_ALL = "Deselec&t All"
EDIT_ITEMS = (ADD, REMOVE, MOVE_UP, MOVE_DOWN, REMOVE_INVALID, DESELECT_ALL)
REMOVE_BUTTON = "Remove File(s) from PlayList"
NOTHING_TO_REMOVE = "No files are currently in your playlist to remove."


class PlaylistEditingTests(E2ETestCase):

    # --- fixtures and checks ----------------------------------------------
    def music_files(self, *names):
        """Real (empty) files in a folder whose name has a blank."""
        return make_files(self.tmp / "My Music", *names)

    def open_playlist(self, lines):
        playlist = write_playlist(self.tmp / "list.ply", [str(line) for line in lines])
        program = self.start_program(str(playlist))
        return program, program.list_view("List1")

    def expect_list(self, view, entries, selected, after=None):
        what = "List1 (entries, selected indices)" + (f" after {after}" if after else "")
        self.assertEventually(view.state, (list(entries), list(selected)), what)

    def expect_edit_menu(self, program, remove, move, remove_invalid=None):
        """Add is on (nothing plays); Deselect All follows Remove; Move Up and
        Move Down go together. remove_invalid=None leaves that item unchecked."""
        expected = {label(ADD): True, label(REMOVE): remove, label(MOVE_UP): move,
                    label(MOVE_DOWN): move, label(DESELECT_ALL): remove}
        if remove_invalid is not None:
            expected[label(REMOVE_INVALID)] = remove_invalid
        self.assertEventually(
            lambda: {k: v for k, v in program.menus.states(EDIT, EDIT_ITEMS).items()
                     if k in expected},
            expected, "Edit menu items enabled")

    # --- tests --------------------------------------------------------------
    def test_playlist_named_on_the_command_line_is_loaded(self):
        music = self.music_files("01 Intro.mp3", "Long Song Title.ogg")
        entries = [
            (music[0], "01 Intro.mp3"),
            ("C:\\Music\\Rock\\Old Song.wav", "Old Song.wav"),
            (music[1], "Long Song Title.ogg"),
            ("\\\\server\\share\\Net Song.mp3", "Net Song.mp3"),
            (self.tmp / "gone" / "Missing.mid", "Missing.mid"),
            ("D:\\mixed/separators\\Mixed.mp3", "Mixed.mp3"),
        ]
        playlist = write_playlist(self.tmp / "play lists" / "road trip.ply",
                                  [str(path) for path, _ in entries])
        shown = [name for _, name in entries]
        command_lines = {
            "plain path": [str(playlist)],
            "path in double quotes": [f'"{playlist}"'],
            "path split at its blanks": str(playlist).split(" "),
        }
        for form, args in command_lines.items():
            with self.scenario(form):
                program = self.start_program(*args)
                self.assertEqual(program.window.name, "Cantorix")
                self.expect_list(program.list_view("List1"), shown, [])
                # The list has the focus from the start, so the command
                # states already count the loaded entries.
                self.expect_edit_menu(program, remove=False, move=False, remove_invalid=True)
                self.assertEventually(lambda: program.menus.states(FILE, (PLAY,)),
                                      {label(PLAY): True}, "Play enabled")

    def test_missing_playlist_gives_an_empty_list_and_remove_explains(self):
        program = self.start_program(str(self.tmp / "no such list.ply"))
        view = program.list_view("List1")
        # The menu opens at once: no message box holds the window.
        program.menus.open_with_mouse(EDIT)
        self.assertEqual(program.dialogs(), [])
        self.expect_edit_menu(program, remove=False, move=False, remove_invalid=False)
        program.menus.close(EDIT)
        self.assertEqual(view.state(), ([], []))

        # Keypad minus and the toolbar button reach Remove even with its item off.
        entry_points = [  # (entry point, how it is given, how the box is dismissed)
            ("keypad minus", lambda: program.key("KP_Subtract"), lambda box: box.key("Return")),
            ("toolbar button", lambda: program.click(program.button(REMOVE_BUTTON)),
             lambda box: box.click("OK")),
        ]
        for entry_point, give, dismiss in entry_points:
            give()
            box = program.wait_message_box()
            self.assertEqual((box.title, box.text, box.buttons),
                             ("Cantorix", NOTHING_TO_REMOVE, ["OK"]), entry_point)
            dismiss(box)
            box.wait_closed()
            self.assertEqual(view.state(), ([], []), entry_point)

    def test_remove_takes_the_selected_entries_and_selects_one(self):
        names = [f"Track {i}.mp3" for i in range(8)]
        program, view = self.open_playlist(self.music_files(*names))
        view.click(2)
        view.click(5, modifiers="ctrl")
        view.click(6, modifiers="ctrl")
        self.expect_list(view, names, [2, 5, 6])
        self.expect_edit_menu(program, remove=True, move=False, remove_invalid=True)

        program.menus.choose_with_mouse(EDIT, REMOVE)
        left = [names[i] for i in (0, 1, 3, 4, 7)]
        self.expect_list(view, left, [2])  # the entry that took the first removed one's place
        self.expect_edit_menu(program, remove=True, move=True, remove_invalid=True)

        view.click(3)
        view.click(4, modifiers="shift")
        self.expect_list(view, left, [3, 4])
        program.key("ctrl+r")
        self.expect_list(view, left[:3], [2])  # the new last entry

        view.click(0)
        view.click(2, modifiers="shift")
        self.expect_list(view, left[:3], [0, 1, 2])
        program.key("KP_Subtract")
        self.expect_list(view, [], [])
        self.expect_edit_menu(program, remove=False, move=False, remove_invalid=False)

    def test_delete_keys_remove_the_selection_as_remove_does(self):
        a, b, c, d, e, f = names = [f"{x}.mp3" for x in "abcdef"]
        program, view = self.open_playlist(self.music_files(*names))
        steps = [  # (selected beforehand, key, entries afterwards, selected afterwards)
            ([1], "Delete", [a, c, d, e, f], [1]),
            ([0, 2], "KP_Delete", [c, e, f], [0]),
            ([], "Delete", [c, e, f], []),  # Remove is off: nothing goes, no box
        ]
        for chosen, key, entries, selected in steps:
            with self.subTest(key=key, selected=chosen):
                if chosen:
                    view.click(chosen[0])
                    for index in chosen[1:]:
                        view.click(index, modifiers="ctrl")
                else:
                    program.key("ctrl+t")
                self.expect_list(view, view.entries(), chosen, after=f"choosing {chosen}")
                program.key(key)
                self.expect_list(view, entries, selected, after=key)
                self.assertEqual(program.dialogs(), [])

    def test_deselect_all_and_remove_with_nothing_selected(self):
        names = ["a.mp3", "b.mp3", "c.mp3", "d.mp3"]
        program, view = self.open_playlist(self.music_files(*names))
        view.click(1)
        view.click(3, modifiers="shift")
        self.expect_list(view, names, [1, 2, 3])

        program.menus.choose_with_keyboard(EDIT, DESELECT_ALL)
        self.expect_list(view, names, [])
        self.expect_edit_menu(program, remove=False, move=False, remove_invalid=True)

        # The toolbar button runs Remove anyway: nothing goes, the first entry is selected.
        program.click(program.button(REMOVE_BUTTON))
        self.expect_list(view, names, [0])
        self.expect_edit_menu(program, remove=True, move=True, remove_invalid=True)

        program.key("ctrl+t")
        self.expect_list(view, names, [])
        self.expect_edit_menu(program, remove=False, move=False, remove_invalid=True)

    def test_move_up_and_down_wrap_around_and_need_one_selected_entry(self):
        a, b, c, d = "a.mp3", "b.mp3", "c.mp3", "d.mp3"
        program, view = self.open_playlist(self.music_files(a, b, c, d))
        view.click(0)
        self.expect_list(view, [a, b, c, d], [0])
        self.expect_edit_menu(program, remove=True, move=True, remove_invalid=True)

        steps = [  # (the command as given, entries afterwards, selected afterwards)
            ("Move Up on the first entry, Edit menu opened by keyboard",
             lambda: program.menus.choose_with_keyboard(EDIT, MOVE_UP), [b, c, d, a], [3]),
            ("Ctrl+D on the last entry", lambda: program.key("ctrl+d"), [a, b, c, d], [0]),
            ("Move Down by its accessible action",
             lambda: program.menus.trigger(EDIT, MOVE_DOWN), [b, a, c, d], [1]),
            ("Ctrl+U", lambda: program.key("ctrl+u"), [a, b, c, d], [0]),
        ]
        for how, command, entries, selected in steps:
            command()
            self.expect_list(view, entries, selected, after=how)

        # Two entries selected: both moves are off and their keys do nothing.
        view.click(2, modifiers="ctrl")
        self.expect_list(view, [a, b, c, d], [0, 2])
        self.expect_edit_menu(program, remove=True, move=False, remove_invalid=True)
        program.key("ctrl+u", "ctrl+d")
        view.click(3)  # handled after the keys, so once it shows, so would any move
        self.expect_list(view, [a, b, c, d], [3])

        # A one-entry list has nothing to move.
        view.click(1)
        view.click(3, modifiers="shift")
        program.key("ctrl+r")
        self.expect_list(view, [a], [0])
        self.expect_edit_menu(program, remove=True, move=False, remove_invalid=True)

    def test_remove_invalid_filenames_keeps_existing_files(self):
        keep = self.music_files("Keep 1.mp3", "Keep 2.wav", "Keep 3.mid")
        folder = keep[0].parent
        (folder / "Album").mkdir()
        lines = [keep[0], folder / "Gone.mp3", "C:\\Music\\Old Song.wav", folder / "Album",
                 keep[1], keep[2]]
        program, view = self.open_playlist(lines)

        # Move an existing entry up past missing ones first: its path must travel with it.
        view.click(4)
        program.key("ctrl+u", "ctrl+u")
        moved = ["Keep 1.mp3", "Gone.mp3", "Keep 2.wav", "Old Song.wav", "Album", "Keep 3.mid"]
        self.expect_list(view, moved, [2])
        view.click(0, modifiers="ctrl")
        view.click(1, modifiers="ctrl")
        self.expect_list(view, moved, [0, 1, 2])

        program.key("ctrl+i")
        self.expect_list(view, ["Keep 1.mp3", "Keep 2.wav", "Keep 3.mid"], [0, 1])
        self.expect_edit_menu(program, remove=True, move=False, remove_invalid=True)

        # Files deleted while listed are invalid the next time.
        for path in keep:
            path.unlink()
        program.menus.choose_with_mouse(EDIT, REMOVE_INVALID)
        self.expect_list(view, [], [])
        self.expect_edit_menu(program, remove=False, move=False, remove_invalid=False)
