#include "about_pictures.h"

#include "toolbar_icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace AboutPictures {
namespace {

// A transparent picture of a size in window units with ratio device pixels
// to each, ready to paint on in window units.
QPixmap Canvas(const QSize &size, qreal ratio)
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

// The program's badge, large.
QPixmap Logo(int size, qreal ratio)
{
    QPixmap pixmap = Canvas(QSize(size, size), ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 24.0, size / 24.0);
    ToolbarIcons::PaintWindowIcon(painter);
    return pixmap;
}

// The name as artwork: outlined letters with a shadow.
QPixmap Banner(const QSize &size, qreal ratio)
{
    QPixmap pixmap = Canvas(size, ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font(ComicSans);
    font.setPixelSize(size.height() * 3 / 5);
    font.setBold(true);
    font.setItalic(true);
    QPainterPath path;
    path.addText(0, 0, font, QStringLiteral("Cantorix"));
    const QRectF bounds = path.boundingRect();
    path.translate(-bounds.left() + 4, -bounds.top() + 4);
    painter.fillPath(path.translated(3, 3), QColor(0x80, 0x80, 0x80));
    QLinearGradient fill(0, 0, 0, bounds.height());
    fill.setColorAt(0, QColor(0x30, 0x60, 0xD0));
    fill.setColorAt(1, QColor(0x10, 0x20, 0x70));
    painter.fillPath(path, fill);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPath(path);
    QFont small(ComicSans);
    small.setPixelSize(size.height() / 4);
    painter.setFont(small);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.drawText(QRect(0, 0, size.width() - 4, size.height()), Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("by Quillmont"));
    return pixmap;
}

// A closed envelope.
QPixmap Envelope(const QSize &size, qreal ratio)
{
    QPixmap pixmap = Canvas(size, ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(QColor(0x20, 0x30, 0x80), 1.5));
    painter.setBrush(QColor(0xFF, 0xFA, 0xE8));
    painter.drawRect(body);
    painter.drawPolyline(
        QPolygonF{body.topLeft(), QPointF(body.center().x(), body.center().y()), body.topRight()});
    return pixmap;
}

} // namespace AboutPictures
