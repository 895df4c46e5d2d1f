"""The playlist's pop-up menu acts on the selection the user made.

Entries are selected with the left button; a right click (on an entry that
is not selected, or below the last entry), the Menu key or Shift+F10 opens
the pop-up menu and must leave the selection as it was, so the menu's Remove
takes the chosen entries. From the keyboard the menu opens at the current
entry, wherever the mouse pointer is. The selection is read through accessibility while the menu is open.
The pop-up menu itself is not in the accessible tree (Qt leaves a menu that
pops up out of it): it is found as a new window of the program and worked
with the keys a user would press.
"""

from harness import E2ETestCase, wait_until, xinput
from harness.files import make_files, write_playlist


class ListPopupMenuTests(E2ETestCase):

    def open_popup_menu(self, program, x, y):
        """Right-click at (x, y); the pop-up menu's window, once it is on screen."""
        return self.popup_menu_after(program, lambda: xinput.click(x, y, button=3))

    def popup_menu_after(self, program, action):
        """The window that comes on screen after `action`: the pop-up menu."""
        before = set(xinput.visible_windows(pid=program.pid))
        action()
        shown = wait_until(lambda: set(xinput.visible_windows(pid=program.pid)) - before,
                           what="the playlist's pop-up menu on screen")
        return shown.pop()

    def test_menu_key_and_shift_f10_open_the_menu_at_the_current_entry(self):
        names = ["a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"]
        songs = make_files(self.tmp / "My Music", *names)
        program = self.start_program(str(write_playlist(self.tmp / "list.ply", songs)))
        view = program.list_view("List1")
        self.assertEventually(view.state, (names, []), "List1 (entries, selected) at the start")

        cases = [  # (key, entries selected, the current one last; entries left)
            ("Menu", [1, 3], ["a.mp3", "c.mp3", "e.mp3"]),
            ("shift+F10", [2, 0], ["c.mp3"]),
        ]
        for key, chosen, left in cases:
            with self.subTest(key=key):
                view.click(chosen[0])
                for index in chosen[1:]:
                    view.click(index, modifiers="ctrl")
                entries = view.entries()
                self.assertEventually(lambda: view.state()[1], sorted(chosen),
                                      f"the selection before {key}")
                xinput.move(5, 5)  # far from the list: the menu must not come here
                entry_x, entry_y, entry_width, entry_height = view.items()[chosen[-1]].extents()

                menu = self.popup_menu_after(program, lambda: program.key(key))
                menu_x, menu_y, _, _ = xinput.window_geometry(menu)
                self.assertTrue(entry_x <= menu_x < entry_x + entry_width
                                and entry_y <= menu_y <= entry_y + 2 * entry_height,
                                f"the menu at {(menu_x, menu_y)}, the current entry at "
                                f"{(entry_x, entry_y, entry_width, entry_height)}")
                self.assertEqual(view.state(), (entries, sorted(chosen)),
                                 f"List1 (entries, selected) with the menu open after {key}")
                # From the bottom: Exit, then Remove (Move Up and Move Down
                # are off with two entries selected).
                xinput.key("Up", "Up", "Return")
                wait_until(lambda: menu not in xinput.visible_windows(pid=program.pid),
                           what="the pop-up menu to close")
                self.assertEventually(lambda: view.state()[0], left,
                                      f"List1's entries after Remove, opened with {key}")

    def test_right_click_keeps_the_selection_and_remove_takes_it(self):
        names = ["a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"]
        songs = make_files(self.tmp / "My Music", *names)
        program = self.start_program(str(write_playlist(self.tmp / "list.ply", songs)))
        view = program.list_view("List1")
        self.assertEventually(view.state, (names, []), "List1 (entries, selected) at the start")

        def on_entry(index):
            return view.items()[index].center()

        def below_last_entry():
            x, y, _, height = view.items()[-1].extents()
            _, list_top, _, list_height = view.node.extents()
            point = (x + 20, y + height + height // 2)
            self.assertLess(point[1], list_top + list_height - 4, "room below the last entry")
            return point

        cases = [  # (right click where, entries selected, entries left, selected after Remove)
            ("on an entry that is not selected", lambda: on_entry(0), [1, 3],
             ["a.mp3", "c.mp3", "e.mp3"], [1]),
            ("below the last entry", below_last_entry, [0, 2], ["c.mp3"], [0]),
        ]
        for where, point, chosen, left, selected_after in cases:
            view.click(chosen[0])
            for index in chosen[1:]:
                view.click(index, modifiers="ctrl")
            entries = view.entries()
            self.assertEventually(view.state, (entries, chosen), f"the selection before {where}")

            menu = self.open_popup_menu(program, *point())
            self.assertEqual(view.state(), (entries, chosen),
                             f"List1 (entries, selected) with the menu open after a click {where}")
            # From the bottom: Exit, then Remove (Move Up and Move Down are
            # off with two entries selected, and the keys pass over them).
            xinput.key("Up", "Up", "Return")
            wait_until(lambda: menu not in xinput.visible_windows(pid=program.pid),
                       what="the pop-up menu to close")
            self.assertEventually(view.state, (left, selected_after),
                                  f"List1 (entries, selected) after Remove, clicked {where}")
