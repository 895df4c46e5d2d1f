// The quick XML reader (XmlFastScan) against expat (XmlEvents): on every
// document the quick one accepts, the same elements, attributes and text as
// expat gives; and XSPF files give the same entries whichever reads them,
// the documents the quick one gives up on included.

#include "playlist/playlist_entry.h"
#include "playlist/xml_events.h"
#include "playlist/xml_fast_scan.h"
#include "playlist/xspf_playlist.h"
#include "xml_event_log.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Log = XmlEventLog;

struct Outcome
{
    bool read = false; // well-formed (expat) or accepted (quick)
    QList<QByteArray> lines;
};

Outcome ByExpat(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Log log;
    const bool read = XmlEvents::Read(buffer, log);
    return {read, log.lines};
}

Outcome ByQuick(const QByteArray &bytes)
{
    Log log;
    const bool read = XmlFastScan::Read(bytes, log);
    return {read, log.lines};
}

QStringList Entries(QByteArray bytes, XspfPlaylist::Reader which)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList entries;
    XspfPlaylist::ReadWith(
        buffer, u"/home/u/Lists"_s, [&entries](QStringView entry) { entries << entry.toString(); },
        which);
    return entries;
}

// What the quick reader handed over before giving up is what expat hands
// over for the document up to there; its last text perhaps cut short.
bool IsHeadOf(const QList<QByteArray> &head, const QList<QByteArray> &lines)
{
    if (head.size() > lines.size())
        return false;
    for (qsizetype i = 0; i < head.size(); ++i) {
        const bool last = i + 1 == head.size();
        if (head[i] != lines[i] &&
            !(last && head[i].startsWith("text:") && lines[i].startsWith(head[i])))
            return false;
    }
    return true;
}

// What any document must keep: the quick reader accepts only what expat
// reads whole, and then hands over the same; when it gives up it has handed
// over the head of what expat hands over; the entries never differ.
void ExpectSame(const QByteArray &bytes)
{
    const Outcome quick = ByQuick(bytes);
    const Outcome expat = ByExpat(bytes);
    if (quick.read) {
        EXPECT_TRUE(expat.read) << bytes.toStdString();
        EXPECT_EQ(quick.lines, expat.lines) << bytes.toStdString();
    } else {
        EXPECT_TRUE(IsHeadOf(quick.lines, expat.lines)) << bytes.toStdString();
    }
    EXPECT_EQ(Entries(bytes, XspfPlaylist::Reader::Quickest),
              Entries(bytes, XspfPlaylist::Reader::Expat))
        << bytes.toStdString();
}

struct Case
{
    const char *what;
    QByteArray document;
};

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>";
const QByteArray kTail = "</trackList></playlist>\n";

QByteArray Track(const QByteArray &location)
{
    return kHead + "<track><location>" + location + "</location></track>" + kTail;
}

TEST(XmlFastScan, ReadsPlainDocumentsAsExpatDoes)
{
    const Case cases[] = {
        {"a plain playlist", Track("file:///music/a%20b.mp3")},
        {"a byte-order mark", "\xEF\xBB\xBF" + Track("a.mp3")},
        {"no declaration", "<playlist><track><location>a.mp3</location></track></playlist>"},
        {"declared Latin-1 (the bytes are UTF-8 all the same)",
         "<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?><p><track><location>"
         "\xC3\xA9.mp3</location></track></p>"},
        {"entities and references", Track("&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x1D11E;")},
        {"a reference to CR stays CR", Track("a&#13;b&#xD;&#10;c")},
        {"line ends", Track("a\r\nb\rc\nd")},
        {"CDATA with line ends and markup", Track("<![CDATA[a<b>&amp;\r\nc\r]]]]>")},
        {"comments and processing instructions between pieces",
         Track("a<!-- c - d -->b<?pi x?>c<?pi?>d<!---->")},
        {"characters of every length", Track("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\x7F")},
        {"']' and '>' alone in text", Track("a]b>c]]d")},
        {"attributes, blanks in them made spaces",
         "<p a=\"1\tx\r\ny\nz\" b='&#9;&#10;&lt;' c = \"\" xml:lang=\"en\"><t x:q=\"1\" "
         "xmlns:x=\"urn:x\"/></p>"},
        {"prefixes bound on the element and above",
         "<x:p xmlns:x=\"urn:x\"><x:track><y:location xmlns:y=\"urn:y\">a</y:location>"
         "</x:track></x:p>"},
        {"a default namespace undone", "<p xmlns=\"urn:p\"><q xmlns=\"\">a</q></p>"},
        {"an empty root", "<p/>"},
        {"names with dots, dashes and digits", "<p-1.a_b><_c.2/></p-1.a_b >"},
        {"misc after the root", "<p/>\r\n<!-- end --><?pi?>\n"},
        {"a target that starts with xml", "<?xml-stylesheet href='a'?><p/>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome quick = ByQuick(c.document);
        const Outcome expat = ByExpat(c.document);
        EXPECT_TRUE(expat.read);
        EXPECT_TRUE(quick.read) << "given up";
        EXPECT_EQ(quick.lines, expat.lines);
        ExpectSame(c.document);
    }
}

TEST(XmlFastScan, GivesUpWhereExpatDecides)
{
    const Case cases[] = {
        {"a DOCTYPE", "<!DOCTYPE p [<!ENTITY e 'x'>]><p>&e;</p>"},
        {"an unknown entity", Track("a&nbsp;b")},
        {"a mismatched end tag", kHead + "<track><location>a</location></track></trackLis>"},
        {"cut short", Track("a.mp3").first(kHead.size() + 30)},
        {"an unbound prefix", "<p><q:r/></p>"},
        {"an unbound attribute prefix", "<p q:a='1'/>"},
        {"a prefix unbound", "<p xmlns:q=''/>"},
        {"a reserved prefix declared", "<p xmlns:xml='urn:x'/>"},
        {"an attribute twice", "<p a='1' a='2'/>"},
        {"one name twice through two prefixes",
         "<p xmlns:a='urn:x' xmlns:b='urn:x' a:n='1' b:n='2'/>"},
        {"a name with two colons", "<a:b:c xmlns:a='u'/>"},
        {"a name that is not ASCII", "<p\xC3\xA9/>"},
        {"a control character", Track("a\x01")},
        {"a reference to no character", Track("&#0;")},
        {"a reference to a surrogate", Track("&#xD800;")},
        {"']]>' in text", Track("a]]>b")},
        {"'--' in a comment", "<p><!-- a -- b --></p>"},
        {"'<' in an attribute", "<p a='<'/>"},
        {"a second root", "<p/><q/>"},
        {"text after the root", "<p/>x"},
        {"no root", "<!-- only -->"},
        {"a PI called xml", "<p><?xml version='1.0'?></p>"},
        {"a declaration with a wrong version", "<?xml version='1.1'?><p/>"},
        {"a declaration out of order", "<?xml encoding='UTF-8' version='1.0'?><p/>"},
        {"Windows-1252 text", Track("caf\xE9.mp3")},
        {"UTF-16", QByteArray("\xFF\xFE<\0p\0/\0>\0", 10)},
        {"a U+FFFF", Track("\xEF\xBF\xBF")},
        {"nothing", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(ByQuick(c.document).read);
        ExpectSame(c.document);
    }
}

// Builds a small document from a list of choices: mostly the constructs the
// quick reader takes, now and then one it gives up on or a fault.
class Builder
{
public:
    explicit Builder(const std::vector<uint8_t> &choices) : m_choices(choices) {}

    QByteArray Build()
    {
        static const char *const prologs[] = {
            "",
            "\xEF\xBB\xBF",
            "<?xml version=\"1.0\"?>\n",
            "<?xml version='1.0' encoding='utf-8' standalone=\"no\" ?>",
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n",
            "<!-- c -->\n<?pi a?>",
            "<!DOCTYPE playlist>",
            "<?xml version=\"1.0\"encoding=\"UTF-8\"?>"};
        m_out += Pick(prologs);
        Element(0);
        static const char *const epilogs[] = {"", "\n", "<!-- e -->", "<?e?>\r\n", "x", "<q/>"};
        m_out += Pick(epilogs);
        return m_out;
    }

private:
    unsigned Next(unsigned below)
    {
        return m_at < m_choices.size() ? m_choices[m_at++] % below : 0;
    }

    template <size_t N> const char *Pick(const char *const (&from)[N])
    {
        // The first half of each list is more likely than the rest.
        const unsigned roll = Next(4 * N);
        return from[roll < 2 * N ? roll % ((N + 1) / 2) : roll % N];
    }

    void Element(int depth)
    {
        static const char *const names[] = {"track",      "location",  "playlist",   "x:track",
                                            "x:location", "extension", "Location",   "y:t",
                                            "trackList",  "a.b-c_1",   "q:location", "x:a:b"};
        static const char *const attributes[] = {"",
                                                 " xmlns:x=\"urn:x\"",
                                                 " id='1'",
                                                 " a=\"&lt;\tb\r\nc&#10;\"",
                                                 " xmlns=\"urn:p\"",
                                                 " xml:lang='en'",
                                                 " x:a='1' xmlns:x='u'",
                                                 " xmlns:y='urn:y'",
                                                 " a='1' a='2'",
                                                 " b='<'",
                                                 " xmlns:x=''",
                                                 " c='&unknown;'"};
        const QByteArray name = Pick(names);
        m_out += '<' + name + Pick(attributes) + Pick(attributes);
        if (depth > 3 || Next(6) == 0) {
            m_out += "/>";
            return;
        }
        m_out += '>';
        for (unsigned n = Next(5); n > 0; --n) {
            if (Next(3) == 0)
                Element(depth + 1);
            else
                Text();
        }
        // Now and then the wrong end tag, or none.
        const unsigned end = Next(40);
        if (end == 0)
            return;
        m_out += "</" + (end == 1 ? QByteArray("other") : name) + (end == 2 ? " >" : ">");
    }

    void Text()
    {
        static const char *const pieces[] = {"file:///a/b.mp3",
                                             "a b",
                                             "&amp;",
                                             "&lt;&gt;",
                                             "&quot;&apos;",
                                             "&#65;",
                                             "&#x1F600;",
                                             "\r\n",
                                             "\r",
                                             "\n\t ",
                                             "\xC3\xA9",
                                             "\xE2\x82\xAC",
                                             "<![CDATA[<x>\r\n]]>",
                                             "<!-- c -->",
                                             "<?p d?>",
                                             "]",
                                             "]]",
                                             "&#13;",
                                             "%20",
                                             ">",
                                             "&nbsp;",
                                             "]]>",
                                             "&#0;",
                                             "\x01",
                                             "\xE9",
                                             "<!-- a--b -->",
                                             "&#xD800;",
                                             "<?xml v?>",
                                             "\xEF\xBF\xBE",
                                             "<!x>"};
        m_out += Pick(pieces);
    }

    const std::vector<uint8_t> &m_choices;
    size_t m_at = 0;
    QByteArray m_out;
};

RC_GTEST_PROP(XmlFastScan, AcceptsOnlyWhatExpatReadsAndGivesTheSame,
              (const std::vector<uint8_t> &choices))
{
    const QByteArray bytes = Builder(choices).Build();
    const Outcome quick = ByQuick(bytes);
    RC_TAG(quick.read ? "quick" : "given up");
    const Outcome expat = ByExpat(bytes);
    if (quick.read) {
        RC_ASSERT(expat.read);
        RC_ASSERT(quick.lines == expat.lines);
    } else {
        RC_ASSERT(IsHeadOf(quick.lines, expat.lines));
    }
    RC_ASSERT(Entries(bytes, XspfPlaylist::Reader::Quickest) ==
              Entries(bytes, XspfPlaylist::Reader::Expat));
}

// A location taken from its bytes (ResolveFileUri) is what Resolve makes of
// its text, as the XSPF reader asks it, whenever ResolveFileUri takes it.
RC_GTEST_PROP(XmlFastScan, FileUrisFromTheirBytesResolveAsTheirText,
              (const std::vector<uint8_t> &choices))
{
    static const char *const pieces[] = {"file:///",
                                         "FiLe:///",
                                         "file://",
                                         "file:",
                                         "/",
                                         "a",
                                         "%20",
                                         "%0A",
                                         "%0d",
                                         "%zz",
                                         "%",
                                         "%C3%A9",
                                         "%E9",
                                         "?",
                                         "#",
                                         " ",
                                         "\xC3\xA9",
                                         "\t",
                                         "C:",
                                         "/C:/",
                                         "\xEF\xBB\xBF",
                                         "..",
                                         "\xE2\x80\x83",
                                         "\n"};
    // Most texts are file URIs, as most locations are.
    QByteArray utf8 = !choices.empty() && choices[0] % 4 != 0 ? "file:///" : "";
    for (const uint8_t choice : choices)
        utf8 += pieces[choice % std::size(pieces)];
    QString storage;
    const std::optional<QStringView> fast = PlaylistEntry::ResolveFileUri(utf8, storage);
    RC_TAG(fast ? "from bytes" : "left to Resolve");
    if (!fast)
        return;
    const QString fastEntry = fast->toString();
    const QString text = XmlEvents::Decoded(utf8);
    const auto form = QStringView(text).trimmed().contains(u' ')
                          ? PlaylistEntry::Form::Path
                          : PlaylistEntry::Form::UriReference;
    QString resolveStorage;
    RC_ASSERT(fastEntry ==
              PlaylistEntry::Resolve(text, u"/home/u/Lists"_s, resolveStorage, form).toString());
}

} // namespace
