// Writes the program's icon as PNG files for the hicolor icon theme:
// <folder>/<N>x<N>/apps/cantorix.png for each size N given.
//
//   cantorix_render_icons <folder> 16 24 32 ...

#include "toolbar_icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fputs("usage: cantorix_render_icons <folder> <size>...\n", stderr);
        return 2;
    }
    const QDir root(args.at(1));
    for (const QString &text : args.mid(2)) {
        bool ok = false;
        const int size = text.toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "not a size: %s\n", qPrintable(text));
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!root.mkpath(folder))
            return 1;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 24.0, size / 24.0);
        ToolbarIcons::PaintWindowIcon(painter);
        painter.end();
        if (!image.save(root.filePath(folder + QStringLiteral("/cantorix.png")), "PNG"))
            return 1;
    }
    return 0;
}
