#!/usr/bin/python3
"""Playlists as the GNOME playlist library (totem-pl-parser) writes and reads them.

    write_playlists.py OUT_DIR ENTRY...
        Writes ENTRY... (absolute paths, or URIs kept as they are) in every
        format the library writes that a desktop player reads: OUT_DIR/m3u.m3u,
        m3u_dos.m3u, pls.pls and xspf.xspf. Each entry's title is its last
        path segment, as players give it. Prints nothing on success.

    write_playlists.py --parse PLAYLIST
        Parses PLAYLIST with the library and prints each entry it hands over,
        one a line, exactly as handed over (a URI, or for some lines a path).

Run it with Debian's /usr/bin/python3: it needs python3-gi and
gir1.2-totemplparser-1.0. Exit status: 0 done, 1 the library failed,
2 wrong arguments, 77 the library (or GObject introspection) is missing.
"""

import os
import re
import sys

MISSING = 77

# The library's writers, with the file name each playlist gets. The library
# also writes iRiver PLA files, a binary format of portable players that no
# desktop player reads; it is left out.
FORMATS = (("M3U", "m3u.m3u"), ("M3U_DOS", "m3u_dos.m3u"), ("PLS", "pls.pls"), ("XSPF", "xspf.xspf"))

URI_SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]+:")


def fail(status, message):
    print(f"write_playlists.py: {message}", file=sys.stderr)
    sys.exit(status)


def load_library():
    try:
        import gi
    except ImportError as error:
        fail(MISSING, f"python3-gi is not installed ({error})")
    try:
        gi.require_version("TotemPlParser", "1.0")
        from gi.repository import Gio, TotemPlParser
    except (ImportError, ValueError) as error:
        fail(MISSING, f"gir1.2-totemplparser-1.0 is not installed ({error})")
    return Gio, TotemPlParser


def uri_of(entry, Gio):
    if URI_SCHEME.match(entry):
        return entry
    if not os.path.isabs(entry):
        fail(2, f"not an absolute path or a URI: {entry!r}")
    return Gio.File.new_for_path(entry).get_uri()


def title_of(entry):
    return entry.rstrip("/").rsplit("/", 1)[-1]


def write(out_dir, entries):
    Gio, TotemPlParser = load_library()
    if not os.path.isdir(out_dir):
        fail(2, f"no such folder: {out_dir}")
    playlist = TotemPlParser.Playlist()
    for entry in entries:
        row = playlist.append()
        playlist.set_value(row, TotemPlParser.PARSER_FIELD_URI, uri_of(entry, Gio))
        playlist.set_value(row, TotemPlParser.PARSER_FIELD_TITLE, title_of(entry))
    parser = TotemPlParser.Parser()
    for type_name, file_name in FORMATS:
        destination = Gio.File.new_for_path(os.path.join(out_dir, file_name))
        try:
            saved = parser.save(playlist, destination, "Test List",
                                getattr(TotemPlParser.ParserType, type_name))
        except Exception as error:  # GLib.Error, or a type this library lacks
            fail(1, f"saving {file_name} failed: {error}")
        if not saved:
            fail(1, f"saving {file_name} failed")


def parse(playlist_path):
    Gio, TotemPlParser = load_library()
    if not os.path.isfile(playlist_path):
        fail(2, f"no such file: {playlist_path}")
    parser = TotemPlParser.Parser()
    # The entries are audio files, never playlists to open in turn.
    parser.set_property("recurse", False)
    entries = []
    parser.connect("entry-parsed", lambda _parser, uri, _metadata: entries.append(uri))
    result = parser.parse(Gio.File.new_for_path(playlist_path).get_uri(), False)
    if result != TotemPlParser.ParserResult.SUCCESS:
        fail(1, f"parsing {playlist_path} gave {result.value_nick}")
    for entry in entries:
        print(entry)


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--parse":
        parse(arguments[1])
    elif len(arguments) >= 2 and not arguments[0].startswith("--"):
        write(arguments[0], arguments[1:])
    else:
        fail(2, "usage: write_playlists.py OUT_DIR ENTRY... | --parse PLAYLIST")


if __name__ == "__main__":
    main(sys.argv[1:])
