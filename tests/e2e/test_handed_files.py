"""Files other programs hand the player: audio files opened with it from a file
manager, through the installed desktop entry, and playlists of other players
dropped on its window together with audio files and read by their formats.

"Open With" is played out as a file manager does it: GLib's own launcher runs
the Exec line of data/cantorix.desktop, as installed, with the chosen files,
and finds the command on PATH. The dropped playlists are real M3U, PLS and
XSPF files, with the comments, relative paths and file URIs such files hold.
What a user sees is read back: List1's entries, the recent playlists of the
File menu, and the full paths as Save writes them.
"""

import configparser
from pathlib import Path
from urllib.parse import unquote

from harness import E2ETestCase, label, xinput
from harness.files import make_files, make_tones, playlist_bytes, write_playlist

SOURCE_DIR = Path(__file__).resolve().parents[2]
DESKTOP_ENTRY = SOURCE_DIR / "data" / "cantorix.desktop"

FILE = "&File"
EXIT = "E&xit"
SAVE_TITLE = "Save Current Playlist..."


def names_of(paths):
    return [Path(path).name for path in paths]


def settings_named(profile, key):
    """{(settings file, section): value} of every setting called `key` in the
    program's settings files of this profile (Qt's INI form: a blank in a key
    is written "%20")."""
    found = {}
    for path in sorted((Path(profile) / "config" / "cantorix").glob("*.ini")):
        parser = configparser.ConfigParser(interpolation=None, strict=False)
        parser.optionxform = str
        parser.read(path, encoding="utf-8")
        for section in parser.sections():
            for name, value in parser.items(section):
                if unquote(name) == key:
                    found[(path.name, section)] = value
    return found


class Fixtures(E2ETestCase):

    def expect_entries(self, program, entries, after):
        self.assertEventually(program.list_view("List1").entries, list(entries),
                              f"List1's entries after {after}")


class OpenWithTests(Fixtures):

    def tracks(self):
        """A FLAC and an Ogg Vorbis file, the order a file manager hands them
        in; their folder and one name have a blank, one name a letter outside
        ASCII."""
        return make_tones(self.tmp / "My Music", "Morning Song.flac", "Café.ogg", seconds=0.5)

    def recent(self, program):
        """The File menu's items after "Exit": where the recent playlists show."""
        shown = program.menus.shown_items(FILE)
        exits = [i for i, (text, _) in enumerate(shown) if text == label(EXIT)]
        if len(exits) != 1:
            raise AssertionError(f"the File menu has no single {EXIT!r}: {shown}")
        return shown[exits[0] + 1:]

    def expect_no_playlist_recorded(self, program):
        """Audio files are not playlists: none joins the recent list, and no
        "Last List" for the next start is written to the settings."""
        self.assertEqual(self.recent(program), [], "the recent playlists in the File menu")
        self.assertEqual(settings_named(program.profile, "Last List"), {},
                         "the settings written")

    def test_opening_audio_files_from_the_desktop_entry_starts_the_player_with_them(self):
        tracks = self.tracks()
        program = self.launch_from_desktop_entry(DESKTOP_ENTRY, *tracks).wait_window()
        self.expect_entries(program, names_of(tracks), after="Open With")
        self.expect_no_playlist_recorded(program)

    def test_opening_audio_files_while_the_player_runs_appends_them_there(self):
        before = make_files(self.tmp / "Older", "Already There.wav")
        tracks = self.tracks()
        profile = self.new_profile()
        program = self.start_program(*before, profile=profile)
        self.expect_entries(program, names_of(before), after="a start with one audio file")

        later = self.launch_from_desktop_entry(DESKTOP_ENTRY, *tracks, profile=profile)
        self.assertEqual(later.wait_exit(timeout=10), 0, "the status of the later start")
        self.expect_entries(program, names_of(before + tracks), after="Open With")
        # One window of one player: the later start never showed its own.
        self.assertEqual(xinput.visible_windows(name="^Cantorix$"), [program.window_id])
        self.assertTrue(program.running)
        self.expect_no_playlist_recorded(program)


class DroppedPlaylistTests(Fixtures):

    def test_dropped_playlists_are_read_by_their_formats_in_the_order_dropped(self):
        before = make_files(self.tmp / "Older", "Already There.mp3")
        program = self.start_program(write_playlist(self.tmp / "start.ply", before))
        self.expect_entries(program, names_of(before), after="the start")

        music = self.tmp / "My Music"
        lists = self.tmp / "other players"
        first, second, last = make_files(self.tmp / "to drop", "First.flac", "Second.opus",
                                         "Last.m4a")
        relative, = make_files(lists / "sub dir", "Relative Song.mp3")
        absolute, pls_one, pls_two, cafe = make_files(
            music, "Absolute.ogg", "Pls One.wav", "Pls Two.aac", "Café Song.oga")
        stream = "http://radio.example/live/stream.mp3"  # not a file: kept as written

        # M3U as written on Linux: LF line ends, comment lines, a path relative
        # to the playlist's folder.
        m3u = lists / "mix.m3u"
        m3u.write_bytes("".join(f"{line}\n" for line in [
            "#EXTM3U",
            "#EXTINF:187,Someone - Relative Song",
            "sub dir/Relative Song.mp3",
            "#EXTINF:-1,Someone Else - Absolute",
            str(absolute),
        ]).encode("utf-8"))
        # PLS as written on Windows: CR LF, and the entries in the order of
        # their numbers, not of their lines.
        pls = lists / "radio.pls"
        pls.write_bytes("".join(f"{line}\r\n" for line in [
            "[playlist]",
            f"File2={pls_two}",
            "Title2=Two",
            "Length2=120",
            f"File1={pls_one}",
            "Title1=One",
            "Length1=-1",
            "NumberOfEntries=2",
            "Version=2",
        ]).encode("utf-8"))
        # XSPF: locations are URIs; a file URI is percent-encoded (%20 for a
        # blank, UTF-8 bytes for "é").
        cafe_uri = cafe.as_uri()
        self.assertIn("%20", cafe_uri)
        xspf = lists / "favourites.xspf"
        xspf.write_text(
            '<?xml version="1.0" encoding="UTF-8"?>\n'
            '<playlist version="1" xmlns="http://xspf.org/ns/0/">\n'
            "  <title>Favourites</title>\n"
            "  <trackList>\n"
            f"    <track><title>Café</title><location>{cafe_uri}</location></track>\n"
            f"    <track><location>{stream}</location><title>Live</title></track>\n"
            "  </trackList>\n"
            "</playlist>\n", encoding="utf-8")

        dropped = [first, m3u, second, pls, xspf, last]
        added = [first, relative, absolute, second, pls_one, pls_two, cafe, stream, last]
        self.assertEqual(self.drop_files(dropped, onto=program.list_view("List1").node), "copy")
        self.expect_entries(program, names_of(before) + [
            "First.flac", "Relative Song.mp3", "Absolute.ogg", "Second.opus", "Pls One.wav",
            "Pls Two.aac", "Café Song.oga", "stream.mp3", "Last.m4a"], after="the drop")

        # The full paths, as Save writes them: the relative one resolved, the
        # file URI decoded, the other URI as it was.
        program.key("ctrl+s")
        program.wait_file_dialog(SAVE_TITLE).enter(self.tmp / "dropped")
        saved = self.tmp / "dropped.ply"
        self.assertEventually(lambda: saved.read_bytes() if saved.exists() else None,
                              playlist_bytes(map(str, before + added)), f"the bytes of {saved}")
