#pragma once
// AsxPlaylist: Windows Media ASX and WAX playlists.
//
// The entries are the href values of the <ref> elements, in document order;
// element and attribute names compare without case (<REF HREF=...> is as
// good as <ref href=...>). <entryref> (a link to another playlist) is not an
// entry. Values resolve as paths or URIs (PlaylistEntry): ASX files name
// Windows paths as often as URIs.
//
// Radio stations also serve a form that is no markup at all, an INI file:
// "[Reference]", then Ref1=, Ref2= ... A file that begins with a group header
// (IniPlaylist::BeginsWithGroup) is read so: the RefN values under
// "[Reference]" in the order of N, as IniPlaylist reads numbered keys.
//
// These files are often not well-formed XML (unquoted attributes, unclosed
// <ref> tags, tags closed in another case, a bare '&'). The file is first
// read as XML (XmlEvents, libexpat); when that fails
// anywhere, what it read is dropped and the whole file is scanned tolerantly
// instead (AsxScan), so a sloppy file still gives all its entries and never
// some of them twice.

#include "playlist/playlist_entry.h"

#include <QIODevice>
#include <QString>

namespace AsxPlaylist {

// Reads Device (open) from where it stands; Folder is the playlist's own
// folder. The entries are handed over once the file is read. A sequential
// device that turns out not to hold well-formed XML gives nothing, since it
// cannot be read a second time (nor looked at before, for the INI form).
void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry);

} // namespace AsxPlaylist
