#include "playlist/xml_text_feed.h"

#include "playlist/playlist_text.h"

#include <QString>

namespace {

constexpr qint64 ChunkSize = qint64(64) * 1024;
constexpr qsizetype LongestLine = qsizetype(1024) * 1024;

bool IsContinuation(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

// How much of the text waiting can be decoded now: its whole lines, since a
// line's encoding is judged on the whole line. A line longer than
// LongestLine is decoded in pieces (cut where no UTF-8 sequence is split),
// so one huge line never has to be held whole. 0: wait for more.
qsizetype CutPoint(QByteArrayView text)
{
    const qsizetype lineFeed = text.lastIndexOf('\n');
    if (lineFeed >= 0)
        return lineFeed + 1;
    if (text.size() < LongestLine)
        return 0;
    qsizetype cut = text.size();
    for (int back = 0; back < 3 && cut > 0 && IsContinuation(text[cut - 1]); ++back)
        --cut;
    if (cut > 0 && uchar(text[cut - 1]) >= 0xC0)
        --cut;
    return cut;
}

// Text that is not all valid UTF-8 as UTF-8: its lines that are UTF-8 as
// they are, the others read as Windows-1252.
QByteArray AsUtf8(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        const QByteArrayView line = text.sliced(start, end - start);
        if (line.isValidUtf8())
            out.append(line);
        else
            out.append(PlaylistText::DecodeLine(line).toUtf8());
        start = end;
    }
    return out;
}

} // namespace

XmlTextFeed::XmlTextFeed(QIODevice &Device) : m_device(Device) {}

bool XmlTextFeed::ReadMore()
{
    const qsizetype old = m_pending.size();
    m_pending.resize(old + ChunkSize);
    const qint64 got = m_device.read(m_pending.data() + old, ChunkSize);
    m_pending.resize(old + (got > 0 ? qsizetype(got) : 0));
    return got > 0;
}

QByteArrayView XmlTextFeed::Next(qsizetype Wanted)
{
    m_pending.remove(0, m_handed);
    m_handed = 0;
    if (m_atEnd)
        return {};
    for (;;) {
        bool more = true;
        // The first two bytes tell a UTF-16 file before anything is handed over.
        while (more && (m_pending.size() < Wanted || (!m_started && m_pending.size() < 2)))
            more = ReadMore();
        if (!m_started) {
            m_started = true;
            if (m_pending.startsWith("\xFF\xFE") || m_pending.startsWith("\xFE\xFF"))
                m_encoding = Encoding::Utf16;
        }
        qsizetype cut = m_pending.size();
        if (more && m_encoding == Encoding::Utf8)
            cut = CutPoint(m_pending);
        if (cut == 0 && more) {
            Wanted = m_pending.size() + 1; // no whole line yet
            continue;
        }
        m_atEnd = !more;
        m_handed = cut;
        const QByteArrayView text = QByteArrayView(m_pending).first(cut);
        if (m_encoding == Encoding::Utf16 || text.isValidUtf8())
            return text;
        m_decoded = AsUtf8(text);
        return m_decoded;
    }
}
