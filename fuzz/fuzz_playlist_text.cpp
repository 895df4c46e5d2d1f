// The playlist reader: line splitting, per-line decoding, reading a file in
// chunks, and writing the lines back.
//
// Input: one byte that, with its top bit set, also has the rest of the input
// read from a file across the reader's chunk boundary (its low six bits say
// how: see readAcrossChunks), then the file's bytes.

#include "fuzz_check.h"
#include "playlist/playlist_text.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The reader's chunk size; only used to place input at its boundary.
constexpr qsizetype ReaderChunk = qsizetype(64) * 1024;

char16_t windows1252(uchar byte)
{
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : char16_t(byte);
}

// Valid UTF-8 comes back byte for byte; anything else is Windows-1252, one
// character per byte. Qt's own validator is the judge of "valid".
void checkDecodeLine(QByteArrayView bytes)
{
    const QString text = PlaylistText::DecodeLine(bytes);
    check(text.isValidUtf16(), "DecodeLine gives valid UTF-16");
    if (bytes.isValidUtf8()) {
        check(text.toUtf8() == bytes, "valid UTF-8 round-trips through DecodeLine");
        return;
    }
    check(text.size() == bytes.size(), "Windows-1252 gives one character per byte");
    for (qsizetype i = 0; i < bytes.size(); ++i)
        check(text[i] == QChar(windows1252(uchar(bytes[i]))), "Windows-1252 mapping");
}

// The splitting rule written out plainly: a line ends at CR or LF (an LF
// right after a CR belongs to that end), empty lines are dropped, a leading
// UTF-8 byte-order mark is not text.
QStringList referenceSplit(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        bytes = bytes.sliced(3);
    QStringList lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i <= bytes.size()) {
        if (i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n') {
            if (i > start)
                lines << PlaylistText::DecodeLine(bytes.sliced(start, i - start));
            if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
        ++i;
    }
    return lines;
}

void removeScratchFile();

const QString &scratchFile()
{
    static const QString path = [] {
        std::atexit(removeScratchFile);
        return QDir::tempPath() + QStringLiteral("/cantorix-fuzz-playlist-%1.ply").arg(::getpid());
    }();
    return path;
}

void removeScratchFile()
{
    QFile::remove(scratchFile());
}

// Puts a chunk's worth of short lines (or one long line) in front of bytes so that they start
// just before or at the end of the reader's first chunk: a line that spans
// chunks and a CR LF split between them go through the reader's carry-over
// paths, which a whole-buffer split never uses.
void readAcrossChunks(uchar placement, QByteArrayView bytes)
{
    QByteArray content(ReaderChunk - (placement & 0x0F), 'x');
    // Or one line of nearly a chunk, longer than any path.
    if (!(placement & 0x20)) {
        for (qsizetype i = 1023; i < content.size(); i += 1024)
            content[i] = '\r';
    }
    if (placement & 0x10)
        content.back() = '\r';
    content.append(bytes);

    const QString &path = scratchFile();
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
    check(file != nullptr, "the scratch file opens");
    check(std::fwrite(content.constData(), 1, size_t(content.size()), file) ==
              size_t(content.size()),
          "the scratch file is written");
    std::fclose(file);

    QStringList read;
    check(PlaylistText::ReadLines(path, read), "ReadLines opens a file");
    check(read == PlaylistText::SplitLines(content), "chunked reading equals a whole-buffer split");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uchar placement = data[0];
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    checkDecodeLine(bytes);

    const QStringList lines = PlaylistText::SplitLines(bytes);
    check(lines == referenceSplit(bytes), "SplitLines follows the splitting rule");

    // What is saved reads back as the same entries.
    check(PlaylistText::SplitLines(PlaylistText::JoinLines(lines)) == lines,
          "written lines read back unchanged");

    // A whole chunk of filler costs about a hundred plain runs: only inputs
    // that ask for it.
    if (placement & 0x80)
        readAcrossChunks(placement, bytes);
    return 0;
}
