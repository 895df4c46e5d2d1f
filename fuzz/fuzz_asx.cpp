// The ASX/WAX reader: the XML reading and the tolerant scan it falls back on.
//
// Input: one byte whose lowest bit reads the file as .wax rather than .asx,
// whose next bit builds the file (see Builder) instead of taking the rest of
// the input as it is, whose third makes a built file sloppy, and whose top
// five give the read size of the dribbled reading and scan; then the file's
// bytes or the builder's choices.

#include "fuzz_check.h"
#include "fuzz_playlist_reading.h"
#include "playlist/asx_scan.h"
#include "playlist/playlist_entry.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>

using namespace FuzzPlaylist;

namespace {

// The href values the scan finds in Bytes, read a few bytes at a time when
// Step is not 0.
QStringList scan(const QByteArray &bytes, qint64 step = 0)
{
    QByteArray data = bytes;
    DribbleBuffer buffer(&data, step > 0 ? step : qint64(data.size()) + 1);
    check(buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered), "the buffer opens");
    QStringList hrefs;
    AsxScan::Scan(buffer, [&hrefs](QStringView href) {
        check(href.isValidUtf16(), "a scanned href is valid UTF-16");
        hrefs << href.toString();
    });
    return hrefs;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// How many '<' are followed (after blanks) by "ref" in any case: each href
// the scan finds comes from a tag of its own that starts so.
qsizetype refTagStarts(QByteArrayView bytes)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '<')
            continue;
        qsizetype j = i + 1;
        while (j < bytes.size() && isBlank(bytes[j]))
            ++j;
        if (j + 3 <= bytes.size() && qstrnicmp(bytes.data() + j, "ref", 3) == 0)
            ++count;
    }
    return count;
}

// Characters of Windows-1252 beyond ASCII, with their byte.
struct Ansi
{
    char32_t character;
    char byte;
};
constexpr Ansi kAnsi[] = {{0xE9, '\xE9'},   {0xFC, '\xFC'},   {0xF1, '\xF1'}, {0x20AC, '\x80'},
                          {0x2019, '\x92'}, {0x0153, '\x9C'}, {0xA0, '\xA0'}, {0xBF, '\xBF'}};

int ansiByte(char32_t c)
{
    for (const Ansi &ansi : kAnsi) {
        if (ansi.character == c)
            return uchar(ansi.byte);
    }
    return -1;
}

bool isAsciiAlnum(char32_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Builds an ASX file from the fuzz input and knows the href of each of its
// <ref> elements: names in any case, entries, titles, comments with refs in
// them, <entryref> and other names that are no ref, processing instructions,
// attributes before and after href, a second HREF, values in either quote
// with character references of every form.
//
// Well-formed, the file is XML and the XML reading gives its entries. Sloppy,
// the file always holds a bare '&' in a title, and at random the faults these
// files come with: unquoted values, values without '=' value, no blank
// between attributes, raw '<', tabs and line breaks in values, values in
// Windows-1252, a second href of the same name, unclosed refs, end tags in
// another case or missing; the tolerant scan then gives its entries. In
// both, the scan of the file gives exactly the hrefs.
class Builder
{
public:
    Builder(ByteSource &in, bool sloppy) : m_in(in), m_sloppy(sloppy) {}

    QByteArray build()
    {
        if (m_in.coin())
            m_out += "\xEF\xBB\xBF";
        if (m_in.coin())
            m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
        const QByteArray root = anyCase("asx");
        m_out += '<' + root;
        if (m_in.coin())
            m_out += m_sloppy && m_in.coin() ? " version=3.0" : " version=\"3.0\"";
        m_out += ">\r\n";
        if (m_sloppy)
            m_out += "<Title>Rock & Roll</Title>\r\n";

        QList<QByteArray> open; // the entries not closed yet
        for (int count = 0; count < 40 && !m_in.empty(); ++count) {
            switch (m_in.below(12)) {
            case 0:
                if (open.size() < 4) {
                    open << anyCase("entry");
                    m_out += '<' + open.back() + '>';
                }
                break;
            case 1:
                if (!open.isEmpty())
                    close(open.takeLast());
                break;
            case 2:
                element(anyCase("title"));
                break;
            case 3:
                comment();
                break;
            case 4: { // names that are no ref
                static const char *const names[] = {"entryref", "xref", "refs", "reference", "re"};
                tag(anyCase(names[m_in.below(5)]), false);
                break;
            }
            case 5:
                m_out += "<?xml-stylesheet type=\"text/css\" href=\"look.css\"?>";
                break;
            case 6:
                m_out += m_in.coin() ? "\r\n" : "\t ";
                break;
            default:
                tag(anyCase("ref"), true);
                break;
            }
        }
        while (!open.isEmpty())
            close(open.takeLast());
        if (!m_sloppy || m_in.coin())
            m_out += "</" + root + ">\r\n";
        return m_out;
    }

    // The href of each ref, in file order.
    const QStringList &hrefs() const { return m_hrefs; }

private:
    QByteArray anyCase(const char *word)
    {
        QByteArray out(word);
        const uint8_t cases = m_in.byte();
        for (qsizetype i = 0; i < out.size() && i < 8; ++i) {
            if ((cases & (1u << i)) && out[i] >= 'a' && out[i] <= 'z')
                out[i] = char(out[i] - 'a' + 'A');
        }
        return out;
    }

    void close(const QByteArray &name)
    {
        if (!m_sloppy) {
            m_out += "</" + name + '>';
            return;
        }
        switch (m_in.below(3)) {
        case 0:
            m_out += "</" + name + '>';
            break;
        case 1:
            m_out += "</" + anyCase(name.toLower().constData()) + '>';
            break;
        default: // left open
            break;
        }
    }

    void element(const QByteArray &name)
    {
        m_out += '<' + name + '>';
        for (unsigned n = m_in.below(10); n > 0; --n) {
            const char32_t c = someCharacter(m_in);
            if (c == u'<' || (c == u'&' && !m_sloppy) || c == u'>')
                m_out += "&#" + QByteArray::number(uint(c)) + ';';
            else if (m_sloppy && c == 0xE9)
                m_out += '\xE9'; // Windows-1252 in a text
            else
                m_out += toText(c).toUtf8();
        }
        close(name);
    }

    void comment()
    {
        static const char *const pieces[] = {" <ref href=\"commented-out.wma\"/> ", " a > b ",
                                             "<entry><ref href='x.wma'></entry>", ""};
        m_out += "<!--";
        for (unsigned n = m_in.below(3); n > 0; --n)
            m_out += pieces[m_in.below(4)];
        if (m_sloppy && m_in.coin())
            m_out += " -- not XML -- ";
        m_out += "-->";
    }

    // Blanks between a name and an attribute, or between attributes.
    QByteArray blanks()
    {
        static const char *const forms[] = {" ", "\t", "\r\n    ", "\n", "  "};
        return forms[m_in.below(5)];
    }

    // A tag NAME with attributes, and an href among them when Counted says
    // the tag's first href is an entry.
    void tag(const QByteArray &name, bool counted)
    {
        m_out += '<' + name;
        QList<QByteArray> names; // well-formed: each attribute name once
        const auto attribute = [&](const QByteArray &attributeName, bool hrefOfRef) {
            if (!m_sloppy && names.contains(attributeName))
                return;
            names << attributeName;
            if (!m_afterQuote || !m_sloppy || m_in.coin())
                m_out += blanks();
            m_afterQuote = false;
            m_out += attributeName;
            if (m_sloppy && !hrefOfRef && m_in.below(4) == 0)
                return; // no value at all
            if (m_in.below(4) == 0)
                m_out += " = ";
            else
                m_out += '=';
            const QString said = value();
            if (hrefOfRef)
                m_hrefs << said;
        };
        static const char *const others[] = {"title", "lang",   "hreflang", "xhref",
                                             "href2", "x-href", "hre"};
        for (unsigned n = m_in.below(3); n > 0; --n)
            attribute(anyCase(others[m_in.below(7)]), false);
        const QByteArray hrefName = anyCase("href");
        if (m_in.below(8) != 0) {
            attribute(hrefName, counted);
            if (m_in.below(4) == 0) // a second one: the first counts
                attribute(m_sloppy && m_in.coin() ? hrefName
                          : hrefName == "HREF"    ? QByteArray("href")
                                                  : QByteArray("HREF"),
                          false);
        }
        for (unsigned n = m_in.below(2); n > 0; --n)
            attribute(anyCase(others[m_in.below(7)]), false);
        m_afterQuote = false;

        switch (m_in.below(m_sloppy ? 5 : 3)) {
        case 0:
            m_out += "/>";
            break;
        case 1:
            m_out += " />";
            break;
        case 2:
            m_out += "></" + name + '>';
            break;
        case 3:
            m_out += '>'; // never closed
            break;
        default:
            m_out += "></" + name.toUpper() + '>';
            break;
        }
    }

    // One of the few words writers put into hrefs.
    QString word()
    {
        static const char16_t *const words[] = {u"file:///",
                                                u"http://example.com/",
                                                u"C:\\Music\\",
                                                u"..\\",
                                                u"../",
                                                u"%20",
                                                u"%C3%A9",
                                                u".wma",
                                                u"mms://",
                                                u"\\\\server\\share\\",
                                                u"file://localhost/",
                                                u"Sub Dir/",
                                                u"&amp;"};
        return QString::fromUtf16(words[m_in.below(13)]);
    }

    // Writes a value and returns what it says.
    QString value()
    {
        QString said;
        for (unsigned n = m_in.below(6); n > 0; --n) {
            if (m_in.below(4) == 0)
                said += word();
            else
                said += toText(someCharacter(m_in));
        }
        const QList<uint> characters = said.toUcs4();

        // Quotes: double, single, or (sloppy) none.
        const unsigned quoting = m_in.below(m_sloppy && !said.isEmpty() ? 3 : 2);
        const char quote = quoting == 0 ? '"' : quoting == 1 ? '\'' : 0;
        const bool ansi = m_sloppy && m_in.below(4) == 0;
        QString written; // what is said, as the bytes below say it
        QByteArray bytes;
        bool afterHighByte = false;
        for (qsizetype i = 0; i < characters.size(); ++i) {
            const char32_t c = characters[i];
            const char32_t next = i + 1 < characters.size() ? characters[i + 1] : 0;
            const bool blank = c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
            bool reference = c == u'>' || (quote != 0 && c == char32_t(quote)) ||
                             (quote == 0 && (blank || c == u'"' || c == u'\''));
            if (!m_sloppy) {
                // XML: '<' and '&' only as references; a tab or line
                // break as it stands is read as a blank.
                reference = reference || c == u'<' || c == u'&' || (blank && c != u' ');
            } else if (c == u'&') {
                // A bare '&' is kept unless it starts a reference.
                reference = isAsciiAlnum(next) || next == u'#';
            }
            if (ansi && c >= 0x80 && ansiByte(c) < 0)
                reference = true;
            reference = reference || m_in.below(8) == 0;

            if (reference) {
                bytes += characterReference(c);
                afterHighByte = false;
            } else if (ansi && c >= 0x80) {
                // A high byte between ASCII bytes is never UTF-8: the value
                // is read as Windows-1252.
                if (afterHighByte) {
                    bytes += 'x';
                    written += u'x';
                }
                bytes += char(ansiByte(c));
                afterHighByte = true;
            } else {
                bytes += toText(c).toUtf8();
                afterHighByte = false;
            }
            written += toText(c);
        }
        if (quote != 0) {
            m_out += quote + bytes + quote;
            m_afterQuote = true;
        } else {
            m_out += bytes + ' ';
        }
        return written;
    }

    QByteArray characterReference(char32_t c)
    {
        switch (c) {
        case u'&':
            if (m_in.coin())
                return "&amp;";
            break;
        case u'<':
            if (m_in.coin())
                return "&lt;";
            break;
        case u'>':
            if (m_in.coin())
                return "&gt;";
            break;
        case u'"':
            if (m_in.coin())
                return "&quot;";
            break;
        case u'\'':
            if (m_in.coin())
                return "&apos;";
            break;
        default:
            break;
        }
        const unsigned form = m_in.below(4);
        const QByteArray zero = form & 2 ? "0" : "";
        if (form & 1)
            return "&#" + zero + QByteArray::number(uint(c)) + ';';
        // XML knows only a small x.
        const char *x = m_sloppy && m_in.coin() ? "&#X" : "&#x";
        return x + zero + QByteArray::number(uint(c), 16).toUpper() + ';';
    }

    ByteSource &m_in;
    const bool m_sloppy;
    QByteArray m_out;
    QStringList m_hrefs;
    bool m_afterQuote = false; // the last attribute's value was quoted
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const QString path = QStringLiteral("/home/u/Lists/") +
                         QString::fromLatin1(control & 1 ? "radio.wax" : "mix.asx");
    const bool built = (control & 2) != 0;
    const bool sloppy = (control & 4) != 0;
    const qint64 step = 1 + (control >> 3);

    QByteArray bytes;
    QStringList hrefs;
    if (built) {
        ByteSource in(data + 1, size - 1);
        Builder builder(in, sloppy);
        bytes = builder.build();
        hrefs = builder.hrefs();
    } else {
        bytes = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    }

    const QStringList entries = read(path, bytes);
    check(read(path, bytes) == entries, "the same bytes give the same entries");
    check(read(path, bytes, Delivery::Dribble, dribbleStep(control >> 3)) == entries,
          "reading a few bytes at a time gives the same entries");
    // A pipe cannot be read twice: what is not XML gives nothing there.
    const QStringList piped = read(path, bytes, Delivery::Pipe);
    check(piped.isEmpty() || piped == entries, "a pipe gives the file's entries or none");

    // The scan's own chunking, which only files of over 64 KiB reach
    // otherwise.
    const QStringList scanned = scan(bytes);
    check(scan(bytes, step) == scanned, "scanning a few bytes at a time finds the same hrefs");
    check(scanned.size() <= refTagStarts(bytes),
          "the scan finds no more hrefs than there are tags named ref");

    if (built) {
        QStringList expected;
        const QString folder = QFileInfo(path).absolutePath();
        for (const QString &href : std::as_const(hrefs)) {
            const QString entry = PlaylistEntry::Resolved(href, folder);
            if (!entry.isEmpty())
                expected << entry;
        }
        check(scanned == hrefs, "the scan of a built file finds each ref's href");
        check(entries == expected, "a built file gives the href of each ref");
        check(sloppy ? piped.isEmpty() : piped == expected,
              "a pipe gives the entries of well-formed XML and nothing else");
    }
    return 0;
}
