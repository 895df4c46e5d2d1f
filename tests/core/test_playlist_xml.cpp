// The XML under XSPF and ASX playlists (XmlEvents): entity expansion held to
// a limit, nothing outside the file ever read, tokens longer than one piece
// of text, and which ASX files are read as XML and which are scanned.

#include "playlist/playlist_formats.h"
#include "playlist/xml_events.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kFolder = u"/home/u/Lists"_s;

QStringList ReadAs(const QString &name, const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QStringList entries;
    PlaylistFormats::Read(buffer, kFolder + u'/' + name,
                          [&entries](QStringView entry) { entries << entry.toString(); });
    return entries;
}

// Counts what the parser hands over.
class Tally : public XmlEvents::Handler
{
public:
    void StartElement(QByteArrayView, const XmlEvents::Attributes &attributes) override
    {
        ++elements;
        for (qsizetype i = 0; i < attributes.Count(); ++i)
            textBytes += attributes.Value(i).size();
    }
    void EndElement() override {}
    void Text(QByteArrayView text) override { textBytes += text.size(); }

    qsizetype elements = 0;
    qsizetype textBytes = 0; // text and attribute values, entities expanded
};

struct Outcome
{
    bool wellFormed = false;
    QString fault;
    Tally tally;
};

Outcome ReadEvents(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    Outcome outcome;
    outcome.wellFormed = XmlEvents::Read(buffer, outcome.tally, &outcome.fault);
    return outcome;
}

// Ten entities, each ten of the one before: "&lol9;" stands for a thousand
// million "lol".
QByteArray Laughs()
{
    QByteArray dtd = "<!DOCTYPE playlist [\n<!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level < 10; ++level) {
        dtd += "<!ENTITY lol" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            dtd += "&lol" + QByteArray::number(level - 1) + ';';
        dtd += "\">\n";
    }
    return dtd + "]>\n";
}

} // namespace

// A file whose entities would expand to gigabytes is refused as soon as they
// have grown well past the file: its expansion is never held, the reader
// says why it stopped, and the playlist keeps only the tracks read before.
TEST(PlaylistXml, EntityExpansionFarPastTheFileIsRefusedEarly)
{
    const QByteArray tenThousand(10000, 'x');
    struct Case
    {
        const char *what;
        QByteArray bytes;
        qsizetype mostEntries;
    };
    const Case cases[] = {
        {"nested entities in text",
         Laughs() + "<playlist><trackList><track><location>/m/&lol9;.mp3</location></track>"
                    "</trackList></playlist>",
         0},
        {"nested entities in an attribute",
         Laughs() + "<playlist><trackList><track a=\"&lol9;\"/></trackList></playlist>", 0},
        // One large entity referenced over and over: no nesting at all. Its
        // first tracks come before the limit.
        {"one large entity many times",
         "<!DOCTYPE playlist [<!ENTITY big \"" + tenThousand + "\">]>\n<playlist>" +
             QByteArray("<track><location>&big;&big;&big;&big;&big;</location></track>")
                 .repeated(2000) +
             "</playlist>",
         40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = ReadEvents(c.bytes);
        EXPECT_FALSE(outcome.wellFormed);
        EXPECT_TRUE(outcome.fault.contains(u"amplification"_s)) << outcome.fault.toStdString();
        // The limit holds from 1 MiB of text on; the full expansion would be
        // a hundred megabytes or three thousand.
        EXPECT_LT(outcome.tally.textBytes, qsizetype(4) * 1024 * 1024);
        EXPECT_LE(ReadAs(u"laughs.xspf"_s, c.bytes).size(), c.mostEntries);
    }
}

// Entities used as writers use them, for a folder every location shares,
// are expanded however many tracks there are.
TEST(PlaylistXml, EntitiesWithinTheLimitAreExpanded)
{
    const QByteArray folder = "/home/u/Music/" + QByteArray(200, 'f');
    QByteArray bytes = "<!DOCTYPE playlist [<!ENTITY music \"" + folder + "\">]>\n<playlist>\n";
    QStringList expected;
    for (int i = 0; i < 10000; ++i) {
        bytes += "<track><location>&music;/" + QByteArray::number(i) + ".ogg</location></track>\n";
        expected << QString::fromLatin1(folder + '/' + QByteArray::number(i) + ".ogg");
    }
    bytes += "</playlist>\n";
    // Two megabytes from the entity, several times the file's own bytes.
    EXPECT_EQ(ReadAs(u"music.xspf"_s, bytes), expected);
}

// An external DTD, an external entity and an external parameter entity name
// files that would change the entries if they were read; none is.
TEST(PlaylistXml, NothingOutsideTheFileIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    write(u"secret.txt"_s, "/m/secret.mp3");
    write(u"outside.dtd"_s,
          "<!ENTITY outside \"/m/from-outside\">\n<!ATTLIST ref href CDATA \"/m/default.wma\">\n");
    const QByteArray dtd = QUrl::fromLocalFile(dir.filePath(u"outside.dtd"_s)).toEncoded();
    const QByteArray secret = QUrl::fromLocalFile(dir.filePath(u"secret.txt"_s)).toEncoded();
    const QByteArray doctype =
        "<!DOCTYPE playlist SYSTEM \"" + dtd + "\" [\n<!ENTITY secret SYSTEM \"" + secret +
        "\">\n<!ENTITY % outsideToo SYSTEM \"" + dtd + "\">\n%outsideToo;\n]>\n";
    struct Case
    {
        const char *name;
        QByteArray body;
        QStringList entries;
    };
    const Case cases[] = {
        {"list.xspf",
         "<playlist><trackList>\n<track><location>/m/a.mp3&secret;</location></track>\n"
         "<track><location>&outside;/m/b.mp3</location></track>\n</trackList></playlist>\n",
         {u"/m/a.mp3"_s, u"/m/b.mp3"_s}},
        // No default href from the outside DTD, no text from the secret.
        {"list.asx",
         "<asx><title>&secret;</title><ref/><ref href=\"/m/c.wma\"/></asx>\n",
         {u"/m/c.wma"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        write(QString::fromLatin1(c.name), doctype + c.body);
        QStringList entries;
        ASSERT_TRUE(PlaylistFormats::Read(
            path, [&entries](QStringView entry) { entries << entry.toString(); }));
        EXPECT_EQ(entries, c.entries);
        EXPECT_TRUE(ReadEvents(doctype + c.body).wellFormed);
    }
}

// A comment, a tag or a text far longer than one piece of the file is read
// whole, and what follows it is read.
TEST(PlaylistXml, TokensLongerThanOnePieceAreReadWhole)
{
    const QByteArray half = QByteArray(qsizetype(1500) * 1024, 'a');
    const QByteArray longPath = "/m/" + QByteArray(qsizetype(300) * 1024, 'p') + ".mp3";
    EXPECT_EQ(ReadAs(u"c.xspf"_s, "<playlist><!--" + half + "\n" + half +
                                      "--><track><location>/m/a.mp3</location></track>"
                                      "<track><location>" +
                                      longPath + "</location></track></playlist>"),
              (QStringList{u"/m/a.mp3"_s, QString::fromLatin1(longPath)}));
    EXPECT_EQ(ReadAs(u"t.asx"_s, "<asx><ref title=\"" + half + half + "\" href=\"" + longPath +
                                     "\"/><ref href=\"/m/b.wma\"/></asx>"),
              (QStringList{QString::fromLatin1(longPath), u"/m/b.wma"_s}));
}

// An ASX file that is well-formed XML is read as XML: a ref in a CDATA
// section is text, and a tab in a value is a blank. One fault anywhere, and
// the whole file is scanned instead, which takes every tag named ref as it
// stands.
TEST(PlaylistXml, AWellFormedAsxIsReadAsXmlAndAnyOtherScanned)
{
    const QByteArray body = "<entry><ref href=\"/m/a\tb.wma\"/></entry>\n"
                            "<![CDATA[ -> <ref href=\"/m/in-cdata.wma\"/> ]]>\n";
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QStringList entries;
    };
    const Case cases[] = {
        {"well-formed", "<asx>" + body + "</asx>", {u"/m/a b.wma"_s}},
        {"a bare ampersand",
         "<asx><title>Rock & Roll</title>" + body + "</asx>",
         {u"/m/a\tb.wma"_s, u"/m/in-cdata.wma"_s}},
        {"a prefix no xmlns binds",
         "<asx><x:title/>" + body + "</asx>",
         {u"/m/a\tb.wma"_s, u"/m/in-cdata.wma"_s}},
        {"a control character",
         "<asx><title>\x01</title>" + body + "</asx>",
         {u"/m/a\tb.wma"_s, u"/m/in-cdata.wma"_s}},
        {"an end tag in another case",
         "<asx>" + body + "</ASX>",
         {u"/m/a\tb.wma"_s, u"/m/in-cdata.wma"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadAs(u"mix.asx"_s, c.bytes), c.entries);
    }
}
