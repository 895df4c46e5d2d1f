#pragma once
// IniPlaylist: playlists in the INI form radio stations serve: PLS
// ("[playlist]", File1=, File2= ...) and the INI form of ASX ("[Reference]",
// Ref1=, Ref2= ...).
//
// The entries are the values of the keys made of a prefix and a number N
// ("File1", "ref12"), in the order of N (files written by hand or merged come
// with their numbers out of order or with gaps), entries of the same N in
// file order. Keys and group names compare without case; N is decimal digits
// alone, at most nine; blanks around keys and values are trimmed, and then
// one pair of double or single quotes around the whole value
// (File1="/music/a.mp3"). Lines without '=' (group headers, comments) are
// keys of no one. Values resolve as paths or URIs (PlaylistEntry); lines
// decode as every playlist line does.

#include "playlist/playlist_entry.h"

#include <QIODevice>
#include <QLatin1StringView>
#include <QString>

namespace IniPlaylist {

// Which keys a form's entries are.
struct Keys
{
    QLatin1StringView Prefix; // "File", "Ref"
    // Only keys under this group header count ("Reference"); empty: keys
    // anywhere, before any header too.
    QLatin1StringView Group;
};

// Reads Device (open) from where it stands to its end; Folder is the
// playlist's own folder. The entries are handed over once the whole file is
// read.
void Read(QIODevice &Device, const QString &Folder, const Keys &Which,
          const PlaylistEntry::Sink &EachEntry);

// True when Device, from where it stands, begins as an INI file does: after a
// UTF-8 byte-order mark, blank lines and comment lines (';' or '#'), the first
// line is a group header ('['). No XML file begins so. Reads no further than
// that line's first character, up to 64 KiB, and puts Device back where it
// stood; false for a device that cannot be put back (a pipe).
bool BeginsWithGroup(QIODevice &Device);

} // namespace IniPlaylist
