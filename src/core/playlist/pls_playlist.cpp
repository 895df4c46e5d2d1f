#include "playlist/pls_playlist.h"

#include "playlist/ini_playlist.h"

namespace PlsPlaylist {

void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry)
{
    // FileN keys anywhere: some writers leave out "[playlist]" or misspell it.
    IniPlaylist::Read(Device, Folder, {QLatin1StringView("File"), {}}, EachEntry);
}

} // namespace PlsPlaylist
