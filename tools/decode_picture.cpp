// Decodes a picture and writes its pixels as they lie in memory, so that the
// program shows its built-in JPEG at start without decoding anything:
//
//   cantorix_decode_picture <in> <out.pixels>
//
// The output: the 8 bytes "CXPIXELS", the width and the height (32 bits
// each, little-endian), then the rows top to bottom in QImage's RGB32 format
// (4 bytes a pixel, native byte order, no padding). The program's resource
// file keeps it uncompressed, so the pixels are used where they lie.

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: cantorix_decode_picture <in> <out.pixels>\n", stderr);
        return 2;
    }
    QImageReader reader(args.at(1));
    QImage image;
    if (!reader.read(&image)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.at(1)), qPrintable(reader.errorString()));
        return 1;
    }
    image.convertTo(QImage::Format_RGB32);

    QByteArray out("CXPIXELS");
    for (const int side : {image.width(), image.height()}) {
        const quint32 little = qToLittleEndian(quint32(side));
        out.append(reinterpret_cast<const char *>(&little), sizeof little);
    }
    const qsizetype rowBytes = qsizetype(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);

    QFile file(args.at(2));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.flush()) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
