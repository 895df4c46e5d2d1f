#include "pictures_qt.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>

#include <algorithm>

namespace {

const QString kBuiltInPicture = QStringLiteral(":/cantorix/background.jpg");
// The same picture decoded at build time; Qt reads PNG without a plugin.
const QString kBuiltInPictureDecoded = QStringLiteral(":/cantorix/background.png");

bool WithinLimits(QSize size)
{
    return size.width() <= PicturesQt::MaxSide && size.height() <= PicturesQt::MaxSide &&
           qint64(size.width()) * size.height() <= PicturesQt::MaxPixels;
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
        QImage image(kBuiltInPictureDecoded, "png");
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
