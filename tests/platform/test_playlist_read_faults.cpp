// The playlist readers on hostile files on disk. The line reader on random
// bytes, a single 100 MB line, NUL bytes, invalid UTF-8, a million empty
// lines: what it loads is every line that could name a file; nothing fails.
// Then the reader of every playlist type, picked by extension, on files cut
// short, random bytes, a picture or a song under a playlist's name, 100 MB
// of one line and NUL bytes: each read returns and keeps what it can.

#include "playlist/playlist_formats.h"
#include "playlist/playlist_text.h"
#include "random_bytes.h"
#include "test_media.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype LongestLine = 32 * 1024;

class PlaylistReadFaults : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes the pieces one after the other (a 100 MB file never sits in
    // memory whole) and reads the file back.
    QStringList read(std::initializer_list<QByteArray> pieces, qsizetype repeatFirst = 1)
    {
        const QString path = dir.filePath(u"list.ply"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bool first = true;
        for (const QByteArray &piece : pieces) {
            for (qsizetype n = first ? repeatFirst : 1; n > 0; --n)
                EXPECT_EQ(file.write(piece), piece.size());
            first = false;
        }
        file.close();
        QStringList lines;
        EXPECT_TRUE(PlaylistText::ReadLines(path, lines));
        return lines;
    }

    QTemporaryDir dir;
};

const QByteArray Good = "/music/Good.mp3";

TEST_F(PlaylistReadFaults, AMillionEmptyLinesLoadNothingButTheirNeighbours)
{
    EXPECT_EQ(read({"\r\n", Good + "\r\n"}, 1'000'000), QStringList{QString::fromUtf8(Good)});
    EXPECT_EQ(read({"\r", Good + "\r"}, 1'000'000), QStringList{QString::fromUtf8(Good)});
    EXPECT_EQ(read({"\r\n"}, 1'000'000), QStringList());
    // A lone LF ends a line too: a million of them are a million empty lines.
    EXPECT_EQ(read({"\n", Good + "\n"}, 1'000'000), QStringList{QString::fromUtf8(Good)});
    // LF CR is two line ends, not one turned round: still only empty lines.
    EXPECT_EQ(read({"\n\r", Good}, 1'000'000), QStringList{QString::fromUtf8(Good)});
}

TEST_F(PlaylistReadFaults, AHundredMegabyteLineIsSkippedAndTheRestLoads)
{
    const QByteArray megabyte(1000 * 1000, 'a');
    // The huge line first, in the middle, and last without a line end.
    EXPECT_EQ(read({megabyte, "\r\n" + Good + "\r\n"}, 100), QStringList{QString::fromUtf8(Good)});
    EXPECT_EQ(read({Good + "\r\n", megabyte, "\r\n" + Good + "2\r\n"}),
              (QStringList{QString::fromUtf8(Good), QString::fromUtf8(Good + "2")}));
    EXPECT_EQ(read({megabyte, megabyte}, 100), QStringList());
}

TEST_F(PlaylistReadFaults, TheLongestLineTakenIs32KiB)
{
    // Lengths around the limit, each landing across the reader's chunks.
    for (const qsizetype length :
         {LongestLine - 1, LongestLine, LongestLine + 1, 3 * LongestLine}) {
        SCOPED_TRACE(length);
        const QByteArray line = "/" + QByteArray(length - 1, 'x');
        const QStringList lines = read({Good + "\r\n", line + "\r\n", Good + "\r\n", line});
        QStringList expected{QString::fromUtf8(Good)};
        if (length <= LongestLine)
            expected << QString::fromLatin1(line);
        expected << QString::fromUtf8(Good);
        if (length <= LongestLine)
            expected << QString::fromLatin1(line);
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(PlaylistReadFaults, NulBytesAndInvalidUtf8AreReadAsText)
{
    const QByteArray nuls(1000, '\0');
    EXPECT_EQ(read({"/m/a\0b.mp3\r\n"_ba, nuls + "\r\n", Good + "\r\n"}),
              (QStringList{u"/m/a\0b.mp3"_s, QString(1000, QChar(0)), QString::fromUtf8(Good)}));
    // Each line on its own: the Latin bytes of one line spoil neither the
    // UTF-8 of the next nor themselves.
    EXPECT_EQ(read({"/m/Caf\xe9 \xff.mp3\r\n"_ba, "/m/Caf\xc3\xa9.mp3\r\n"_ba,
                    "/m/\xc3\x28\xa0\xa1.mp3\r\n"_ba}),
              (QStringList{u"/m/Café ÿ.mp3"_s, u"/m/Café.mp3"_s, u"/m/Ã(\u00a0¡.mp3"_s}));
}

TEST_F(PlaylistReadFaults, RandomBytesLoadAsLinesAndNothingIsLost)
{
    QByteArray noise(2 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(4242).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    const QStringList lines = read({noise, "\r\n" + Good + "\r\n"});

    // What a line is, worked out here the plain way: the text between CRs
    // and LFs, an LF right after a CR belonging to the same line end.
    qsizetype expected = 0;
    const QByteArray all = noise + "\r\n" + Good + "\r\n";
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all[end] != '\r' && all[end] != '\n')
            ++end;
        const qsizetype length = end - start;
        if (length > 0 && length <= LongestLine)
            ++expected;
        start = end + 1;
        if (end < all.size() && all[end] == '\r' && start < all.size() && all[start] == '\n')
            ++start;
    }
    ASSERT_GT(expected, 1000); // the noise has line ends enough to make lines
    EXPECT_EQ(lines.size(), expected);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QString::fromUtf8(Good));
    for (const QString &line : lines)
        EXPECT_FALSE(line.isEmpty());
}

// A playlist type as another player writes it: the bytes before its first
// entry, the bytes of entry number N (from 1), the bytes after its last.
struct PlaylistType
{
    const char *extension;
    QByteArray head;
    std::function<QByteArray(int number, const QByteArray &path)> entry;
    QByteArray tail;
    // The reader takes any line that is not a directive as an entry, so
    // binary bytes give entries of their own.
    bool takesAnyLine;
    // The last line is an entry as it stands, even when the file ends in
    // the middle of it.
    bool keepsACutLastLine;
    // Reading stops at the first fault: no entry after it is seen.
    bool stopsAtTheFirstFault;
};

QByteArray M3uEntry(int number, const QByteArray &path)
{
    return "#EXTINF:2,Tone " + QByteArray::number(number) + "\n" + path + "\n";
}

QByteArray AsxEntry(int, const QByteArray &path)
{
    return "  <entry><title>Tone</title><ref href=\"" + path + "\"/></entry>\n";
}

const std::vector<PlaylistType> &PlaylistTypes()
{
    static const std::vector<PlaylistType> types = {
        {".ply", "", [](int, const QByteArray &path) { return path + "\r\n"; }, "", true, true,
         false},
        {".m3u", "#EXTM3U\n", M3uEntry, "", true, true, false},
        {".m3u8", "#EXTM3U\n", M3uEntry, "", true, true, false},
        {".pls", "[playlist]\n",
         [](int number, const QByteArray &path) {
             const QByteArray n = QByteArray::number(number);
             return "File" + n + "=" + path + "\nTitle" + n + "=Tone\nLength" + n + "=2\n";
         },
         "NumberOfEntries=2\nVersion=2\n", false, true, false},
        {".xspf",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n<trackList>\n",
         [](int, const QByteArray &path) {
             return "  <track><location>file://" + path +
                    "</location><title>Tone</title></track>\n";
         },
         "</trackList>\n</playlist>\n", false, false, true},
        {".asx", "<asx version=\"3.0\">\n", AsxEntry, "</asx>\n", false, false, false},
        {".wax", "<asx version=\"3.0\">\n", AsxEntry, "</asx>\n", false, false, false},
    };
    return types;
}

const QByteArray One = "/music/One.mp3";
const QByteArray Two = "/music/Two.flac";

// Some bytes of a file, written `times` times in a row.
struct Piece
{
    QByteArray bytes;
    int times = 1;
};

// What a damaged file must give: exactly `entries`, or, when that depends on
// bytes no one chose, entries that begin with `first` (none when empty).
// Every entry, either way, is a non-empty text without a line end.
struct Expected
{
    std::optional<QStringList> entries;
    QString first;
};

Expected Exactly(std::initializer_list<QByteArray> paths)
{
    QStringList entries;
    for (const QByteArray &path : paths)
        entries << QString::fromUtf8(path);
    return {entries, {}};
}

Expected FirstOf(const QByteArray &path)
{
    return {std::nullopt, QString::fromUtf8(path)};
}

Expected AnyEntries()
{
    return {std::nullopt, {}};
}

std::vector<std::string> Std(const QStringList &texts)
{
    std::vector<std::string> out;
    for (const QString &text : texts)
        out.push_back(text.toStdString());
    return out;
}

QByteArray Whole(const PlaylistType &type)
{
    return type.head + type.entry(1, One) + type.entry(2, Two) + type.tail;
}

// The whole file cut at `offset` bytes after the start of Two's path.
QByteArray CutInTwo(const PlaylistType &type, qsizetype offset)
{
    const QByteArray whole = Whole(type);
    return whole.first(whole.indexOf(Two) + offset);
}

// The file with One, then `middle`, then Two.
std::vector<Piece> Around(const PlaylistType &type, std::vector<Piece> middle)
{
    std::vector<Piece> pieces{{type.head + type.entry(1, One)}};
    pieces.insert(pieces.end(), middle.begin(), middle.end());
    pieces.push_back({type.entry(2, Two) + type.tail});
    return pieces;
}

QByteArray PngBytes()
{
    QImage image(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 4, (x * y) % 256));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

struct Damage
{
    const char *name;
    std::function<std::vector<Piece>(const PlaylistType &)> file;
    std::function<Expected(const PlaylistType &)> expected;
};

class PlaylistFormatReadFaults : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes the pieces one after the other (a 100 MB file never sits in
    // memory whole), reads the file as the player opens a playlist, and
    // removes it again.
    QStringList read(const PlaylistType &type, const std::vector<Piece> &pieces)
    {
        const QString path = dir.filePath(u"list"_s + QLatin1String(type.extension));
        {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (const Piece &piece : pieces) {
                for (int n = 0; n < piece.times; ++n)
                    EXPECT_EQ(file.write(piece.bytes), piece.bytes.size());
            }
        }
        QStringList entries;
        EXPECT_TRUE(PlaylistFormats::Read(
            path, [&entries](QStringView entry) { entries.append(entry.toString()); }));
        QFile::remove(path);
        return entries;
    }

    QTemporaryDir dir;
};

TEST_F(PlaylistFormatReadFaults, EveryPlaylistTypeKeepsWhatItCanOfADamagedFile)
{
    const QByteArray megabyte(1000 * 1000, 'a');
    const QByteArray nuls(1024 * 1024, '\0');
    const QByteArray noise = RandomBytes(2718, 1024 * 1024);
    const QByteArray png = PngBytes();
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n"));
    QByteArray mp3;
    const TestMedia::Made tone = TestMedia::makeTone(dir.path(), QStringLiteral("mp3"), 1.0);
    if (tone.missingTool.isEmpty()) {
        ASSERT_TRUE(tone.error.isEmpty()) << tone.error.toStdString();
        QFile file(tone.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        mp3 = file.readAll();
        ASSERT_GT(mp3.size(), 1000);
    } else {
        std::fprintf(stderr, "no MP3 case: %s is not installed\n", qPrintable(tone.missingTool));
    }
    // Bytes that are no text at all give nothing to a reader that looks for
    // its own keys or tags; a line reader makes what entries it can of them.
    const auto binary = [](const PlaylistType &type) {
        return type.takesAnyLine ? AnyEntries() : Exactly({});
    };

    const Damage damages[] = {
        // Undamaged first: the damaged rows below start from these bytes.
        {"whole", [](const PlaylistType &type) { return std::vector<Piece>{{Whole(type)}}; },
         [](const PlaylistType &) {
             return Exactly({One, Two});
         }},
        {"cut after the last entry's path",
         [](const PlaylistType &type) {
             const QByteArray whole = Whole(type);
             const qsizetype end = whole.indexOf(Two) + Two.size();
             return std::vector<Piece>{{whole.first(end + (whole.size() - end) / 2)}};
         },
         [](const PlaylistType &) {
             return Exactly({One, Two});
         }},
        {"cut inside the last entry's path",
         [](const PlaylistType &type) { return std::vector<Piece>{{CutInTwo(type, 9)}}; },
         [](const PlaylistType &type) {
             return type.keepsACutLastLine ? Exactly({One, Two.first(9)}) : Exactly({One});
         }},
        {"random bytes", [&](const PlaylistType &) { return std::vector<Piece>{{noise}}; }, binary},
        {"random bytes after the first entry",
         [&](const PlaylistType &type) { return Around(type, {{noise + "\n"}}); },
         [](const PlaylistType &) { return FirstOf(One); }},
        {"a PNG picture", [&](const PlaylistType &) { return std::vector<Piece>{{png}}; }, binary},
        {"an MP3 song", [&](const PlaylistType &) { return std::vector<Piece>{{mp3}}; }, binary},
        // One line (or text) of 100 MB between the entries, and one that
        // runs to the end of the file.
        {"100 MB between the entries",
         [&](const PlaylistType &type) {
             return Around(type, {{megabyte, 100}, {"\n"}});
         },
         [](const PlaylistType &) {
             return Exactly({One, Two});
         }},
        {"100 MB to the end",
         [&](const PlaylistType &type) {
             return std::vector<Piece>{{type.head + type.entry(1, One)}, {megabyte, 100}};
         },
         [](const PlaylistType &) { return Exactly({One}); }},
        {"nothing but NUL bytes", [&](const PlaylistType &) { return std::vector<Piece>{{nuls}}; },
         [](const PlaylistType &) { return Exactly({}); }},
        {"NUL bytes between the entries",
         [&](const PlaylistType &type) { return Around(type, {{nuls + "\n"}}); },
         [](const PlaylistType &type) {
             return type.stopsAtTheFirstFault ? Exactly({One}) : Exactly({One, Two});
         }},
    };

    for (const PlaylistType &type : PlaylistTypes()) {
        for (const Damage &damage : damages) {
            if (mp3.isEmpty() && QByteArrayView(damage.name) == "an MP3 song")
                continue;
            SCOPED_TRACE(std::string(type.extension) + ": " + damage.name);
            const QStringList entries = read(type, damage.file(type));
            const Expected expected = damage.expected(type);
            // Compared as standard strings, which print readably in a failure.
            if (expected.entries) {
                EXPECT_EQ(Std(entries), Std(*expected.entries));
            } else if (!expected.first.isEmpty()) {
                EXPECT_EQ(entries.value(0).toStdString(), expected.first.toStdString())
                    << "of " << entries.size();
            }
            // Counted, not asserted one by one: random bytes give thousands.
            qsizetype bad = 0;
            QString firstBad;
            for (const QString &entry : entries) {
                if (entry.isEmpty() || entry.contains(u'\r') || entry.contains(u'\n')) {
                    if (bad++ == 0)
                        firstBad = entry;
                }
            }
            EXPECT_EQ(bad, 0) << "of " << entries.size() << ", first: " << firstBad.toStdString();
        }
    }
}

} // namespace
