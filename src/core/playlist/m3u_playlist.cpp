#include "playlist/m3u_playlist.h"

namespace M3uPlaylist {

void Read(QIODevice &Device, const QString &Folder, PlaylistText::Decoding TextDecoding,
          const PlaylistEntry::Sink &EachEntry)
{
    QString storage;
    PlaylistText::ReadLines(
        Device,
        [&](QStringView line) {
            const QStringView text = line.trimmed();
            if (text.isEmpty() || text.startsWith(u'#'))
                return;
            const QStringView entry = PlaylistEntry::Resolve(text, Folder, storage);
            if (!entry.isEmpty())
                EachEntry(entry);
        },
        TextDecoding);
}

QByteArray Encode(qsizetype Count, const std::function<QString(qsizetype)> &EntryAt)
{
    QByteArray bytes("#EXTM3U\n");
    for (qsizetype i = 0; i < Count; ++i) {
        bytes.append(EntryAt(i).toUtf8());
        bytes.append('\n');
    }
    return bytes;
}

} // namespace M3uPlaylist
