// MappedBytes: a large file mapped as it is, and a file cut short while
// mapped read as zeros from the cut instead of ending the program.

#include "playlist/mapped_bytes.h"
#include "playlist/xspf_playlist.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QByteArray Pattern(qint64 size)
{
    QByteArray bytes(qsizetype(size), '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

TEST(MappedBytes, MapsALargeFileFromItsPositionAndLeavesASmallOneToBeRead)
{
    QTemporaryDir dir;
    const QByteArray large = Pattern(MappedBytes::MinSize + 5000);
    QFile file(dir.filePath(u"large"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(large) == large.size());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly) && file.seek(3));
    {
        const MappedBytes mapped(file);
        EXPECT_EQ(mapped.Bytes(), QByteArrayView(large).sliced(3));
        EXPECT_EQ(file.pos(), large.size());
        EXPECT_FALSE(mapped.Lost());
    }

    QFile small(dir.filePath(u"small"_s));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly) && small.write("abc") == 3);
    small.close();
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    const MappedBytes unmapped(small);
    EXPECT_TRUE(unmapped.Bytes().isEmpty());
    EXPECT_EQ(small.pos(), 0);
}

TEST(MappedBytes, AFileCutShortWhileMappedReadsAsZerosFromTheCut)
{
    QTemporaryDir dir;
    const qint64 size = MappedBytes::MinSize * 2;
    const qint64 cut = MappedBytes::MinSize + 100; // inside a page
    const QByteArray bytes = Pattern(size);
    QFile file(dir.filePath(u"cut"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const MappedBytes mapped(file);
    ASSERT_EQ(mapped.Bytes().size(), size);

    ASSERT_TRUE(QFile::resize(file.fileName(), cut));
    // Reads every byte, past the cut included: without the guard this ends
    // the test program with SIGBUS.
    const QByteArray seen = mapped.Bytes().toByteArray();
    EXPECT_TRUE(mapped.Lost());
    EXPECT_EQ(seen.first(cut), bytes.first(cut));
    EXPECT_EQ(seen.sliced(cut).count('\0'), size - cut);
}

TEST(MappedBytes, AnXspfFileCutShortWhileReadKeepsTheEntriesBeforeTheCut)
{
    QTemporaryDir dir;
    QByteArray xspf = "<?xml version=\"1.0\"?>\n<playlist version=\"1\" "
                      "xmlns=\"http://xspf.org/ns/0/\"><trackList>\n";
    int tracks = 0;
    while (xspf.size() < MappedBytes::MinSize * 2)
        xspf += "<track><location>/m/" + QByteArray::number(tracks++) + ".mp3</location></track>\n";
    xspf += "</trackList></playlist>\n";
    QFile file(dir.filePath(u"list.xspf"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(xspf) == xspf.size());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    // The file is cut to its first half when the first entry is handed over.
    QStringList entries;
    XspfPlaylist::Read(file, dir.path(), [&](QStringView entry) {
        if (entries.isEmpty())
            QFile::resize(file.fileName(), xspf.size() / 2);
        entries << entry.toString();
    });
    ASSERT_GT(entries.size(), 1);
    EXPECT_LT(entries.size(), tracks);
    for (qsizetype i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i], u"/m/"_s + QString::number(i) + u".mp3"_s);
}
