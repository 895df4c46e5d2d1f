#pragma once
// PlsPlaylist: the PLS playlists of internet radio and many players.
//
// An INI-like text: "[playlist]", then FileN=, TitleN=, LengthN= lines,
// NumberOfEntries= and Version=. Only the FileN values count: they are the
// entries, in the order of N (files written by hand or merged come with
// their numbers out of order or with gaps), entries of the same N in file
// order. Keys compare without case; N is decimal digits alone; blanks around
// keys and values are trimmed. NumberOfEntries is not trusted: every FileN
// present counts, whatever it says. Values resolve as paths or URIs
// (PlaylistEntry); lines decode as every playlist line does.

#include "playlist/playlist_entry.h"

#include <QIODevice>
#include <QString>

namespace PlsPlaylist {

// Reads Device (open) to its end; Folder is the playlist's own folder. The
// entries are handed over once the whole file is read.
void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry);

} // namespace PlsPlaylist
