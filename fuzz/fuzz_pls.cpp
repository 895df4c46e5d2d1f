// The PLS reader.
//
// Input: one byte whose lowest two bits pick the playlist's folder and whose
// top five give the read size of the dribbled reading; then the file's
// bytes.

#include "fuzz_check.h"
#include "fuzz_playlist_reading.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

using namespace FuzzPlaylist;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const QString path = playlistPath(control & 3, "radio.pls");
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QStringList entries = read(path, bytes);
    check(read(path, bytes) == entries, "the same bytes give the same entries");
    check(read(path, bytes, Delivery::Dribble, 1 + (control >> 3)) == entries,
          "reading a few bytes at a time gives the same entries");

    // Entries come in the order of their numbers, those of one number in
    // file order, whatever else the file holds: a File0 line put before the
    // file's own lines comes first, and a line of the largest number put
    // after them comes last, with the file's entries between as they were.
    // A byte-order mark stays where it was, at the very start.
    const QByteArrayView bom("\xEF\xBB\xBF");
    const qsizetype bomSize = bytes.startsWith(bom) ? bom.size() : 0;
    QByteArray framed = bytes.first(bomSize);
    framed += "File0=/first.mp3\r\n";
    framed += bytes.sliced(bomSize);
    framed += "\nFILE999999999 = http://radio.example/last\n";
    QStringList expected;
    expected << QStringLiteral("/first.mp3") << entries
             << QStringLiteral("http://radio.example/last");
    check(read(path, framed) == expected,
          "the entries of the lowest and the highest number come first and last");
    return 0;
}
