"""Qt's own texts in the user's language: under a German locale the file
dialog's labels and buttons are Qt's German ones, while the program's own
texts (the dialog's title among them) stay as the program writes them."""

from harness import E2ETestCase, wait_until
from harness.widgets import MessageBox

LOAD_TITLE = "Load Playlist File..."
GERMAN = {"LANG": "de_DE.UTF-8", "LC_ALL": None, "LC_MESSAGES": None, "LANGUAGE": None}


class LanguageTests(E2ETestCase):

    def test_the_file_dialog_speaks_the_users_language(self):
        program = self.start_program(env=GERMAN)
        program.key("ctrl+o")
        dialog = program.wait_file_dialog(LOAD_TITLE)

        def buttons():
            return sorted(n.label for n in dialog.node.find_all(role="push button"))

        buttons_shown = wait_until(lambda: "Abbrechen" in buttons() and buttons(),
                                   what="the German Cancel button")
        self.assertNotIn("Cancel", buttons_shown)
        self.assertTrue(dialog.node.wait_find(name="Dateiname:", role="text"))
        self.assertEqual(dialog.node.find_all(name="File name:", role="text"), [])
        box = MessageBox(program, dialog.node)
        box.key("Escape")
        box.wait_closed()
