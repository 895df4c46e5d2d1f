#pragma once
// M3uPlaylist: the M3U and M3U8 playlists most players write.
//
// Reading: lines as the line reader cuts them; blanks around a line are
// trimmed, empty lines and lines that begin with '#' (#EXTM3U, #EXTINF and
// other directives) are skipped, and every other line is an entry resolved
// as a path or URI (PlaylistEntry). .m3u lines decode as every playlist
// line does (UTF-8 when valid, else Windows-1252); .m3u8 is always UTF-8.
//
// Writing: "#EXTM3U", then one entry per line as held, each line ended by a
// line feed, in UTF-8. An absolute path that would not read back as itself
// (blanks at either end, a '#' first) is written as its file URI instead.

#include "playlist/playlist_entry.h"
#include "playlist/playlist_text.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace M3uPlaylist {

// Reads Device (open) to its end; Folder is the playlist's own folder.
void Read(QIODevice &Device, const QString &Folder, PlaylistText::Decoding TextDecoding,
          const PlaylistEntry::Sink &EachEntry);

// The file's bytes for Count entries that EntryAt gives one at a time.
QByteArray Encode(qsizetype Count, const std::function<QString(qsizetype)> &EntryAt);

} // namespace M3uPlaylist
