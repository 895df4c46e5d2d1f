// The playlist reader on hostile files on disk: random bytes, a single 100 MB
// line, NUL bytes, invalid UTF-8, a million empty lines. What it loads is every
// line that could name a file; nothing fails.

#include "playlist/playlist_text.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
    // A lone LF ends no line: a million of them are one line of a megabyte,
    // which no path is, and it is skipped.
    EXPECT_EQ(read({"\n", "\r\n" + Good + "\r\n"}, 1'000'000),
              QStringList{QString::fromUtf8(Good)});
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

    // What a line is, worked out here the plain way: the text between CRs,
    // an LF right after a CR belonging to the line end.
    qsizetype expected = 0;
    const QByteArray all = noise + "\r\n" + Good + "\r\n";
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype cr = all.indexOf('\r', start);
        if (cr < 0)
            cr = all.size();
        const qsizetype length = cr - start;
        if (length > 0 && length <= LongestLine)
            ++expected;
        start = cr + 1;
        if (start < all.size() && all[start] == '\n')
            ++start;
    }
    ASSERT_GT(expected, 1000); // the noise has CRs enough to make lines
    EXPECT_EQ(lines.size(), expected);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QString::fromUtf8(Good));
    for (const QString &line : lines)
        EXPECT_FALSE(line.isEmpty());
}

} // namespace
