#pragma once
// PlaylistFormats: the one place that picks a playlist file's reader and
// writer by the file's extension, compared without case.
//
//   .m3u          M3uPlaylist, lines decoded as UTF-8 or Windows-1252
//   .m3u8         M3uPlaylist, lines always UTF-8
//   .pls          PlsPlaylist
//   .xspf         XspfPlaylist
//   .asx, .wax    AsxPlaylist
//   anything else the line reader alone (PlaylistText): the player's own
//                 .ply files, and whatever else a user opens
//
// Writing: a name ending in .m3u8 or .m3u is written as M3U, every other
// name in the player's own format (PlaylistText::JoinLines).

#include "playlist/playlist_entry.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace PlaylistFormats {

// Reads the playlist file at FilePath with its reader, handing its entries
// to EachEntry in playlist order. Relative entries resolve against the
// file's own folder. False when the file cannot be opened for reading; a
// damaged file gives what its reader could make of it, true.
bool Read(const QString &FilePath, const PlaylistEntry::Sink &EachEntry);

// The same for the bytes of Device (open for reading), read as the file
// FilePath would be: its extension picks the reader, its folder resolves
// relative entries.
void Read(QIODevice &Device, const QString &FilePath, const PlaylistEntry::Sink &EachEntry);

// True when Path ends with the extension of a playlist: .ply or one of the
// readers above.
bool IsPlaylistPath(QStringView Path);

// The MIME types file managers give the other players' playlists read here.
QStringList MimeTypes();

// The bytes of a playlist file named FilePath that holds Count entries,
// which EntryAt gives one at a time.
QByteArray Encode(const QString &FilePath, qsizetype Count,
                  const std::function<QString(qsizetype)> &EntryAt);

} // namespace PlaylistFormats
