"""The Help menu as a user meets it: the About box and the disclaimer window
opened and closed from the keyboard and the mouse, the addresses of the About
box handed to the desktop, and F1 with and without the help pages beside the
program. A stand-in xdg-open first on PATH records what the player asks the
desktop to open."""

import os
import shutil
import stat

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

    def test_about_box_opens_with_shift_a_sends_its_addresses_and_closes_with_okay(self):
        program = self.start_program(env=self.env)
        program.key("shift+a")
        about = self.wait_window(program, ABOUT)
        self.assertEqual(about.node.wait_find(name="Label1", role="label").shown_text,
                         "Version:  3.7")
        mail = about.node.wait_find(name="Label10", role="label")
        web = about.node.wait_find(name="Label8", role="label")
        address, site = mail.shown_text, web.shown_text
        self.assertIn("@", address)

        program.click(mail)
        self.assertEventually(self.opened,
                              [f"mailto:{address}?subject=Mail from Cantorix"],
                              "what Label10 opened")
        # Escape is no key of the About box: the click after it still finds
        # the box open.
        about.key("Escape")
        program.click(web)
        self.assertEventually(lambda: self.opened()[1:], [site], "what Label8 opened")
        self.assertTrue(about.is_open, "the About box closed on Escape")

        about.click("Command1")
        about.wait_closed()
        self.assertEqual(program.dialogs(), [])
        self.assertTrue(program.running)

    def test_disclaimer_opens_with_shift_d_and_closes_on_escape_and_enter(self):
        program = self.start_program(env=self.env)
        for closing_key in ("Escape", "Return"):
            with self.subTest(f"closing with {closing_key}"):
                program.key("shift+d")
                window = self.wait_window(program, DISCLAIMER)
                text = window.node.wait_find(name="Text1").text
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
