#pragma once
// What the targets of the playlist readers share: reading bytes as a
// playlist file of a given name, through a device that hands them over at
// once, a few at a time or as a pipe would; the checks every entry of every
// reader must pass; and a reader of the fuzz input for the targets that build
// playlist files out of it.

#include "fuzz_check.h"
#include "playlist/playlist_entry.h"
#include "playlist/playlist_formats.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

namespace FuzzPlaylist {

// A buffer that hands over at most Step bytes per read, as a slow file
// system or a pipe may: every line, tag and UTF-8 sequence can then fall
// across a read.
class DribbleBuffer : public QBuffer
{
public:
    DribbleBuffer(QByteArray *bytes, qint64 step) : QBuffer(bytes), m_step(step) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        return QBuffer::readData(data, std::min(maxSize, m_step));
    }

private:
    const qint64 m_step;
};

// A pipe that already holds all of the bytes: it cannot seek back.
class PipeBytes : public QIODevice
{
public:
    explicit PipeBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return m_bytes.size() - m_at + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, m_bytes.size() - m_at);
        std::memcpy(data, m_bytes.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_bytes;
    qint64 m_at = 0;
};

enum class Delivery
{
    Whole,   // a file: any read gets all it asks for
    Dribble, // a file read a few bytes at a time
    Pipe     // a pipe: no seeking
};

// What holds for every entry of every reader, whatever the file held: the
// playlist keeps it as one line of its own file, and plays it without
// knowing which playlist it came from.
inline void checkEntry(QStringView entry)
{
    check(!entry.isEmpty(), "an entry is never empty");
    check(entry.isValidUtf16(), "an entry is valid UTF-16");
    check(!entry.contains(u'\r') && !entry.contains(u'\n'),
          "an entry holds no CR or LF (the player's playlists keep one entry per line)");
    check(PlaylistEntry::IsAbsolutePath(entry) || PlaylistEntry::HasUriScheme(entry),
          "an entry is an absolute path, a Windows path or a URI: nothing is left relative");
}

// The entries of Bytes read as the playlist file FilePath, each one checked.
inline QStringList read(const QString &filePath, const QByteArray &bytes,
                        Delivery delivery = Delivery::Whole, qint64 step = 1)
{
    QStringList entries;
    const auto take = [&entries](QStringView entry) {
        checkEntry(entry);
        entries << entry.toString();
    };
    QByteArray data = bytes;
    if (delivery == Delivery::Pipe) {
        PipeBytes pipe(data);
        check(pipe.open(QIODevice::ReadOnly), "the pipe opens");
        PlaylistFormats::Read(pipe, filePath, take);
        return entries;
    }
    DribbleBuffer buffer(&data, delivery == Delivery::Dribble ? std::max<qint64>(step, 1)
                                                              : qint64(data.size()) + 1);
    check(buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered), "the buffer opens");
    PlaylistFormats::Read(buffer, filePath, take);
    return entries;
}

// The read size of a dribbled reading, from a choice of 0 to 31:
// odd sizes too, so that UTF-16 units fall across reads.
inline qint64 dribbleStep(unsigned choice)
{
    return 1 + qint64(choice);
}

// The playlist folders the targets read from: an everyday one, the root
// (where "../" leads nowhere further) and one with a blank and letters
// beyond ASCII.
inline QString playlistPath(unsigned choice, const char *fileName)
{
    static const char16_t *const folders[] = {u"/home/u/Lists/", u"/",
                                              u"/home/u/My Lists (\u00E9t\u00E9)/"};
    return QString::fromUtf16(folders[choice % 3]) + QString::fromLatin1(fileName);
}

// The fuzz input taken a little at a time by the targets that build files
// out of it. Once used up it gives zeros, which every choice reads as "stop"
// or "the plainest form".
class ByteSource
{
public:
    ByteSource(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    unsigned below(unsigned count) { return byte() % count; }
    bool coin() { return (byte() & 1) != 0; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The characters the building targets put into values and texts: what
// playlists hold (paths, URIs, escapes, letters of many scripts) and what
// markup makes hard (quotes, '<', '>', '&', blanks of every kind).
inline char32_t someCharacter(ByteSource &in)
{
    static constexpr char32_t characters[] = {
        u'a',   u'b',   u'M',    u'x',   u'0',   u'7',   u'.', u'/',   u'\\',  u':',   u'%', u'2',
        u'F',   u'#',   u'?',    u'=',   u';',   u'-',   u'_', u' ',   u'&',   u'<',   u'>', u'"',
        u'\'',  u'\t',  u'\n',   u'\r',  0xE9,   0xFC,   0xF1, 0x20AC, 0x2019, 0x0153, 0xA0, 0xBF,
        0x0085, 0x65E5, 0x1F600, 0xFFFD, 0xFEFF, 0x0416, u'[', u']',   u'!',   u'*'};
    return characters[in.below(std::size(characters))];
}

// One character as text. (QString::fromUcs4 would take a U+FEFF for a
// byte-order mark and drop it.)
inline QString toText(char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        const QChar pair[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
        return QString(pair, 2);
    }
    return QString(QChar(char16_t(c)));
}

} // namespace FuzzPlaylist
