// Playlists of other players: the reader each extension picks, the entries it
// finds in files as real programs write them (quirks included), how paths and
// URIs become entries, damaged files, and saving as M3U.

#include "playback/audio_types.h"
#include "playlist/asx_scan.h"
#include "playlist/playlist_entry.h"
#include "playlist/playlist_formats.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <string_view>

using namespace Qt::StringLiterals;
using namespace std::string_view_literals;

namespace {

// Every playlist below lies in this folder; relative entries resolve there.
const QString kFolder = u"/home/u/Lists"_s;

// A file that arrives a few bytes at a time, as a pipe or a slow disk may
// hand it over.
class Trickle : public QBuffer
{
public:
    explicit Trickle(qint64 bytesPerRead) : m_bytesPerRead(bytesPerRead) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        return QBuffer::readData(data, qMin(maxSize, m_bytesPerRead));
    }

private:
    qint64 m_bytesPerRead;
};

QStringList ReadAs(const QString &name, const QByteArray &bytes, qint64 bytesPerRead = 1 << 20)
{
    Trickle buffer(bytesPerRead);
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList entries;
    PlaylistFormats::Read(buffer, kFolder + u'/' + name,
                          [&entries](QStringView entry) { entries << entry.toString(); });
    return entries;
}

QByteArray BytesOf(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

struct FileCase
{
    const char *name; // the file's name: its extension picks the reader
    std::string_view bytes;
    QStringList entries;
};

// Each row is a file as a program or a person writes it.
const FileCase kFiles[] = {
    // M3U: directives skipped, blanks trimmed, empty lines dropped.
    {"extended.m3u",
     "#EXTM3U\r\n#EXTINF:215,Artist - Title\r\n/music/a.mp3\r\n"
     "#EXTINF:-1,Live Stream\r\nhttp://radio.example/live.mp3\r\n\r\n   /music/b.ogg  \r\n"sv,
     {u"/music/a.mp3"_s, u"http://radio.example/live.mp3"_s, u"/music/b.ogg"_s}},
    // Windows: CR LF, Windows-1252 bytes, drive paths, relative paths with '\'.
    {"winamp.m3u",
     "#EXTM3U\r\nC:\\Music\\Caf\xE9.mp3\r\n..\\Other\\x.wma\r\nSub\\y.mp3\r\n"sv,
     {u"C:\\Music\\Café.mp3"_s, u"/home/u/Other/x.wma"_s, u"/home/u/Lists/Sub/y.mp3"_s}},
    // Linux and macOS: LF alone, CR alone; relative paths against the list.
    {"linux.m3u",
     "../Music/x.flac\nSub Dir/y.opus\n./z.wv\n"sv,
     {u"/home/u/Music/x.flac"_s, u"/home/u/Lists/Sub Dir/y.opus"_s, u"/home/u/Lists/z.wv"_s}},
    {"classic-mac.m3u", "/m/a.mp3\r/m/b.mp3\r"sv, {u"/m/a.mp3"_s, u"/m/b.mp3"_s}},
    // File URIs: %20, UTF-8 escapes, localhost, one slash, another host,
    // scheme in capitals, Windows-1252 escapes, a Windows drive.
    {"uris.m3u",
     "file:///home/u/My%20Music/Caf%C3%A9.flac\nfile://localhost/home/u/a.ogg\n"
     "file:/home/u/b.mp3\nfile://server/share/c.mp3\nFILE:///home/u/Caf%E9.mp3\n"
     "file:///C:/Music/d.mp3\nfile:///home/u/Caf\xC3\xA9 raw.m4a\n"sv,
     {u"/home/u/My Music/Café.flac"_s, u"/home/u/a.ogg"_s, u"/home/u/b.mp3"_s,
      u"file://server/share/c.mp3"_s, u"/home/u/Café.mp3"_s, u"C:/Music/d.mp3"_s,
      u"/home/u/Café raw.m4a"_s}},
    // M3U8 is UTF-8 even where the bytes are not.
    {"utf8.m3u8",
     "\xEF\xBB\xBF#EXTM3U\n/m/Caf\xC3\xA9.flac\n/m/bad\xE9.mp3\n"sv,
     {u"/m/Café.flac"_s, u"/m/bad\uFFFD.mp3"_s}},
    {"CAPITALS.M3U", "#EXTM3U\r\n/m/a.mp3\r\n"sv, {u"/m/a.mp3"_s}},

    // PLS: only FileN counts, in the order of N; NumberOfEntries is not trusted.
    {"radio.pls",
     "[playlist]\r\nNumberOfEntries=3\r\nFile1=/m/a.mp3\r\nTitle1=A\r\nLength1=215\r\n"
     "File2=http://radio.example:8000/\r\nTitle2=Radio\r\nLength2=-1\r\n"
     "File3=rel/c.ogg\r\nVersion=2\r\n"sv,
     {u"/m/a.mp3"_s, u"http://radio.example:8000/"_s, u"/home/u/Lists/rel/c.ogg"_s}},
    {"shuffled.pls",
     "[Playlist]\nfile3 = /m/c.mp3\nFile1=/m/a.mp3\nNumberOfEntries=9\nFILE10=/m/j.mp3\n"
     "File=/m/no-number.mp3\nFilex=/m/not-a-number.mp3\nFile2=\nTitle1=x=y\n"
     "File1=/m/a-again.mp3\n"sv,
     {u"/m/a.mp3"_s, u"/m/a-again.mp3"_s, u"/m/c.mp3"_s, u"/m/j.mp3"_s}},
    {"uri.pls", "[playlist]\nFile1=file:///m/a%20b.mp3\n"sv, {u"/m/a b.mp3"_s}},
    // Values in quotes are taken without them; quotes inside a value stay.
    {"quoted.pls",
     "[playlist]\r\nFile1=\"file:///music/a.mp3\"\r\nFile2 = 'http://radio.example/live' \r\n"
     "File3=\" /m/c d.mp3 \"\r\nFile4=\"\"\r\nFile5=/m/it's \"it\".mp3\r\n"
     "File6='/m/x\"y.mp3'\r\nFile7=\"/m/mixed.mp3'\r\n"sv,
     {u"/music/a.mp3"_s, u"http://radio.example/live"_s, u"/m/c d.mp3"_s, u"/m/it's \"it\".mp3"_s,
      u"/m/x\"y.mp3"_s, u"/home/u/Lists/\"/m/mixed.mp3'"_s}},

    // XSPF: the first location of each track, namespace and titles around it.
    {"tracks.xspf",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
     "  <title>Mix</title><location>http://example.com/this-list.xspf</location>\n"
     "  <extension application=\"y\"><track><location>/m/kept-by-y.mp3</location></track>"
     "</extension>\n"
     "  <trackList>\n"
     "    <track><title>One</title><location>file:///m/a%20b.flac</location></track>\n"
     "    <track><location>Music/Caf%C3%A9.ogg</location>"
     "<location>file:///m/second-choice.ogg</location></track>\n"
     "    <track><title>No location</title></track>\n"
     "    <track><location>\n  http://example.com/x.mp3?a=1&amp;b=2\n  </location></track>\n"
     "    <track><extension application=\"x\"><location>/m/inside-extension.mp3</location>"
     "</extension><location>/m/d.mp3</location></track>\n"
     "  </trackList>\n</playlist>\n"sv,
     {u"/m/a b.flac"_s, u"/home/u/Lists/Music/Café.ogg"_s, u"http://example.com/x.mp3?a=1&b=2"_s,
      u"/m/d.mp3"_s}},
    // Entities of the file's own DTD, declared directly or through a
    // parameter entity, are expanded.
    {"entities.xspf",
     "<!DOCTYPE playlist [<!ENTITY % decl \"<!ENTITY music '/home/u/Music'>\"> %decl;\n"
     "<!ENTITY live \"http://radio.example/live\">]>\n"
     "<playlist><trackList><track><location>&music;/a.ogg</location></track>"
     "<track><location>&live;</location></track></trackList></playlist>"sv,
     {u"/home/u/Music/a.ogg"_s, u"http://radio.example/live"_s}},
    // Plain paths where URIs belong, as some writers put them.
    {"plain.xspf",
     "<playlist><trackList><track><location>../up.mp3</location></track>"
     "<track><location>Sub Dir/100%20 live.mp3</location></track>"
     "</trackList></playlist>"sv,
     {u"/home/u/up.mp3"_s, u"/home/u/Lists/Sub Dir/100%20 live.mp3"_s}},
    // Windows-1252 under a declaration of UTF-8, and a stray byte: each
    // spoils nothing but its own line.
    {"mislabelled.xspf",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist><trackList>\n"
     "<track><location>/m/Caf\xE9.mp3</location></track>\n"
     "<track><location>/m/Caf\xC3\xA9.ogg</location></track>\n"
     "<track><title>\x81</title><location>/m/c.flac</location></track>\n"
     "</trackList></playlist>\n"sv,
     {u"/m/Café.mp3"_s, u"/m/Café.ogg"_s, u"/m/c.flac"_s}},
    {"latin1.xspf",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<playlist><trackList>"
     "<track><location>/m/Caf\xE9.mp3</location></track></trackList></playlist>"sv,
     {u"/m/Café.mp3"_s}},
    // Whatever follows the damage is not read; what came before stays.
    {"garbage-after.xspf",
     "<playlist><trackList><track><location>/m/a.mp3</location></track>\n"
     "\x01\xFF<<&&\0 </x>"sv,
     {u"/m/a.mp3"_s}},
    // Cut off in the second track: the first stays.
    {"truncated.xspf",
     "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>/m/a.mp3</location>"
     "</track><track><location>/m/b."sv,
     {u"/m/a.mp3"_s}},
    // Faults of the XML inside the second track: the first stays.
    {"unbound-prefix.xspf",
     "<playlist><track><location>/m/a.mp3</location></track>"
     "<x:track><location>/m/b.mp3</location></x:track></playlist>"sv,
     {u"/m/a.mp3"_s}},
    {"control-character.xspf",
     "<playlist><track><location>/m/a.mp3</location></track>"
     "<track><location>/m/\x01b.mp3</location></track></playlist>"sv,
     {u"/m/a.mp3"_s}},
    {"misspelt-end-tag.xspf",
     "<playlist><track><location>/m/a.mp3</location></track>"
     "<track><location>/m/b.mp3</locatoin></track></playlist>"sv,
     {u"/m/a.mp3"_s}},
    // A U+FEFF that starts a text is a character of it, no byte-order mark.
    {"feff.xspf",
     "\xEF\xBB\xBF<playlist><track><location>\xEF\xBB\xBF/m/a.mp3</location></track>"
     "<track><location>&#xFEFF;b.mp3</location></track></playlist>"sv,
     {u"/home/u/Lists/\uFEFF/m/a.mp3"_s, u"/home/u/Lists/\uFEFFb.mp3"_s}},
    {"feff.asx",
     "<asx><ref href=\"\xEF\xBB\xBF"
     "c.wma\"/></asx>"sv,
     {u"/home/u/Lists/\uFEFFc.wma"_s}},

    // ASX: every ref's href, names in any case, entryref left out.
    {"mixed.asx",
     "<ASX version=\"3.0\">\r\n<Title>Mix</Title>\r\n"
     "<Entry><Title>A</Title><Ref href=\"C:\\Music\\a.wma\"/></Entry>\r\n"
     "<ENTRY><REF HREF=\"http://example.com/b.asf\"/></ENTRY>\r\n"
     "<entry><ref href=\"file:///m/c%20d.mp3\"/><ref href=\"e.mp3\"/></entry>\r\n"
     "<EntryRef href=\"other.asx\"/>\r\n</ASX>\r\n"sv,
     {u"C:\\Music\\a.wma"_s, u"http://example.com/b.asf"_s, u"/m/c d.mp3"_s,
      u"/home/u/Lists/e.mp3"_s}},
    // Not XML at all: unquoted values, unclosed refs, tags closed in another
    // case, a bare '&', a comment, single quotes.
    {"sloppy.asx",
     "<asx version=3.0>\r\n<entry><ref href=C:\\Music\\a.wma></entry>\r\n"
     "<Entry><Ref HREF=\"b & c.wma\"/></ENTRY>\r\n"
     "<!-- <ref href=\"commented-out.wma\"/> -->\r\n"
     "<entry><ref href='d.wma' /></entry>\r\n"
     "<ENTRY><REF HREF=\"e&amp;f&#233;.wma\"/>\r\n<ref\r\n href = g.wma/>\r\n</asx>"sv,
     {u"C:\\Music\\a.wma"_s, u"/home/u/Lists/b & c.wma"_s, u"/home/u/Lists/d.wma"_s,
      u"/home/u/Lists/e&fé.wma"_s, u"/home/u/Lists/g.wma"_s}},
    // Windows-1252 without a declaration is no XML either.
    {"ansi.asx",
     "<asx><entry><ref href=\"C:\\Music\\Caf\xE9.wma\"/></entry></asx>"sv,
     {u"C:\\Music\\Café.wma"_s}},
    // Whatever follows the root decides, however the bytes arrive: a second
    // root makes the file loose markup, a comment does not.
    {"two-roots.asx",
     "<asx><entry><ref href=\"/m/a.wma\"/></entry></asx>\n"
     "<asx><entry><ref href=\"/m/b.wma\"/></entry></asx>\n"sv,
     {u"/m/a.wma"_s, u"/m/b.wma"_s}},
    {"trailing-comment.asx",
     "<asx><entry><ref href=\"/m/a.wma\"/></entry></asx>\n"
     "<!-- <ref href=\"/m/old.wma\"/> --> <?done?>\n"sv,
     {u"/m/a.wma"_s}},
    {"utf16.asx",
     "\xFF\xFE<\0a\0s\0x\0>\0<\0r\0e\0f\0 \0h\0r\0e\0f\0=\0\"\0/\0\xE9\0\"\0/\0>\0"
     "<\0/\0a\0s\0x\0>\0"sv,
     {u"/é"_s}},
    {"radio.wax",
     "<asx version=\"3.0\"><entry><ref href=\"mms://example.com/live\"/></entry></asx>"sv,
     {u"mms://example.com/live"_s}},
    // The INI form radio stations serve: no markup at all.
    {"station.asx",
     "[Reference]\r\nRef1=http://195.245.168.21/antena3?MSWMExt=.asf\r\n"
     "Ref2=http://195.245.168.21:80/antena3?MSWMExt=.asf\r\n"sv,
     {u"http://195.245.168.21/antena3?MSWMExt=.asf"_s,
      u"http://195.245.168.21:80/antena3?MSWMExt=.asf"_s}},
    // The same as people write it: a byte-order mark, comments and blank
    // lines first, names in any case, blanks and quotes around values, the
    // numbers out of order; only the references count.
    {"by-hand.ASX",
     "\xEF\xBB\xBF; Radio\n# made by hand\n\n  [reference]  \nREF2 = 'http://b.example/live'\n"
     "ref1=\"C:\\Radio\\a.asf\"\nRef10=rel/c.asf\nRef=no-number.asf\nTitle1=A\n"
     "[Options]\nRef3=http://not-a-reference.example/\n"sv,
     {u"C:\\Radio\\a.asf"_s, u"http://b.example/live"_s, u"/home/u/Lists/rel/c.asf"_s}},
    {"options-only.wax", "[Options]\nRef1=http://not-a-reference.example/\n"sv, {}},
    // Markup that only mentions a group is still markup.
    {"mentions-a-group.asx",
     "<asx><!--\n[Reference]\nRef1=/m/no.wma\n--><entry><ref href=\"/m/a.wma\"/></entry></asx>"sv,
     {u"/m/a.wma"_s}},

    // The player's own files, and any other name, go through the line reader
    // alone: nothing is skipped, resolved or trimmed.
    {"own.ply",
     "#EXTM3U\r\nfile:///m/a.mp3\r\n../rel.mp3\n  /m/b.mp3\r\n"sv,
     {u"#EXTM3U"_s, u"file:///m/a.mp3"_s, u"../rel.mp3"_s, u"  /m/b.mp3"_s}},
    {"notes.txt", "../rel.mp3\r\n"sv, {u"../rel.mp3"_s}},

    // Files that are not what they claim, or hold nothing useful.
    {"mp3-named.xspf", "ID3\x03\0\0\0\0\0\0\xFF\xFB\x90\x64"sv, {}},
    {"nul.asx", "\0\0\0<\0r\0e\0f\0>\0\0"sv, {}},
    {"nul.pls", "\0\0\0\0\n\0File1\0=\0\n"sv, {}},
    {"text.xspf", "just some words\n"sv, {}},
    {"empty.m3u", ""sv, {}},
    {"cut-in-a-tag.asx",
     "<asx><entry><ref href=\"/m/a.wma\"/></entry><entry><ref hr"sv,
     {u"/m/a.wma"_s}},
};

} // namespace

TEST(PlaylistFormats, EachFileGivesItsEntriesInOrder)
{
    for (const FileCase &file : kFiles) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(ReadAs(QString::fromLatin1(file.name), BytesOf(file.bytes)), file.entries);
        // However the bytes arrive: a byte-order mark, a UTF-8 character or a
        // UTF-16 unit split between reads is read all the same.
        for (const qint64 bytesPerRead : {1, 2, 3})
            EXPECT_EQ(ReadAs(QString::fromLatin1(file.name), BytesOf(file.bytes), bytesPerRead),
                      file.entries)
                << bytesPerRead << " bytes a read";
    }
}

TEST(PlaylistFormats, PathsAndUrisBecomeEntries)
{
    struct Case
    {
        QString text;
        PlaylistEntry::Form form;
        QString entry;
    };
    using F = PlaylistEntry::Form;
    const Case cases[] = {
        {u""_s, F::Path, QString()},
        {u" \t "_s, F::Path, QString()},
        {u"  /m/a b.mp3 \t"_s, F::Path, u"/m/a b.mp3"_s},
        {u"C:\\Music\\a.mp3"_s, F::Path, u"C:\\Music\\a.mp3"_s},
        {u"c:/Music/a.mp3"_s, F::Path, u"c:/Music/a.mp3"_s},
        {u"\\\\server\\share\\a.mp3"_s, F::Path, u"\\\\server\\share\\a.mp3"_s},
        {u"a.mp3"_s, F::Path, u"/home/u/Lists/a.mp3"_s},
        {u"../../../a.mp3"_s, F::Path, u"/a.mp3"_s},
        {u"x%20y.mp3"_s, F::Path, u"/home/u/Lists/x%20y.mp3"_s},
        {u"x%20y.mp3"_s, F::UriReference, u"/home/u/Lists/x y.mp3"_s},
        {u"%2Fabs%20x.ogg"_s, F::UriReference, u"/abs x.ogg"_s},
        {u"http://h/x.mp3"_s, F::Path, u"http://h/x.mp3"_s},
        {u"HTTPS://H/X%20Y.MP3"_s, F::UriReference, u"HTTPS://H/X%20Y.MP3"_s},
        {u"mms://h/live"_s, F::Path, u"mms://h/live"_s},
        {u"file:///"_s, F::Path, u"/"_s},
        {u"file:"_s, F::Path, u"file:"_s},
        {u"file://"_s, F::Path, u"file://"_s},
        {u"file:///m/%41%zz%"_s, F::Path, u"/m/A%zz%"_s},
        {u"file:///m/a.mp3?x=1"_s, F::Path, u"/m/a.mp3"_s},
        {u"file://LOCALHOST/m/a.mp3"_s, F::Path, u"/m/a.mp3"_s},
        // A file URI without an absolute path names nothing: it stays a URI.
        {u"file:Music/a.mp3"_s, F::Path, u"file:Music/a.mp3"_s},
        {u"file:file:///m/a.mp3"_s, F::Path, u"file:file:///m/a.mp3"_s},
        // A line break from an escape would split the entry when saved.
        {u"file:///m/a%0Ab.mp3"_s, F::Path, QString()},
        {u"a%0D.mp3"_s, F::UriReference, QString()},
        {u"file:///m/a.mp3%20"_s, F::Path, u"/m/a.mp3 "_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PlaylistEntry::Resolved(c.text, kFolder, c.form), c.entry);
    }

    // A scheme is two characters or more: a drive letter is none.
    EXPECT_TRUE(PlaylistEntry::HasUriScheme(u"a+b.c-d:x"));
    for (const QStringView text : {u"C:\\x", u"c:", u"1a:x", u":x", u"/x:y", u"ab", u""})
        EXPECT_FALSE(PlaylistEntry::HasUriScheme(text)) << text.toString().toStdString();
}

TEST(PlaylistFormats, ReferencesInLooseMarkupAreDecodedAndStrayAmpersandsKept)
{
    const QStringList decoded{AsxScan::DecodeReferences(u"a&amp;b&lt;&gt;&quot;&apos;"),
                              AsxScan::DecodeReferences(u"&#233;&#xE9;&#X1F600;"),
                              AsxScan::DecodeReferences(u"& &unknown; &#; &#0; &#xD800; &#-1;"),
                              AsxScan::DecodeReferences(u"&#1114112;&amp"),
                              AsxScan::DecodeReferences(u"a&#xFEFF;b&#65279;c&#x0001F600;")};
    EXPECT_EQ(decoded, (QStringList{u"a&b<>\"'"_s, u"éé\U0001F600"_s,
                                    u"& &unknown; &#; &#0; &#xD800; &#-1;"_s, u"&#1114112;&amp"_s,
                                    u"a\uFEFFb\uFEFFc\U0001F600"_s}));
}

TEST(PlaylistFormats, PlaylistExtensionsAreKnownWithoutCase)
{
    for (const QStringView path :
         {u"/m/a.ply", u"a.M3U", u"a.m3u8", u"a.Pls", u"a.xspf", u"a.ASX", u"a.wax"})
        EXPECT_TRUE(PlaylistFormats::IsPlaylistPath(path)) << path.toString().toStdString();
    for (const QStringView path : {u"a.mp3", u"a.m3u.mp3", u"a.txt", u"m3u", u""})
        EXPECT_FALSE(PlaylistFormats::IsPlaylistPath(path)) << path.toString().toStdString();
}

TEST(PlaylistFormats, SavingAsM3uWritesAHeaderAndLfLinesInUtf8)
{
    const QStringList entries{u"/m/Café.flac"_s, u"C:\\Music\\b.mp3"_s, u"/m/\U0001F600.ogg"_s};
    const auto at = [&entries](qsizetype i) { return entries.at(i); };
    const QByteArray m3u = "#EXTM3U\n/m/Caf\xC3\xA9.flac\nC:\\Music\\b.mp3\n"
                           "/m/\xF0\x9F\x98\x80.ogg\n"_ba;
    EXPECT_EQ(PlaylistFormats::Encode(u"/l/x.m3u8"_s, entries.size(), at), m3u);
    EXPECT_EQ(PlaylistFormats::Encode(u"/l/x.M3U"_s, entries.size(), at), m3u);
    EXPECT_EQ(PlaylistFormats::Encode(u"/l/x.m3u8"_s, 0, at), "#EXTM3U\n"_ba);
    // Any other name is the player's own format.
    EXPECT_EQ(PlaylistFormats::Encode(u"/l/x.ply"_s, 1, at), "/m/Caf\xC3\xA9.flac\r\n"_ba);
    EXPECT_EQ(PlaylistFormats::Encode(u"/l/x.m3u.txt"_s, 1, at), "/m/Caf\xC3\xA9.flac\r\n"_ba);

    // What is written reads back the same, under both names.
    EXPECT_EQ(ReadAs(u"back.m3u8"_s, m3u), entries);
    EXPECT_EQ(ReadAs(u"back.m3u"_s, m3u), entries);

    // A path a reader would trim, or take for a directive, goes as a URI.
    const QStringList odd{u"/m/a.mp3 "_s, u"C:\\M\\ b.mp3 "_s, u"/m/#1 ü.mp3"_s};
    const QByteArray oddBytes = PlaylistFormats::Encode(u"/l/x.m3u8"_s, odd.size(),
                                                        [&odd](qsizetype i) { return odd.at(i); });
    EXPECT_EQ(oddBytes,
              "#EXTM3U\nfile:///m/a.mp3%20\nfile:///C:%5CM%5C%20b.mp3%20\n/m/#1 \xC3\xBC.mp3\n"_ba);
    EXPECT_EQ(ReadAs(u"back.m3u8"_s, oddBytes), odd);
}

TEST(PlaylistFormats, TheDesktopEntryOffersThePlayerForEveryTypeItOpens)
{
    QFile entry(QStringLiteral(CANTORIX_DATA_DIR "/cantorix.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << entry.fileName().toStdString();
    QStringList offered;
    QString exec;
    for (const QByteArray &line : entry.readAll().split('\n')) {
        if (line.startsWith("MimeType="))
            offered = QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
        if (line.startsWith("Exec="))
            exec = QString::fromUtf8(line.mid(5));
    }
    // Its own playlists, then the other players' playlists and the audio
    // types the tables name, each once; a file manager hands over a
    // selection of several.
    EXPECT_EQ(offered, QStringList{u"application/x-cantorix-playlist"_s} +
                           PlaylistFormats::MimeTypes() + AudioTypes::MimeTypes());
    EXPECT_EQ(exec, u"cantorix %F"_s);
}
