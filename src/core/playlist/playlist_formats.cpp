#include "playlist/playlist_formats.h"

#include "playlist/asx_playlist.h"
#include "playlist/m3u_playlist.h"
#include "playlist/playlist_text.h"
#include "playlist/pls_playlist.h"
#include "playlist/xspf_playlist.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace PlaylistFormats {

namespace {

using ReadFn = void (*)(QIODevice &, const QString &folder, const PlaylistEntry::Sink &);

struct Reader
{
    const char *extension;
    ReadFn read;
    const char *mimeType; // as shared-mime-info names files of the extension
};

void ReadM3u(QIODevice &device, const QString &folder, const PlaylistEntry::Sink &each)
{
    M3uPlaylist::Read(device, folder, PlaylistText::Decoding::Auto, each);
}

void ReadM3u8(QIODevice &device, const QString &folder, const PlaylistEntry::Sink &each)
{
    M3uPlaylist::Read(device, folder, PlaylistText::Decoding::Utf8, each);
}

void ReadLines(QIODevice &device, const QString &, const PlaylistEntry::Sink &each)
{
    PlaylistText::ReadLines(device, each);
}

constexpr std::array<Reader, 6> kReaders{{
    {".m3u", ReadM3u, "audio/x-mpegurl"},
    {".m3u8", ReadM3u8, "application/vnd.apple.mpegurl"},
    {".pls", PlsPlaylist::Read, "audio/x-scpls"},
    {".xspf", XspfPlaylist::Read, "application/xspf+xml"},
    {".asx", AsxPlaylist::Read, "audio/x-ms-asx"},
    {".wax", AsxPlaylist::Read, "audio/x-ms-asx"},
}};

const Reader *ReaderFor(QStringView path)
{
    for (const Reader &reader : kReaders) {
        if (path.endsWith(QLatin1String(reader.extension), Qt::CaseInsensitive))
            return &reader;
    }
    return nullptr;
}

bool EndsWith(QStringView path, const char *extension)
{
    return path.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

} // namespace

bool Read(const QString &FilePath, const PlaylistEntry::Sink &EachEntry)
{
    QFile file(FilePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Read(file, FilePath, EachEntry);
    return true;
}

void Read(QIODevice &Device, const QString &FilePath, const PlaylistEntry::Sink &EachEntry)
{
    const Reader *reader = ReaderFor(FilePath);
    const ReadFn read = reader ? reader->read : ReadLines;
    read(Device, QFileInfo(FilePath).absolutePath(), EachEntry);
}

bool IsPlaylistPath(QStringView Path)
{
    return EndsWith(Path, ".ply") || ReaderFor(Path) != nullptr;
}

QStringList MimeTypes()
{
    QStringList types;
    for (const Reader &reader : kReaders) {
        if (!types.contains(QLatin1String(reader.mimeType)))
            types << QLatin1String(reader.mimeType);
    }
    return types;
}

QByteArray Encode(const QString &FilePath, qsizetype Count,
                  const std::function<QString(qsizetype)> &EntryAt)
{
    if (EndsWith(FilePath, ".m3u8") || EndsWith(FilePath, ".m3u"))
        return M3uPlaylist::Encode(Count, EntryAt);
    return PlaylistText::JoinLines(Count, EntryAt);
}

} // namespace PlaylistFormats
