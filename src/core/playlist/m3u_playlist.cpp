#include "playlist/m3u_playlist.h"

#include <QUrl>

namespace M3uPlaylist {

void Read(QIODevice &Device, const QString &Folder, PlaylistText::Decoding TextDecoding,
          const PlaylistEntry::Sink &EachEntry)
{
    QString storage;
    PlaylistText::ReadLines(Device,
                            [&](QStringView line) {
                                const QStringView text = line.trimmed();
                                if (text.isEmpty() || text.startsWith(u'#'))
                                    return;
                                const QStringView entry =
                                    PlaylistEntry::Resolve(text, Folder, storage);
                                if (!entry.isEmpty())
                                    EachEntry(entry);
                            },
                            {TextDecoding, true});
}

namespace {

// A path that a reader would trim or take for a directive goes as a file URI,
// which keeps every character.
QByteArray LineFor(const QString &entry)
{
    const bool plain = !entry.startsWith(u'#') && entry.trimmed().size() == entry.size();
    // Only a path from the root or a drive has a file URI ("\\server" has none).
    if (plain || entry.startsWith(u'\\') || !PlaylistEntry::IsAbsolutePath(entry))
        return entry.toUtf8();
    return "file://" + QByteArray(entry.startsWith(u'/') ? "" : "/") +
           QUrl::toPercentEncoding(entry, "/:");
}

} // namespace

QByteArray Encode(qsizetype Count, const std::function<QString(qsizetype)> &EntryAt)
{
    QByteArray bytes("#EXTM3U\n");
    for (qsizetype i = 0; i < Count; ++i) {
        bytes.append(LineFor(EntryAt(i)));
        bytes.append('\n');
    }
    return bytes;
}

} // namespace M3uPlaylist
