#include "playlist/xml_text_feed.h"

#include "playlist/playlist_text.h"

#include <QByteArray>

namespace XmlTextFeed {

namespace {

constexpr qint64 ChunkSize = qint64(64) * 1024;

bool IsContinuation(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

// Where to cut chunk so that no UTF-8 sequence is split: after its last line
// feed, or else before a sequence that the chunk's end may have cut.
qsizetype CutPoint(const QByteArray &chunk)
{
    const qsizetype lineFeed = chunk.lastIndexOf('\n');
    if (lineFeed >= 0)
        return lineFeed + 1;
    qsizetype cut = chunk.size();
    for (int back = 0; back < 3 && cut > 0 && IsContinuation(chunk[cut - 1]); ++back)
        --cut;
    if (cut > 0 && uchar(chunk[cut - 1]) >= 0xC0)
        --cut;
    return cut > 0 ? cut : chunk.size();
}

// Text as UTF-8: lines that are UTF-8 as they are, others read as Windows-1252.
QByteArray AsUtf8(QByteArrayView text)
{
    if (text.isValidUtf8())
        return text.toByteArray();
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

// Runs the reader over what it has; false when reading is over for good.
bool Drain(QXmlStreamReader &xml, const TokenSink &eachToken)
{
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return true; // wants more text
        if (xml.hasError() || !eachToken(token) || token == QXmlStreamReader::EndDocument)
            return false;
    }
}

} // namespace

void Read(QIODevice &Device, QXmlStreamReader &Xml, const TokenSink &EachToken)
{
    QByteArray pending;
    bool first = true;
    bool raw = false;
    for (;;) {
        QByteArray chunk = Device.read(ChunkSize);
        const bool end = chunk.isEmpty();
        if (first && !end) {
            first = false;
            raw = chunk.startsWith("\xFF\xFE") || chunk.startsWith("\xFE\xFF");
            // Text handed over as a string fixes the reader on UTF-8, whatever
            // the document declares.
            if (!raw)
                Xml.addData(QString());
        }
        if (raw) {
            if (!end)
                Xml.addData(chunk);
        } else {
            pending.append(chunk);
            const qsizetype cut = end ? pending.size() : CutPoint(pending);
            if (cut > 0) {
                Xml.addData(AsUtf8(QByteArrayView(pending).first(cut)));
                pending.remove(0, cut);
            }
        }
        if (!Drain(Xml, EachToken) || end)
            return;
    }
}

} // namespace XmlTextFeed
