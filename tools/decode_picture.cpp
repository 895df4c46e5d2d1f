// Decodes a picture and writes it as PNG, so that the program can show its
// built-in JPEG without loading a JPEG decoder at start.
//
//   cantorix_decode_picture <in> <out.png>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: cantorix_decode_picture <in> <out.png>\n", stderr);
        return 2;
    }
    QImageReader reader(args.at(1));
    QImage image;
    if (!reader.read(&image)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args.at(1)), qPrintable(reader.errorString()));
        return 1;
    }
    if (!image.save(args.at(2), "png")) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
