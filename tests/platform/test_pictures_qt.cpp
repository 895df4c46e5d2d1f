// The picture service on real files: the built-in picture, pictures too
// large to hold, files that are not whole pictures, and text widths.

#include "pictures_qt.h"
#include "random_bytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray Chunk(const char *type, const QByteArray &data)
{
    QByteArray length(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    QByteArray crc(4, '\0');
    const QByteArray typed = QByteArray(type) + data;
    qToBigEndian(Crc32(typed), crc.data());
    return length + typed + crc;
}

// A complete, valid black-and-white PNG: 1 bit a pixel, all black, so even
// a very large one is a small file that a reader would gladly decode.
QByteArray BlackPng(int width, int height)
{
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 1;                                        // bit depth
    header[9] = 0;                                        // greyscale
    const qsizetype row = 1 + (qsizetype(width) + 7) / 8; // filter byte, then the bits
    const QByteArray pixels(row * height, '\0');
    // qCompress puts the length before the zlib stream PNG wants.
    const QByteArray compressed = qCompress(pixels, 1).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", compressed) +
           Chunk("IEND", QByteArray());
}

class PicturesQtTest : public ::testing::Test
{
protected:
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    PicturesQt pictures;
};

TEST_F(PicturesQtTest, TheBuiltInPictureIsA128By128Jpeg)
{
    const QByteArray bytes = pictures.BuiltInPicture();
    QBuffer buffer;
    buffer.setData(bytes);
    EXPECT_EQ(QImageReader(&buffer).format(), QByteArray("jpeg"));

    const int handle = pictures.Load(Write(u"background.jpg"_s, bytes));
    ASSERT_NE(handle, 0);
    EXPECT_EQ(pictures.Size(handle), QSize(128, 128));
    const QImage image = pictures.Picture(handle).value<QImage>();
    ASSERT_EQ(image.size(), QSize(128, 128));
    // A dark texture: white text must stay readable on it.
    EXPECT_LT(qGray(image.pixel(64, 64)), 128);
    EXPECT_NE(image.pixel(0, 0), image.pixel(64, 64));
    // It is shown from its copy decoded at build time: the same pixels in
    // the same format as decoding the file gives.
    ASSERT_TRUE(QFile::exists(u":/cantorix/background.pixels"_s));
    EXPECT_EQ(image, QImage::fromData(bytes, "jpeg"));

    // Handles are not reused, and a released one shows nothing.
    const int again = pictures.Load(dir.filePath(u"background.jpg"_s));
    EXPECT_NE(again, handle);
    pictures.Release(handle);
    EXPECT_FALSE(pictures.Size(handle).isValid());
    EXPECT_TRUE(pictures.Picture(handle).isNull());
    EXPECT_EQ(pictures.Size(again), QSize(128, 128));
}

TEST_F(PicturesQtTest, PicturesTooLargeToHoldAreRefused)
{
    // As if the environment had switched the reader's own guard off
    // (QT_IMAGEIO_MAXALLOC=0): the service keeps its limits all the same.
    const int qtLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    PicturesQt guarded;
    struct Case
    {
        int width;
        int height;
        bool loads;
    };
    const Case cases[] = {
        {1000, 1000, true},
        {20000, 20000, false}, // 400 million pixels
        {20000, 8, false},     // a side too long
        {6000, 6000, false},   // 36 million pixels
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(c.width).arg(c.height).toStdString());
        const QString path = Write(u"big.png"_s, BlackPng(c.width, c.height));
        const int handle = guarded.Load(path);
        EXPECT_EQ(handle != 0, c.loads);
        if (c.loads) {
            EXPECT_EQ(guarded.Size(handle), QSize(c.width, c.height));
        }
    }
    QImageReader::setAllocationLimit(qtLimit);
}

TEST_F(PicturesQtTest, FilesThatAreNotWholePicturesFail)
{
    const QByteArray jpeg = pictures.BuiltInPicture();
    ASSERT_GT(jpeg.size(), 1000);
    const QByteArray noise = RandomBytes(20240611, 4096);
    QDir(dir.path()).mkdir(u"folder.jpg"_s);

    struct Case
    {
        const char *name;
        QString path;
    };
    std::vector<Case> cases = {
        {"a JPEG cut in half", Write(u"half.jpg"_s, jpeg.left(jpeg.size() / 2))},
        {"a JPEG without its end marker", Write(u"end.jpg"_s, jpeg.left(jpeg.size() - 2))},
        {"a PNG cut short", Write(u"short.png"_s, BlackPng(300, 300).left(40))},
        {"random bytes", Write(u"noise.jpg"_s, noise)},
        {"an empty file", Write(u"empty.png"_s, QByteArray())},
        {"a missing file", dir.filePath(u"missing.jpg"_s)},
        {"a folder", dir.filePath(u"folder.jpg"_s)},
    };
    // Root reads every file, whatever its permissions say.
    if (geteuid() != 0) {
        const QString locked = Write(u"locked.jpg"_s, jpeg);
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        cases.push_back({"a file that may not be read", locked});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pictures.Load(c.path), 0);
    }
}

TEST_F(PicturesQtTest, TheWidestTextIsTheWidestOfTheEntries)
{
    const QStringList texts{u"iii"_s, u"WWWWWWWW"_s, u"Song.mp3"_s};
    EXPECT_EQ(pictures.WidestText({}), 0);
    int widest = 0;
    for (const QString &text : texts) {
        const int width = pictures.WidestText({text});
        EXPECT_GT(width, 0) << text.toStdString();
        widest = std::max(widest, width);
    }
    EXPECT_EQ(pictures.WidestText(texts), widest);
    EXPECT_GT(pictures.WidestText({u"WWWWWWWW"_s}), pictures.WidestText({u"W"_s}));
}

} // namespace
