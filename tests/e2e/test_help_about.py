"""The Help menu as a user meets it: the About box and the disclaimer window
opened and closed from the keyboard and the mouse, the addresses of the About
box handed to the desktop, and F1 with and without the help pages beside the
program. A stand-in xdg-open first on PATH records what the player asks the
desktop to open."""

import os
import shutil
import stat
from pathlib import Path

from harness import E2ETestCase, wait_until
from harness.widgets import MessageBox

ABOUT = "About Quillmont Cantorix"
DISCLAIMER = "Disclaimer:"


class HelpAboutTests(E2ETestCase):

    def setUp(self):
        super().setUp()
        self.opened_log = self.tmp / "opened.log"
        tools = self.tmp / "bin"
        tools.mkdir()
        fake = tools / "xdg-open"
        fake.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{self.opened_log}'\n")
        fake.chmod(fake.stat().st_mode | stat.S_IXUSR)
        self.env = {"PATH": f"{tools}{os.pathsep}{os.environ.get('PATH', '')}"}

    def opened(self):
        """What the player handed to xdg-open so far, one target a line."""
        try:
            return self.opened_log.read_text().splitlines()
        except FileNotFoundError:
            return []

    def wait_window(self, program, title):
        node = wait_until(
            lambda: next((d for d in program.dialogs() if d.name == title), None),
            what=f"the window {title!r}")
        return MessageBox(program, node)

    def about_box(self, program):
        """The About box opened with Shift+A, and its two address links."""
        program.key("shift+a")
        about = self.wait_window(program, ABOUT)
        web = about.node.wait_find(role="link", where=lambda n: n.description == "Web site")
        mail = about.node.wait_find(role="link", where=lambda n: n.description == "Email address")
        return about, web, mail

    def test_about_box_opens_with_shift_a_sends_its_addresses_and_closes_with_okay(self):
        program = self.start_program(env=self.env)
        about, web, mail = self.about_box(program)
        version = about.node.wait_find(role="label", where=lambda n: n.description == "Version")
        self.assertEqual(version.shown_text, "Version:  3.7")
        address, site = mail.name, web.name
        self.assertIn("@", address)

        program.click(mail)
        self.assertEventually(self.opened,
                              [f"mailto:{address}?subject=Mail from Cantorix"],
                              "what the mail address opened")
        program.click(web)
        self.assertEventually(lambda: self.opened()[1:], [site], "what the web address opened")
        self.assertTrue(about.is_open, "the About box closed on a click on an address")

        about.click("Okay")
        about.wait_closed()
        self.assertEqual(program.dialogs(), [])
        self.assertTrue(program.running)

    def test_about_box_links_open_from_the_keyboard_and_escape_closes_it(self):
        program = self.start_program(env=self.env)
        about, web, mail = self.about_box(program)
        okay = about.node.wait_find(name="Okay", role="push button")
        self.assertEventually(lambda: okay.focused, True, "Okay has the keyboard at the start")

        # From Okay, Tab goes to System Info, then to the web link, then to the
        # mail link; each opens with a key of its own.
        cases = [  # (link, Tabs to reach it, key that opens it, what it opens)
            (web, 2, "Return", web.name),
            (mail, 1, "KP_Enter", f"mailto:{mail.name}?subject=Mail from Cantorix"),
            (web, 3, "space", web.name),
        ]
        for link, tabs, key, target in cases:
            with self.subTest(link=link.description, key=key):
                before = len(self.opened())
                about.key(*["Tab"] * tabs)
                self.assertEventually(lambda: link.focused, True,
                                      f"the {link.description} link has the keyboard")
                about.key(key)
                self.assertEventually(lambda: self.opened()[before:], [target],
                                      f"what {key} on the {link.description} link opened")
                self.assertTrue(about.is_open, f"the About box closed on {key}")

        about.key("Escape")
        about.wait_closed()
        self.assertEqual(program.dialogs(), [])
        self.assertTrue(program.running)

    def test_disclaimer_opens_with_shift_d_and_closes_on_escape_and_enter(self):
        program = self.start_program(env=self.env)
        for closing_key in ("Escape", "Return"):
            with self.subTest(f"closing with {closing_key}"):
                program.key("shift+d")
                window = self.wait_window(program, DISCLAIMER)
                text = window.node.wait_find(name="Disclaimer", role="text").text
                self.assertTrue(text.startswith("DISCLAIMER:\n" + "*" * 44), text[:80])
                self.assertIn("&quot;AS-IS&quot;", text)
                window.key(closing_key)
                window.wait_closed()
                self.assertEqual(program.dialogs(), [])

    def test_f1_opens_the_help_pages_beside_the_program(self):
        with self.scenario("the Help folder is missing"):
            bare = self.tmp / "bare"
            bare.mkdir()
            copy = bare / "cantorix"
            shutil.copy2(self.binary, copy)
            # The modules the program loads from its folder come along (the
            # master volume's is opened at start); only Help is left behind.
            for module in Path(self.binary).parent.glob("cantorix-*.so"):
                shutil.copy2(module, bare / module.name)
            self.binary = str(copy)  # this start only: the copy finds no Help beside it
            try:
                program = self.start_program(env=self.env)
            finally:
                del self.binary
            program.key("F1")
            box = program.wait_message_box()
            self.assertIn("The Cantorix Help compoents seems to have been deleted", box.text)
            box.key("Return")
            box.wait_closed()
            self.assertEqual(self.opened(), [])

        with self.scenario("the Help folder is there"):
            index = os.path.join(os.path.dirname(self.binary), "Help", "index.html")
            self.assertTrue(os.path.isfile(index), f"{index} is not built")
            program = self.start_program(env=self.env)
            program.key("F1")
            self.assertEventually(self.opened, [index], "what F1 opened")
            self.assertEqual(program.dialogs(), [])
