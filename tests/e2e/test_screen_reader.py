"""What a screen reader hears: the program's windows read through the
accessibility bus as Orca reads them, by role, name, description and state.

A control is named by what it is for (the playlist "Playlist", the slider
"Volume", a button by its caption); a label is read by the text it shows,
with its purpose as its description; a menu item by its caption without the
access-key mark and the key hint, with the key that runs it as its key
binding; a menu option says whether it is on, whichever way it is; a
decorative picture has no name. No name is a control's name in the code.
"""

import re

from harness import E2ETestCase, label, wait_until
from harness.files import make_files, write_playlist

CODE_NAME = re.compile(r"^(List|Label|Slider|Command|Image|Picture|Toolbar|Text)\d+$")
FILE, OPTIONS, HELP = "&File", "&Options", "&Help"
LOOP = "&Loop Playlist"
OPTION_ITEMS = ("&Randomize Play", LOOP, "&Place Icon in Tray on Minimize",
                "&Auto-Load Last Saved Playlist", "Show &Horizontal Scrollbars", "Always On&top")


def described(description):
    return lambda node: node.description == description


class ScreenReaderTests(E2ETestCase):

    def assert_no_code_names(self, root, where):
        self.assertEqual([n.name for n in root.walk() if CODE_NAME.match(n.name)], [],
                         f"names from the code in {where}")

    def test_the_main_window_says_what_each_control_is_for(self):
        songs = make_files(self.tmp / "My Music", "One.mp3", "Two.mp3")
        program = self.start_program(str(write_playlist(self.tmp / "list.ply", songs)))
        window = program.window

        playlist = window.wait_find(name="Playlist", role="list")
        self.assertEventually(lambda: [entry.name for entry in playlist.children],
                              ["One.mp3", "Two.mp3"], "the entries of the list named Playlist")
        volume = window.wait_find(name="Volume", role="slider")
        level = window.wait_find(role="label", where=described("Volume level"))
        self.assertEventually(lambda: level.name, str(round(volume.value)),
                              "the volume level read as the text it shows")
        status = window.wait_find(role="label", where=described("Status"))
        self.assertEqual(status.name, "")
        toolbar = window.wait_find(role="tool bar")
        self.assertEqual(toolbar.name, "Player controls")
        self.assertEqual(
            [b.name for b in toolbar.children if b.role == "push button" and b.showing],
            ["Add File(s) to PlayList", "Remove File(s) from PlayList",
             "Play Current List / Stop Play Toggle", "Pause / Resume Toggle",
             "Mute / Un-Mute Toggle", "HotKey Information", "Exit"])
        self.assert_no_code_names(window, "the main window")

    def test_menu_items_are_read_by_caption_with_their_key_and_options_with_their_state(self):
        program = self.start_program()
        cases = [  # (menu, item, role, key binding)
            (FILE, "&New Playlist", "menu item", "Ctrl+N"),
            (FILE, "Pa&use", "menu item", "Alt+P"),
            (FILE, "Seek &Next", "menu item", "+"),
            (FILE, "E&xit", "menu item", "Alt+F4"),
            (OPTIONS, "Minimi&ze as Tray Icon", "menu item", "F2"),
            (OPTIONS, LOOP, "check box", "Alt+L"),
            (HELP, "&Mail Quillmont", "menu item", "Shift+M"),
            (HELP, "&About", "menu item", "Shift+A"),
        ]
        for menu, item, role, key in cases:
            with self.subTest(menu=menu, item=item):
                node = program.menus.item(menu, item)
                self.assertEqual((node.role, node.name, [binding for _, binding in node.actions()]),
                                 (role, label(item), [key]))

        bar = program.window.wait_find(role="menu bar")
        self.assertEqual([n.name for n in bar.walk() if "\t" in n.name or "&" in n.name], [],
                         "menu names with a key hint or an access-key mark")
        self.assertEqual({item: program.menus.item(OPTIONS, item).role for item in OPTION_ITEMS},
                         {item: "check box" for item in OPTION_ITEMS})

        # An option reads as one whether it is on or off.
        loop = program.menus.item(OPTIONS, LOOP)
        start = loop.checked
        for turn, expected in enumerate((not start, start), 1):
            program.menus.trigger(OPTIONS, LOOP)
            self.assertEventually(lambda: (loop.role, loop.checked), ("check box", expected),
                                  f"Loop Playlist after {turn} toggle(s)")
        self.assert_no_code_names(bar, "the menus")

    def test_the_about_box_and_the_disclaimer_say_what_they_show(self):
        program = self.start_program()
        program.key("shift+a")
        about = wait_until(lambda: next((d for d in program.dialogs()
                                         if d.name == "About Quillmont Cantorix"), None),
                           what="the About box")
        web = about.wait_find(role="link", where=described("Web site"))
        mail = about.wait_find(role="link", where=described("Email address"))
        self.assertRegex(web.name, r"^https?://")
        self.assertRegex(mail.name, r"^[^@\s]+@[^@\s]+$")
        self.assertEqual(
            [(n.role, n.name, n.description) for n in about.children],
            [("image", "", ""), ("image", "", ""),
             ("label", "Version:  3.7", "Version"),
             ("label", "Web:", ""), ("link", web.name, "Web site"),
             ("label", "Email:", ""), ("link", mail.name, "Email address"),
             ("image", "Send email", ""),
             ("push button", "Okay", ""), ("push button", "System Info", "")])
        self.assert_no_code_names(about, "the About box")
        about.wait_find(name="Okay", role="push button").do_action("Press")
        wait_until(lambda: about not in program.dialogs(), what="the About box to close")

        program.key("shift+d")
        disclaimer = wait_until(lambda: next((d for d in program.dialogs()
                                              if d.name == "Disclaimer:"), None),
                                what="the Disclaimer")
        self.assertEqual(disclaimer.wait_find(role="text").name, "Disclaimer")
        self.assertEqual([b.name for b in disclaimer.find_all(role="push button")], ["OK"])
        self.assert_no_code_names(disclaimer, "the Disclaimer")
