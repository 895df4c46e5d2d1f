#pragma once
// PlsPlaylist: the PLS playlists of internet radio and many players.
//
// An INI-like text: "[playlist]", then FileN=, TitleN=, LengthN= lines,
// NumberOfEntries= and Version=. Only the FileN values count, under any
// group header or none, read as IniPlaylist reads numbered keys: in the
// order of N, keys without case, values trimmed and taken out of their
// quotes (File1="file:///music/a.mp3"). NumberOfEntries is not trusted:
// every FileN present counts, whatever it says.

#include "playlist/playlist_entry.h"

#include <QIODevice>
#include <QString>

namespace PlsPlaylist {

// Reads Device (open) to its end; Folder is the playlist's own folder. The
// entries are handed over once the whole file is read.
void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry);

} // namespace PlsPlaylist
