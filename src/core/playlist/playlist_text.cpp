#include "playlist_text.h"

#include <QFile>

#include <cstring>
#include <utility>

namespace PlaylistText {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Big enough that reading costs few system calls, small enough that a file of
// many short lines never holds much more than the lines themselves.
constexpr qint64 ChunkSize = qint64(64) * 1024;

// Windows-1252 differs from Latin-1 only in 0x80-0x9F. The five bytes that
// Windows leaves undefined map to the C1 control of the same value, as
// Windows itself does when it converts them.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF)
// decoded straight into out, which holds at least bytes.size() units. Our own
// decoder rather than QString::fromUtf8, which would drop a byte-order mark
// from the start of every line. Returns the units written, or -1 when the
// bytes are not UTF-8.
qsizetype decodeUtf8(QByteArrayView bytes, char16_t *out)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    char16_t *const start = out;
    qsizetype i = 0;
    while (i < size) {
        const uchar lead = data[i];
        if (lead < 0x80) {
            *out++ = lead;
            ++i;
            continue;
        }

        qsizetype length = 0;
        uchar low = 0x80; // the valid range of the second byte
        uchar high = 0xBF;
        char32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            if (lead == 0xE0) {
                low = 0xA0; // overlong below U+0800
            } else if (lead == 0xED) {
                high = 0x9F; // surrogates U+D800-U+DFFF
            }
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            if (lead == 0xF0) {
                low = 0x90; // overlong below U+10000
            } else if (lead == 0xF4) {
                high = 0x8F; // above U+10FFFF
            }
        } else {
            return -1;
        }

        if (size - i < length || data[i + 1] < low || data[i + 1] > high) {
            return -1;
        }
        for (qsizetype k = 1; k < length; ++k) {
            if (!isContinuation(data[i + k])) {
                return -1;
            }
            code = (code << 6) | (data[i + k] & 0x3F);
        }
        i += length;

        if (code > 0xFFFF) {
            *out++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            *out++ = char16_t(code);
        }
    }
    return out - start;
}

void decodeWindows1252(QByteArrayView bytes, char16_t *out)
{
    for (const char ch : bytes) {
        const auto byte = uchar(ch);
        *out++ = (byte >= 0x80 && byte <= 0x9F) ? Windows1252High[byte - 0x80] : char16_t(byte);
    }
}

// Decodes one line as DecodeLine does (or, for Decoding::Utf8, as UTF-8 with
// each invalid sequence replaced), into buffer (grown as needed), and returns
// the text as a view of it.
QStringView decodeInto(QByteArrayView bytes, QString &buffer, Decoding decoding = Decoding::Auto)
{
    // Each byte gives at most one UTF-16 unit in either encoding (a 4-byte
    // UTF-8 sequence gives two), so bytes.size() units are always enough.
    if (buffer.size() < bytes.size()) {
        buffer.resize(bytes.size());
    }
    auto *out = reinterpret_cast<char16_t *>(buffer.data());
    qsizetype units = decodeUtf8(bytes, out);
    if (units >= 0)
        return QStringView(out, units);
    if (decoding == Decoding::Utf8) {
        buffer = QString::fromUtf8(bytes);
        return buffer;
    }
    decodeWindows1252(bytes, out);
    return QStringView(out, bytes.size());
}

// Finds line ends in one chunk: the first CR or LF at or after a position,
// or the chunk's size when there is none. Both searches are memchr's; the
// next LF is remembered, so a file without LF (or without CR) is not searched
// to the chunk's end again for every line.
class LineEnds
{
public:
    explicit LineEnds(QByteArrayView chunk) : m_chunk(chunk) {}

    qsizetype after(qsizetype from)
    {
        const char *data = m_chunk.data();
        const qsizetype size = m_chunk.size();
        if (m_nextLf < from) {
            const void *lf = std::memchr(data + from, LF, size_t(size - from));
            m_nextLf = lf ? static_cast<const char *>(lf) - data : size;
        }
        const void *cr = std::memchr(data + from, CR, size_t(m_nextLf - from));
        return cr ? static_cast<const char *>(cr) - data : m_nextLf;
    }

private:
    QByteArrayView m_chunk;
    qsizetype m_nextLf = -1;
};

// True when the line's first byte after blanks and tabs is '#'.
bool isHashLine(QByteArrayView line)
{
    for (const char byte : line) {
        if (byte != ' ' && byte != '\t') {
            return byte == '#';
        }
    }
    return false;
}

// Cuts a stream of bytes into lines at CR, LF or CR LF. Bytes may arrive in
// chunks of any size; a line that spans chunks is gathered in m_pending, and a
// CR at the very end of a chunk remembers to swallow an LF that opens the next
// one, so a CR LF split by a chunk boundary is still one line end.
class LineSplitter
{
public:
    LineSplitter(const LineSink &sink, const ReadOptions &options)
        : m_sink(sink), m_options(options)
    {}

    // bytesLeft is how much more input will follow, or -1 when unknown. It
    // caps the growth of a long line's buffer at what the input can still
    // add, so a huge single line costs about its own size and no more.
    void feed(QByteArrayView chunk, qint64 bytesLeft)
    {
        // A UTF-8 byte-order mark (editors on Windows write one) is no part
        // of the first path. Its three bytes may come in more than one piece.
        if (m_atStart) {
            const QByteArrayView mark("\xEF\xBB\xBF");
            const qsizetype take = qMin(mark.size() - m_head.size(), chunk.size());
            m_head.append(chunk.first(take));
            chunk = chunk.sliced(take);
            if (m_head.size() < mark.size() && mark.startsWith(m_head)) {
                return; // the next piece (or finish()) decides
            }
            m_atStart = false;
            const QByteArray head = std::exchange(m_head, QByteArray());
            if (head != mark) {
                feedLines(head, bytesLeft < 0 ? -1 : bytesLeft + chunk.size());
            }
        }
        feedLines(chunk, bytesLeft);
    }

    // The end of the input ends the last line too.
    void finish()
    {
        if (m_atStart) {
            m_atStart = false;
            feedLines(std::exchange(m_head, QByteArray()), 0);
        }
        if (!m_skipping) {
            add(m_pending);
        }
        m_skipping = false;
        releasePending();
    }

private:
    void feedLines(QByteArrayView chunk, qint64 bytesLeft)
    {
        qsizetype i = 0;
        if (m_swallowLf && !chunk.isEmpty()) {
            m_swallowLf = false;
            if (chunk.front() == LF) {
                i = 1;
            }
        }
        LineEnds lineEnds(chunk);
        while (i < chunk.size()) {
            const qsizetype end = lineEnds.after(i);
            if (end == chunk.size()) {
                keep(chunk.sliced(i), bytesLeft);
                return;
            }
            if (m_skipping) {
                m_skipping = false;
            } else if (m_pending.isEmpty()) {
                add(chunk.sliced(i, end - i));
            } else {
                keep(chunk.sliced(i, end - i), bytesLeft);
                if (!m_skipping) {
                    add(m_pending);
                }
                m_skipping = false;
                releasePending();
            }
            const bool cr = chunk[end] == CR;
            i = end + 1;
            if (cr && i == chunk.size()) {
                m_swallowLf = true;
            } else if (cr && chunk[i] == LF) {
                ++i;
            }
        }
    }

    void add(QByteArrayView line)
    {
        if (!line.isEmpty() && line.size() <= MaxLineBytes) {
            if (m_options.SkipHashLines && isHashLine(line)) {
                return;
            }
            m_sink(decodeInto(line, m_decoded, m_options.TextDecoding));
        }
    }

    void keep(QByteArrayView piece, qint64 bytesLeft)
    {
        if (m_skipping) {
            return;
        }
        const qsizetype needed = m_pending.size() + piece.size();
        if (needed > MaxLineBytes) {
            // Too long to be a path: the rest of the line is not gathered.
            m_skipping = true;
            releasePending();
            return;
        }
        if (needed > m_pending.capacity()) {
            qint64 wanted = qMax<qint64>(needed, qint64(m_pending.capacity()) * 2);
            if (bytesLeft >= 0) {
                wanted = qMin<qint64>(wanted, needed + bytesLeft);
            }
            m_pending.reserve(qsizetype(wanted));
        }
        m_pending.append(piece);
    }

    void releasePending()
    {
        // Keep a small buffer for the next split line; give a big one back.
        if (m_pending.capacity() > 4 * ChunkSize) {
            m_pending = QByteArray();
        } else {
            m_pending.resize(0);
        }
    }

    const LineSink &m_sink;
    const ReadOptions m_options;
    QString m_decoded; // reused for every line, so lines cost no allocation
    QByteArray m_pending;
    bool m_swallowLf = false;
    bool m_skipping = false; // inside a line longer than MaxLineBytes
    bool m_atStart = true;   // the first bytes, a byte-order mark or not, are still to come
    QByteArray m_head;       // the first bytes while that is not decided
};

} // namespace

QString DecodeLine(QByteArrayView Bytes)
{
    QString text;
    DecodeLine(Bytes, text);
    return text;
}

void DecodeLine(QByteArrayView Bytes, QString &Out)
{
    Out.truncate(decodeInto(Bytes, Out).size());
}

QStringList SplitLines(QByteArrayView Bytes)
{
    QStringList lines;
    const LineSink collect = [&lines](QStringView line) { lines.append(line.toString()); };
    LineSplitter splitter(collect, ReadOptions());
    splitter.feed(Bytes, 0);
    splitter.finish();
    return lines;
}

bool ReadLines(const QString &FilePath, QStringList &Lines)
{
    return ReadLines(FilePath, [&Lines](QStringView line) { Lines.append(line.toString()); });
}

bool ReadLines(const QString &FilePath, const LineSink &EachLine)
{
    QFile file(FilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    ReadLines(file, EachLine);
    return true;
}

void ReadLines(QIODevice &Device, const LineSink &EachLine, const ReadOptions &Options)
{
    LineSplitter splitter(EachLine, Options);
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = Device.read(chunk.data(), ChunkSize);
        if (got < 0) {
            // A line cut short by the error is not a path anyone wrote: only
            // the complete lines before it are kept.
            return;
        }
        if (got == 0) {
            break;
        }
        const qint64 bytesLeft =
            Device.isSequential() ? -1 : qMax<qint64>(0, Device.size() - Device.pos());
        splitter.feed(QByteArrayView(chunk.constData(), got), bytesLeft);
    }
    splitter.finish();
}

QByteArray JoinLines(const QStringList &Lines)
{
    return JoinLines(Lines.size(), [&Lines](qsizetype i) { return Lines.at(i); });
}

QByteArray JoinLines(qsizetype Count, const std::function<QString(qsizetype)> &LineAt)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < Count; ++i) {
        const QString line = LineAt(i);
        // The reader drops one byte-order mark at the start of a file, so a
        // first entry that begins with U+FEFF needs one of its own in front.
        if (i == 0 && line.startsWith(QChar(0xFEFF))) {
            bytes.append("\xEF\xBB\xBF", 3);
        }
        bytes.append(line.toUtf8());
        bytes.append("\r\n", 2);
    }
    return bytes;
}

} // namespace PlaylistText
