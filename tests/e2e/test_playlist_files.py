"""Playlists that last beyond one window: files, recent lists, drops, restarts.

The program reads playlists through its Open dialog (a path typed into the
dialog's name field), from the recent-playlists entries of the File menu,
from files and folders dropped on its window by a real drag source, and from
a second start of the program that hands its command line over; it writes
them through Save and when the user answers Yes at exit. What a user sees is
read back: List1's entries, the File menu's recent entries, the check marks
of the Options menu, the questions asked, and the bytes of the saved files
(the full paths, which the window shows only as file names).
"""

from harness import E2ETestCase, label, wait_until, xinput
from harness.files import make_files, playlist_bytes, write_playlist

FILE = "&File"
EDIT = "&Edit"
OPTIONS = "&Options"
SAVE = "&Save Playlist"
EXIT = "E&xit"
REMOVE = "&Remove"
LOOP = "&Loop Playlist"
RANDOMIZE = "&Randomize Play"
AUTO_LOAD = "&Auto-Load Last Saved Playlist"
MIN_TRAY = "&Place Icon in Tray on Minimize"
ON_TOP = "Always On&top"
HORIZONTAL = "Show &Horizontal Scrollbars"
OPTION_ITEMS = (LOOP, RANDOMIZE, AUTO_LOAD, MIN_TRAY, ON_TOP, HORIZONTAL)

LOAD_TITLE = "Load Playlist File..."
SAVE_TITLE = "Save Current Playlist..."
SAVE_BEFORE_CONTINUING = ("Do you wish to save your current playlist configuration "
                          "before continuing?")
SAVE_BEFORE_EXITING = "Do you wish to save your current playlist configuration before exiting?"


def names_of(paths):
    return [path.name for path in paths]


class PlaylistFileTests(E2ETestCase):

    # --- fixtures and checks ----------------------------------------------
    def music(self, *names):
        """Real (empty) files in a folder whose name has a blank."""
        return make_files(self.tmp / "My Music", *names)

    def expect_entries(self, program, entries, after=None):
        what = "List1's entries" + (f" after {after}" if after else "")
        self.assertEventually(program.list_view("List1").entries, list(entries), what)

    def expect_file(self, path, lines):
        """The file holds exactly these lines, each ended by CR LF."""
        def read():
            return path.read_bytes() if path.exists() else None
        self.assertEventually(read, playlist_bytes(lines), f"the bytes of {path}")

    def open_with_dialog(self, program, path):
        program.key("ctrl+o")
        program.wait_file_dialog(LOAD_TITLE).enter(path)

    def recent(self, program):
        """What the File menu shows after "Exit": the recent playlists, under a
        separator, as [(caption, access key)]."""
        shown = program.menus.shown_items(FILE)
        exits = [i for i, (text, _) in enumerate(shown) if text == label(EXIT)]
        if len(exits) != 1:
            raise AssertionError(f"the File menu has no single {EXIT!r}: {shown}")
        return shown[exits[0] + 1:]

    def expect_recent(self, program, paths):
        """Entries "&1. <path>" ... for these paths, newest first, under a
        separator; nothing at all without any."""
        expected = [(f"{n}. {path}", str(n)) for n, path in enumerate(paths, 1)]
        if expected:
            expected.insert(0, ("-", None))
        self.assertEventually(lambda: self.recent(program), expected, "the recent playlists")

    def options(self, program):
        return {label(item): program.menus.checked(OPTIONS, item) for item in OPTION_ITEMS}

    def expect_options(self, program, switched=()):
        """The Options menu's check marks: the first start's, but for the items
        named in `switched`."""
        expected = {label(LOOP): False, label(RANDOMIZE): False, label(AUTO_LOAD): True,
                    label(MIN_TRAY): True, label(ON_TOP): False, label(HORIZONTAL): False}
        for item in switched:
            expected[label(item)] = not expected[label(item)]
        self.assertEventually(lambda: self.options(program), expected, "Options check marks")

    def answer(self, program, text, buttons, button):
        box = program.wait_message_box()
        self.assertEqual((box.title, box.text, box.buttons), ("Cantorix", text, buttons))
        box.click(button)
        box.wait_closed()

    # --- tests --------------------------------------------------------------
    def test_open_appends_after_the_current_entries_and_save_writes_every_full_path(self):
        intro, cafe, live = self.music("01 Intro.mp3", "Café Müller.wav", "Song [Live].mid")
        lists = self.tmp / "play lists"
        first = write_playlist(lists / "first.ply", [intro, cafe])
        windows_path = "C:\\Old Music\\Gone.mp3"  # kept as written, shown by its file name
        second = write_playlist(lists / "second list.ply", [live, windows_path])
        program = self.start_program(first)
        self.expect_entries(program, ["01 Intro.mp3", "Café Müller.wav"])

        # After an edit, Open asks first; No goes on to the dialog.
        view = program.list_view("List1")
        view.click(0)
        program.menus.choose_with_mouse(EDIT, REMOVE)
        self.expect_entries(program, ["Café Müller.wav"], after="Remove")
        program.key("ctrl+o")
        self.answer(program, SAVE_BEFORE_CONTINUING, ["Yes", "No"], "No")
        program.wait_file_dialog(LOAD_TITLE).enter(second)
        self.expect_entries(program, ["Café Müller.wav", "Song [Live].mid", "Gone.mp3"],
                            after="opening a second playlist")

        # Save adds the extension to a name typed without one.
        program.menus.choose_with_mouse(FILE, SAVE)
        program.wait_file_dialog(SAVE_TITLE).enter(lists / "saved")
        self.expect_file(lists / "saved.ply", [cafe, live, windows_path])

        # Saving again over that file replaces it without a question.
        view.click(2)
        program.key("ctrl+r")
        self.expect_entries(program, ["Café Müller.wav", "Song [Live].mid"], after="Remove")
        program.key("ctrl+s")
        program.wait_file_dialog(SAVE_TITLE).enter(lists / "saved.ply")
        self.expect_file(lists / "saved.ply", [cafe, live])
        self.assertEqual(program.dialogs(), [])

    def test_recent_playlists_keep_the_last_four_read_newest_first(self):
        tracks = self.music(*(f"Track {n}.mp3" for n in range(1, 6)))
        lists = [write_playlist(self.tmp / "lists" / f"list {n}.ply", [track])
                 for n, track in enumerate(tracks, 1)]
        profile = self.new_profile()
        program = self.start_program(profile=profile)
        self.expect_recent(program, [])

        for count, playlist in enumerate(lists, 1):
            self.open_with_dialog(program, playlist)
            self.expect_entries(program, names_of(tracks[:count]), after=f"opening {playlist.name}")
            self.expect_recent(program, lists[count - 1::-1][:4])

        # The third entry reads its playlist again, after the others, and moves to the top.
        program.menus.choose_with_mouse(FILE, f"&3. {lists[2]}")
        self.expect_entries(program, names_of(tracks) + [tracks[2].name],
                            after="choosing the third recent playlist")
        self.expect_recent(program, [lists[2], lists[4], lists[3], lists[1]])

        # The list outlives the program; the playlist read last is loaded again.
        program.menus.choose_with_mouse(FILE, EXIT)
        self.assertEqual(program.wait_exit(), 0)
        again = self.start_program(profile=profile)
        self.expect_recent(again, [lists[2], lists[4], lists[3], lists[1]])
        self.expect_entries(again, [tracks[2].name], after="a restart")

    def test_dropped_files_and_folders_are_appended_in_the_order_dropped(self):
        before = self.music("Already There.mp3")
        program = self.start_program(write_playlist(self.tmp / "start.ply", before))
        drop = self.tmp / "to drop"
        song, notes, voice, take, theme = make_files(
            drop, "Song.MP3", "notes.txt", "Voice.wma", "Take.aifc", "Theme.midi")
        album = drop / "Album"
        # Made out of order: a folder comes in sorted by name.
        matching = make_files(album, "04 Fourth.mid", "01 First.wav", "05 Fifth.au",
                              "02 Second.MP3", "03 Third.aiff")
        make_files(album, "06 Sixth.wma", "07 Seventh.rmi", "cover.jpg", ".hidden.mp3")
        make_files(album / "08 Bonus.mp3", "inner.mp3")  # a subfolder is not entered
        dropped = [song, notes, album, voice, drop / "gone.mp3", take, theme]

        view = program.list_view("List1")
        self.assertEqual(self.drop_files(dropped, onto=view.node), "copy")
        added = [song] + sorted(matching) + [voice, take, theme]
        self.expect_entries(program, names_of(before + added), after="the drop")

        # The full paths, as Save writes them.
        program.key("ctrl+s")
        program.wait_file_dialog(SAVE_TITLE).enter(self.tmp / "dropped")
        self.expect_file(self.tmp / "dropped.ply", before + added)

    def test_a_second_start_hands_its_playlist_to_the_running_player(self):
        first_track, second_track = self.music("First.mp3", "Second.wav")
        lists = self.tmp / "lists"
        first = write_playlist(lists / "first.ply", [first_track])
        second = write_playlist(lists / "second list.ply", [second_track])
        program = self.start_program(first)
        self.expect_entries(program, ["First.mp3"])
        # Without the tray option, minimising leaves the window minimised.
        program.menus.choose_with_mouse(OPTIONS, MIN_TRAY)
        self.assertEventually(lambda: program.menus.checked(OPTIONS, MIN_TRAY), False,
                              "the tray option")

        entries, recent = ["First.mp3"], [first]
        cases = [  # (how the second start names the playlist, its folder, whether it exists)
            ("the full path", [second], None, True),
            ("a path relative to its folder, in double quotes", ['"second list.ply"'], lists,
             True),
            ("a file that does not exist", [lists / "missing.ply"], None, False),
        ]
        for how, args, cwd, exists in cases:
            xinput.minimize(program.window_id)
            wait_until(lambda: not program.visible, what="the window to be minimised")

            later = self.launch_program(*args, cwd=cwd)
            self.assertEqual(later.wait_exit(), 0, f"the second start, given {how}")
            if exists:
                entries.append("Second.wav")
                recent = [second] + [path for path in recent if path != second]
            self.expect_entries(program, entries, after=f"a second start given {how}")
            self.assertEventually(lambda: (program.visible, program.active), (True, True),
                                  f"the window (visible, active) after a second start given {how}")
            self.expect_recent(program, recent)

    def test_exit_asks_to_save_edits_and_the_next_start_brings_back_options_and_list(self):
        a, b, c, d = self.music("a.mp3", "b.mp3", "c.mp3", "d.wav")
        week = write_playlist(self.tmp / "week.ply", [a, b, c])
        profile = self.new_profile()
        program = self.start_program(week, profile=profile)
        self.expect_entries(program, ["a.mp3", "b.mp3", "c.mp3"])
        self.expect_options(program)
        program.menus.choose_with_mouse(OPTIONS, LOOP)
        program.menus.choose_with_mouse(OPTIONS, RANDOMIZE)
        self.expect_options(program, switched=(LOOP, RANDOMIZE))

        view = program.list_view("List1")
        view.click(1)
        program.key("ctrl+r")
        self.expect_entries(program, ["a.mp3", "c.mp3"], after="Remove")

        # Cancel keeps the window, its list, and its taking of dropped files.
        program.menus.choose_with_mouse(FILE, EXIT)
        self.answer(program, SAVE_BEFORE_EXITING, ["Yes", "No", "Cancel"], "Cancel")
        self.assertTrue(program.running)
        self.expect_entries(program, ["a.mp3", "c.mp3"], after="Cancel")
        self.assertEqual(self.drop_files([d], onto=view.node), "copy")
        self.expect_entries(program, ["a.mp3", "c.mp3", "d.wav"], after="a drop")

        # The window's close (Alt+F4 through the window manager) asks the same; No ends it.
        program.key("alt+F4")
        self.answer(program, SAVE_BEFORE_EXITING, ["Yes", "No", "Cancel"], "No")
        self.assertEqual(program.wait_exit(), 0)

        # The options come back, and the playlist read last, as it is on disk.
        again = self.start_program(profile=profile)
        self.expect_options(again, switched=(LOOP, RANDOMIZE))
        self.expect_entries(again, ["a.mp3", "b.mp3", "c.mp3"], after="a restart")

        # Yes saves first; the saved playlist is the one the next start loads.
        again.list_view("List1").click(0)
        again.key("ctrl+r")
        again.menus.choose_with_mouse(FILE, EXIT)
        self.answer(again, SAVE_BEFORE_EXITING, ["Yes", "No", "Cancel"], "Yes")
        again.wait_file_dialog(SAVE_TITLE).enter(self.tmp / "kept")
        self.assertEqual(again.wait_exit(), 0)
        self.expect_file(self.tmp / "kept.ply", [b, c])
        third = self.start_program(profile=profile)
        self.expect_entries(third, ["b.mp3", "c.mp3"], after="saving at exit and a restart")
