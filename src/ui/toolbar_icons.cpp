#include "toolbar_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <functional>
#include <map>
#include <utility>

namespace ToolbarIcons {
namespace {

using Painter = std::function<void(QPainter &)>;

// Draws on a 24 x 24 canvas at the pixmap's scale.
QPixmap Render(int size, const Painter &paint)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    paint(p);
    return pixmap;
}

// Draws the picture at a size when it is first asked for, and keeps it. A
// toolbar shows one size, so drawing every size up front (as icons made of
// pixmaps need) would cost the start-up the other sizes for nothing.
class PaintedIconEngine : public QIconEngine
{
public:
    explicit PaintedIconEngine(Painter paint) : m_paint(std::move(paint)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = qMax(1, qMin(size.width(), size.height()));
        const auto key = std::make_pair(side, static_cast<int>(mode));
        const auto found = m_cache.find(key);
        if (found != m_cache.end())
            return found->second;
        QPixmap drawn = Render(side, m_paint);
        if (mode != QIcon::Normal) {
            // Greyed or highlighted as the style does it for any other icon.
            QStyleOption option;
            option.palette = QApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        m_cache.emplace(key, drawn);
        return drawn;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    // The sizes a window manager gets for the window icon.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

    QIconEngine *clone() const override { return new PaintedIconEngine(*this); }

private:
    Painter m_paint;
    std::map<std::pair<int, int>, QPixmap> m_cache; // (side, mode) -> picture
};

QIcon Make(Painter paint)
{
    return QIcon(new PaintedIconEngine(std::move(paint)));
}

const QColor kInk(0x2b, 0x3a, 0x4a);

void Note(QPainter &p)
{
    // A quaver: the playlist's entries are songs.
    p.setPen(QPen(kInk, 1.8));
    p.drawLine(QPointF(10.5, 5), QPointF(10.5, 16));
    p.drawLine(QPointF(10.5, 5), QPointF(15, 7.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(7.8, 16.5), 3.2, 2.4);
}

void Badge(QPainter &p, const QColor &color, bool plus)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(17, 17), 6, 6);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13.8, 17), QPointF(20.2, 17));
    if (plus)
        p.drawLine(QPointF(17, 13.8), QPointF(17, 20.2));
}

void Speaker(QPainter &p)
{
    QPainterPath body;
    body.moveTo(3, 9);
    body.lineTo(7, 9);
    body.lineTo(12, 4.5);
    body.lineTo(12, 19.5);
    body.lineTo(7, 15);
    body.lineTo(3, 15);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(body);
}

} // namespace

QIcon Icon(const QString &key)
{
    if (key == QLatin1String("Add"))
        return Make([](QPainter &p) {
            Note(p);
            Badge(p, QColor(0x2e, 0x8b, 0x3e), true);
        });
    if (key == QLatin1String("Remove"))
        return Make([](QPainter &p) {
            Note(p);
            Badge(p, QColor(0xc0, 0x39, 0x2b), false);
        });
    if (key == QLatin1String("Play"))
        return Make([](QPainter &p) {
            QPainterPath path;
            path.moveTo(7, 4);
            path.lineTo(20, 12);
            path.lineTo(7, 20);
            path.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2e, 0x8b, 0x3e));
            p.drawPath(path);
        });
    if (key == QLatin1String("Pause"))
        return Make([](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawRoundedRect(QRectF(6, 4.5, 4.5, 15), 1, 1);
            p.drawRoundedRect(QRectF(13.5, 4.5, 4.5, 15), 1, 1);
        });
    if (key == QLatin1String("Mute"))
        return Make([](QPainter &p) {
            Speaker(p);
            p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(15, 9), QPointF(21, 15));
            p.drawLine(QPointF(21, 9), QPointF(15, 15));
        });
    if (key == QLatin1String("About"))
        return Make([](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x1f, 0x5f, 0xa8));
            p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(12, 7.5), 1.6, 1.6);
            p.drawRoundedRect(QRectF(10.6, 10.5, 2.8, 8), 1, 1);
        });
    if (key == QLatin1String("Exit"))
        return Make([](QPainter &p) {
            // A power symbol: an open ring and a bar.
            p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 2.4, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(4.5, 5, 15, 15), 125 * 16, 290 * 16);
            p.drawLine(QPointF(12, 3.5), QPointF(12, 12));
        });
    return {};
}

void PaintWindowIcon(QPainter &p)
{
    // Keep data/icons/cantorix.svg in step with this drawing.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawEllipse(QPointF(12, 12), 11, 11);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF stem[] = {{13, 15.5}, {13, 5.5}, {17.5, 8}};
    p.drawPolyline(stem, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10.3, 16), 3.2, 2.4);
}

QIcon WindowIcon()
{
    return Make(PaintWindowIcon);
}

} // namespace ToolbarIcons
