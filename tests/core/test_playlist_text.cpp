// Reading and writing playlist text: line ends, per-line decoding and the
// chunked file reader.

#include "playlist/playlist_text.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string_view>

using namespace PlaylistText;
using namespace Qt::StringLiterals;
using namespace std::string_view_literals;

namespace {

QByteArray bytesOf(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Readable failure output for lines that may hold control characters.
std::string describe(const QStringList &lines)
{
    std::string out = "{";
    for (const QString &line : lines) {
        out += " [";
        for (const QChar ch : line) {
            if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() < 0xA0)) {
                out += "\\x" + QString::number(ch.unicode(), 16).toStdString();
            } else {
                out += QString(ch).toStdString();
            }
        }
        out += "]";
    }
    return out + " }";
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(PlaylistTextTest, SplitsAndDecodesLines)
{
    struct Case
    {
        std::string_view bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {""sv, {}},
        {"a\r\nb\r\n"sv, {u"a"_s, u"b"_s}},
        {"a\rb\r"sv, {u"a"_s, u"b"_s}},
        {"a\r\nb"sv, {u"a"_s, u"b"_s}},
        // A lone LF ends a line too, as Linux and macOS programs write them;
        // LF CR is two line ends with an empty line between them.
        {"a\nb\n"sv, {u"a"_s, u"b"_s}},
        {"a\n\r\nb\r\n\nc\n\rd"sv, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}},
        // Empty lines vanish; CR CR LF is a line and an empty line.
        {"\r\n\r\na\r\r\n\rb\r\n\r\n"sv, {u"a"_s, u"b"_s}},
        // Nothing is trimmed or filtered.
        {"  \r\n#EXTM3U\r\n<ref href=\"x\"/>\r\n"sv,
         {u"  "_s, u"#EXTM3U"_s, u"<ref href=\"x\"/>"_s}},
        // Each line picks its own encoding.
        {"Caf\xC3\xA9.mp3\r\nCaf\xE9.mp3\r\n"sv, {u"Café.mp3"_s, u"Café.mp3"_s}},
        {"\xE2\x80\x9Cq\xE2\x80\x9D\r\n\x93q\x94\r\n\xC3\xA9"sv,
         {u"\u201Cq\u201D"_s, u"\u201Cq\u201D"_s, u"é"_s}},
        // NUL bytes are characters like any other.
        {"a\0b\r\n\0\r\n"sv, {u"a\0b"_s, u"\0"_s}},
        {"\xFF\xFE\0\x01\r\x80\n\x81"sv, {u"ÿþ\0\x01"_s, u"€"_s, u"\u0081"_s}},
        // A byte-order mark opening the file is dropped; one inside a line is text.
        {"\xEF\xBB\xBF/m/a.mp3\r\n\xEF\xBB\xBF/m/b.mp3"sv, {u"/m/a.mp3"_s, u"\uFEFF/m/b.mp3"_s}},
    };

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"list.ply"_s);
    for (const Case &c : cases) {
        const QByteArray bytes = bytesOf(c.bytes);
        SCOPED_TRACE(bytes.toPercentEncoding().toStdString());

        const QStringList split = SplitLines(bytes);
        EXPECT_EQ(split, c.lines) << describe(split);

        // The file reader appends the same lines after what is there.
        writeFile(path, bytes);
        QStringList read{u"kept"_s};
        EXPECT_TRUE(ReadLines(path, read));
        EXPECT_EQ(read, QStringList{u"kept"_s} + c.lines) << describe(read);
    }
}

TEST(PlaylistTextTest, DecodesStrictUtf8ElseWindows1252)
{
    struct Case
    {
        std::string_view bytes;
        QString text;
    };
    const Case cases[] = {
        {""sv, QString()},
        {"\xC2\x80\xDF\xBF"sv, u"\u0080\u07FF"_s},
        {"\xED\x9F\xBF\xEE\x80\x80"sv, u"\uD7FF\uE000"_s},
        {"\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"sv, u"\U0001F600\U0010FFFF"_s},
        // Not UTF-8, so every byte is Windows-1252: overlong forms,
        // surrogates, code points past U+10FFFF, cut or broken sequences.
        {"\xC0\xAF"sv, u"À¯"_s},
        {"\xE0\x80\xAF"sv, u"à€¯"_s},
        {"\xF0\x8F\xBF\xBF"sv, u"ð\u008F¿¿"_s},
        {"\xED\xA0\x80"sv, u"í\u00A0€"_s},
        {"\xF4\x90\x80\x80"sv, u"ô\u0090€€"_s},
        {"\xF5\x80\x80\x80"sv, u"õ€€€"_s},
        {"abc\xE2\x82"sv, u"abcâ‚"_s},
        {"\xE2\x82x"sv, u"â‚x"_s},
        {"\x80"sv, u"€"_s},
        {"\xA0\xFF"sv, u"\u00A0ÿ"_s},
        // The whole range where Windows-1252 and Latin-1 differ.
        {"\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
         "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"sv,
         u"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ"_s},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = bytesOf(c.bytes);
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        EXPECT_EQ(DecodeLine(bytes), c.text) << describe({DecodeLine(bytes)});
    }

    // Lines arrive as views into a larger buffer: a sequence cut by the end
    // of the view is not completed from the bytes after it.
    const QByteArray euro = "\xE2\x82\xAC"_ba;
    EXPECT_EQ(DecodeLine(QByteArrayView(euro).first(2)), u"â‚"_s);
    EXPECT_EQ(DecodeLine(QByteArrayView(euro).first(3)), u"€"_s);
}

TEST(PlaylistTextTest, JoinsAsUtf8WithCrLfAfterEveryLine)
{
    EXPECT_TRUE(JoinLines({}).isEmpty());
    EXPECT_EQ(JoinLines({u"/m/a.mp3"_s}), "/m/a.mp3\r\n"_ba);

    const QStringList lines{u"C:\\Music\\Café.mp3"_s, u"/m/\u201Cq\u201D \U0001F600.ogg"_s,
                            u"x\0y"_s};
    const QByteArray bytes = JoinLines(lines);
    EXPECT_EQ(bytes, "C:\\Music\\Caf\xC3\xA9.mp3\r\n"
                     "/m/\xE2\x80\x9Cq\xE2\x80\x9D \xF0\x9F\x98\x80.ogg\r\n"
                     "x\0y\r\n"_ba);
    EXPECT_EQ(SplitLines(bytes), lines);

    // The reader takes a byte-order mark at the start for the file's own, so a
    // first entry that begins with one gets a second in front of it.
    const QStringList withMark{u"\uFEFF/m/a.mp3"_s, u"\uFEFF/m/b.mp3"_s};
    EXPECT_EQ(JoinLines(withMark),
              "\xEF\xBB\xBF\xEF\xBB\xBF/m/a.mp3\r\n\xEF\xBB\xBF/m/b.mp3\r\n"_ba);
    EXPECT_EQ(SplitLines(JoinLines(withMark)), withMark);
}

TEST(PlaylistTextTest, ReadsAcrossChunkBoundaries)
{
    // Whatever power of two between 512 bytes and 1 MiB the reader reads at a
    // time, this file puts a CR on the last byte of a chunk: followed by the
    // LF in the next chunk at even powers, by the next line at odd ones. Lines
    // run over many chunks, hold two-byte UTF-8 characters cut by chunk ends,
    // and one is Windows-1252. Those longer than 32 KiB (up to about 1 MiB)
    // are skipped whole, wherever they start and end.
    QByteArray bytes;
    QStringList expected;
    for (int power = 9; power <= 21; ++power) {
        const qsizetype crAt = (qsizetype(1) << power) - 1;
        QByteArray line;
        if (power == 15) {
            line = "Caf\xE9 ";
            while (bytes.size() + line.size() < crAt) {
                line += 'a';
            }
            if (line.size() <= 32 * 1024)
                expected << QString::fromLatin1(line);
        } else {
            while (bytes.size() + line.size() + 3 <= crAt) {
                line += "a\xC3\xA9";
            }
            while (bytes.size() + line.size() < crAt) {
                line += 'x';
            }
            if (line.size() <= 32 * 1024)
                expected << QString::fromUtf8(line);
        }
        bytes += line;
        bytes += '\r';
        if (power % 2 == 0) {
            bytes += '\n';
        }
    }
    bytes += "tail";
    expected << u"tail"_s;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"long.m3u"_s);
    writeFile(path, bytes);

    QStringList read;
    ASSERT_TRUE(ReadLines(path, read));
    ASSERT_EQ(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i], expected[i]) << "line " << i << " of length " << expected[i].size();
    }
    EXPECT_EQ(SplitLines(bytes), expected);
}

TEST(PlaylistTextTest, UnopenableFileLeavesLinesUntouched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &path : {dir.filePath(u"missing.ply"_s), dir.path(), QString()}) {
        SCOPED_TRACE(path.toStdString());
        QStringList lines{u"kept"_s};
        EXPECT_FALSE(ReadLines(path, lines));
        EXPECT_EQ(lines, QStringList{u"kept"_s});
    }
}
