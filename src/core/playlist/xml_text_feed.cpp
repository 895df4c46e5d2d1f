#include "playlist/xml_text_feed.h"

#include "playlist/playlist_text.h"

#include <QByteArray>

namespace XmlTextFeed {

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
qsizetype CutPoint(const QByteArray &text)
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

enum class Drained
{
    WantsMore, // the text so far is used up
    Ended,     // the document ended
    Over       // a fault, or the caller stopped
};

// Runs the reader over what it has.
Drained Drain(QXmlStreamReader &xml, const TokenSink &eachToken)
{
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return Drained::WantsMore;
        if (xml.hasError() || !eachToken(token))
            return Drained::Over;
        if (token == QXmlStreamReader::EndDocument)
            return Drained::Ended;
    }
}

// Whether only blanks, comments and processing instructions follow the
// document: a reader fed piece by piece ends the document at its root's end
// tag when the text so far ends there, and never sees what comes after.
class Trailer
{
public:
    // False as soon as something else shows.
    bool Take(QByteArrayView bytes)
    {
        for (const char c : bytes) {
            m_last3 = (m_last3 << 8) | uchar(c);
            switch (m_state) {
            case State::Between:
                if (c == '<')
                    m_state = State::Open;
                else if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                    return false;
                break;
            case State::Open:
                if (c == '?')
                    m_state = State::Instruction;
                else if (c == '!')
                    m_state = State::Bang;
                else
                    return false;
                break;
            case State::Bang:
            case State::BangDash:
                if (c != '-')
                    return false;
                m_state = m_state == State::Bang ? State::BangDash : State::Comment;
                m_last3 = 0;
                break;
            case State::Comment:
                if ((m_last3 & 0xFFFFFF) == ('-' << 16 | '-' << 8 | '>'))
                    m_state = State::Between;
                break;
            case State::Instruction:
                if ((m_last3 & 0xFFFF) == ('?' << 8 | '>'))
                    m_state = State::Between;
                break;
            }
        }
        return true;
    }
    bool Closed() const { return m_state == State::Between; }

private:
    enum class State
    {
        Between,
        Open,
        Bang,
        BangDash,
        Comment,
        Instruction
    };
    State m_state = State::Between;
    quint32 m_last3 = 0;
};

// Reads what is left after the document and reports whether it is only
// what may follow one.
bool OnlyMiscellanyFollows(QByteArrayView pending, QIODevice &device)
{
    Trailer trailer;
    if (!trailer.Take(pending))
        return false;
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = device.read(buffer.data(), ChunkSize);
        if (got <= 0)
            return trailer.Closed();
        if (!trailer.Take(QByteArrayView(buffer.constData(), got)))
            return false;
    }
}

} // namespace

bool Read(QIODevice &Device, QXmlStreamReader &Xml, const TokenSink &EachToken)
{
    enum class Mode
    {
        Undecided, // fewer than two bytes seen
        Text,      // decoded here, handed over as UTF-8
        Utf16      // handed over as it is
    };
    Mode mode = Mode::Undecided;
    QByteArray pending;
    QByteArray buffer(ChunkSize, Qt::Uninitialized); // one read's bytes
    for (;;) {
        const qint64 got = Device.read(buffer.data(), ChunkSize);
        const bool end = got <= 0;
        if (!end)
            pending.append(buffer.constData(), got);
        if (mode == Mode::Undecided) {
            if (pending.size() < 2 && !end)
                continue;
            mode = pending.startsWith("\xFF\xFE") || pending.startsWith("\xFE\xFF") ? Mode::Utf16
                                                                                    : Mode::Text;
            // Text handed over as a string fixes the reader on UTF-8,
            // whatever the document declares.
            if (mode == Mode::Text)
                Xml.addData(QString());
        }
        qsizetype cut = 0;
        if (end)
            cut = pending.size();
        else if (mode == Mode::Utf16)
            cut = pending.size() & ~qsizetype(1); // whole UTF-16 units only
        else
            cut = CutPoint(pending);
        if (cut > 0) {
            const QByteArrayView text = QByteArrayView(pending).first(cut);
            Xml.addData(mode == Mode::Utf16 ? text.toByteArray() : AsUtf8(text));
            pending.remove(0, cut);
        }
        switch (Drain(Xml, EachToken)) {
        case Drained::WantsMore:
            if (end)
                return false;
            break;
        case Drained::Ended:
            // The reader has seen all of a UTF-16 file, or nothing is left.
            return mode == Mode::Utf16 || OnlyMiscellanyFollows(pending, Device);
        case Drained::Over:
            return false;
        }
    }
}

} // namespace XmlTextFeed
