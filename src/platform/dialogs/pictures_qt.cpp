#include "pictures_qt.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QResource>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

const QString kBuiltInPicture = QStringLiteral(":/cantorix/background.jpg");

bool WithinLimits(QSize size)
{
    return size.width() <= PicturesQt::MaxSide && size.height() <= PicturesQt::MaxSide &&
           qint64(size.width()) * size.height() <= PicturesQt::MaxPixels;
}

// The same picture decoded at build time (tools/decode_picture.cpp: a tag,
// the width and height, then RGB32 rows), stored uncompressed.
const QString kBuiltInPixels = QStringLiteral(":/cantorix/background.pixels");

// The built-in picture's pixels where the resource holds them: nothing is
// decoded or copied until the picture is changed. A null image when the
// resource is not what the build wrote.
QImage BuiltInPixels()
{
    static constexpr char tag[] = "CXPIXELS";
    constexpr qsizetype headerBytes = 16;
    const QResource resource(kBuiltInPixels);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() < headerBytes || std::memcmp(resource.data(), tag, 8) != 0)
        return {};
    const uchar *data = resource.data();
    const auto width = qFromLittleEndian<quint32>(data + 8);
    const auto height = qFromLittleEndian<quint32>(data + 12);
    constexpr auto maxSide = quint32(PicturesQt::MaxSide);
    if (width == 0 || height == 0 || width > maxSide || height > maxSide ||
        !WithinLimits(QSize(int(width), int(height))) ||
        resource.size() != headerBytes + qint64(width) * height * 4)
        return {};
    return {data + headerBytes, int(width), int(height), qsizetype(width) * 4,
            QImage::Format_RGB32};
}

// Scan data never holds a marker (a 0xFF byte in it is followed by 0x00 or
// a restart number), so a complete JPEG has its end marker after the start
// of its last scan.
bool JpegComplete(const QByteArray &data)
{
    const qsizetype lastScan = data.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    const qsizetype end = data.lastIndexOf(QByteArrayView("\xFF\xD9", 2));
    return lastScan >= 0 && end > lastScan;
}

} // namespace

PicturesQt::PicturesQt()
{
    // The resource lives in a static library.
    Q_INIT_RESOURCE(cantorix_pictures);
    constexpr qint64 bytesPerPixel = 4;
    constexpr qint64 mebibyte = qint64(1024) * 1024;
    QImageReader::setAllocationLimit(int(MaxPixels * bytesPerPixel / mebibyte));
}

int PicturesQt::Load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return 0;
    QByteArray data = file.readAll();
    file.close();
    if (data == BuiltInPicture()) {
        QImage image = BuiltInPixels();
        if (!image.isNull())
            return Keep(std::move(image));
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);

    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        return 0;
    const QSize announced = reader.size();
    if (announced.isValid() && !WithinLimits(announced))
        return 0;
    if (format == "jpeg" && !JpegComplete(data))
        return 0;
    QImage image;
    if (!reader.read(&image) || image.isNull() || !WithinLimits(image.size()))
        return 0;
    return Keep(std::move(image));
}

int PicturesQt::Keep(QImage image)
{
    const int handle = ++m_lastHandle;
    m_pictures.emplace(handle, std::move(image));
    return handle;
}

void PicturesQt::Release(int handle)
{
    m_pictures.erase(handle);
}

QSize PicturesQt::Size(int handle) const
{
    const auto found = m_pictures.find(handle);
    return found == m_pictures.end() ? QSize() : found->second.size();
}

QVariant PicturesQt::Picture(int handle) const
{
    const auto found = m_pictures.find(handle);
    return found == m_pictures.end() ? QVariant() : QVariant::fromValue(found->second);
}

QByteArray PicturesQt::BuiltInPicture() const
{
    QFile resource(kBuiltInPicture);
    if (!resource.open(QIODevice::ReadOnly))
        return QByteArray();
    return resource.readAll();
}

int PicturesQt::WidestText(const QStringList &texts) const
{
    const QFontMetrics metrics(QApplication::font("QListView"));
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}
