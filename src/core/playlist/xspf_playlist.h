#pragma once
// XspfPlaylist: XML Shareable Playlist Format files.
//
// Each <track>'s first <location> directly inside it is an entry, in
// document order; everything else (titles, the playlist's own location,
// whatever an <extension> holds, tracks included) is passed over. Element names are matched without
// regard to their namespace, since writers get it wrong. A location is a URI: a file URI becomes
// its local path, a relative reference is percent-decoded and resolved against the playlist's
// folder, another scheme stays as written (PlaylistEntry). A location with a blank in it is no URI
// but a plain path, as some writers put it (its '%' stays as it is). The XML is read by
// XmlEvents (libexpat), which reads nothing outside the file and limits
// entity expansion; on malformed XML the entries read before the fault are
// kept and reading stops. Plain files are read by XmlFastScan instead, which
// is several times quicker and gives the same entries.

#include "playlist/playlist_entry.h"

#include <QIODevice>
#include <QString>

namespace XspfPlaylist {

enum class Reader
{
    Quickest, // XmlFastScan when the file is plain enough, else XmlEvents
    Expat     // XmlEvents only (for tests that compare the two)
};

// Reads Device (open) to its end or its first fault; Folder is the
// playlist's own folder. Whichever reader is asked for, the entries are the
// same, handed over as they are read; the quick way reads the whole file
// into memory first.
void ReadWith(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry,
              Reader Which);
// ReadWith the quickest reader.
void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry);

} // namespace XspfPlaylist
