// The M3U and M3U8 reader, and the M3U writer.
//
// Input: one byte whose lowest bit reads the file as .m3u8 rather than .m3u,
// whose next two pick the playlist's folder and whose top five give the read
// size of the second, dribbled reading; then the file's bytes.

#include "fuzz_check.h"
#include "fuzz_playlist_reading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

using namespace FuzzPlaylist;

namespace {

// The reader skips lines longer than this; an entry that takes more when
// written is no path anyone has, and is left out of the round trip.
constexpr qsizetype LongestLine = qsizetype(32) * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const bool utf8Name = (control & 1) != 0;
    const QString path = playlistPath((control >> 1) & 3, utf8Name ? "list.m3u8" : "list.m3u");
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QStringList entries = read(path, bytes);
    check(read(path, bytes) == entries, "the same bytes give the same entries");
    check(read(path, bytes, Delivery::Dribble, 1 + (control >> 3)) == entries,
          "reading a few bytes at a time gives the same entries");

    // .m3u reads a line as UTF-8 when it is valid UTF-8, and .m3u8 always
    // does: valid UTF-8 reads the same under both names.
    if (bytes.isValidUtf8()) {
        const QString otherPath =
            path.chopped(utf8Name ? 5 : 4) + QString::fromLatin1(utf8Name ? ".m3u" : ".m3u8");
        check(read(otherPath, bytes) == entries, "valid UTF-8 reads the same as .m3u and .m3u8");
    }

    // Save as M3U, open again: the same entries.
    for (const QString &entry : entries) {
        if (entry.toUtf8().size() > LongestLine)
            return 0;
    }
    const QByteArray saved =
        PlaylistFormats::Encode(QStringLiteral("x.m3u8"), entries.size(),
                                [&entries](qsizetype i) { return entries.at(i); });
    check(read(path, saved) == entries, "entries saved as M3U read back unchanged");
    return 0;
}
