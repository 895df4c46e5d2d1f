#include "toolbar_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <functional>
#include <map>
#include <tuple>
#include <utility>

namespace ToolbarIcons {
namespace {

// Draws on a 24 x 24 canvas in one ink; what a picture cuts out of a shape is
// cleared, so the toolbar shows through it on any theme.
using Painter = std::function<void(QPainter &, const QColor &ink)>;

QPixmap Render(int size, const QColor &ink, const Painter &paint)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    paint(p, ink);
    return pixmap;
}

// The ink of a toolbar button in a mode: its text colour, the disabled one
// for a disabled button, from the palette Qt has now (it changes with the
// desktop's theme while the program runs).
QColor InkFor(QIcon::Mode mode)
{
    const QPalette palette = QApplication::palette("QToolButton");
    const QPalette::ColorGroup group =
        mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
    return palette.color(group, QPalette::ButtonText);
}

// Draws the picture at a size and ink when it is first asked for, and keeps
// it. A toolbar shows one size, so drawing every size up front (as icons made
// of pixmaps need) would cost the start-up the other sizes for nothing.
class PaintedIconEngine : public QIconEngine
{
public:
    // ink: a fixed ink, or an invalid colour for the palette's (InkFor).
    PaintedIconEngine(Painter paint, QColor ink) : m_paint(std::move(paint)), m_ink(ink) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const int side = qMax(1, qMin(size.width(), size.height()));
        const QColor ink = m_ink.isValid() ? m_ink : InkFor(mode);
        const Key key{side, static_cast<int>(mode), ink.rgba()};
        const auto found = m_cache.find(key);
        if (found != m_cache.end())
            return found->second;
        QPixmap drawn = Render(side, ink, m_paint);
        if (m_ink.isValid() && mode != QIcon::Normal) {
            // A picture in its own colours is greyed or highlighted as the
            // style does it for any other icon.
            QStyleOption option;
            option.palette = QApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        // A theme change brings new inks: the pictures of the old ones go.
        if (m_cache.size() >= kCacheLimit)
            m_cache.clear();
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
    using Key = std::tuple<int, int, QRgb>; // side, mode, ink
    static constexpr std::size_t kCacheLimit = 16;

    Painter m_paint;
    QColor m_ink;
    std::map<Key, QPixmap> m_cache;
};

QIcon Make(Painter paint, QColor ink = {})
{
    return QIcon(new PaintedIconEngine(std::move(paint), ink));
}

// Clears what the following drawing covers.
void Cut(QPainter &p)
{
    p.setCompositionMode(QPainter::CompositionMode_Clear);
}

void Note(QPainter &p, const QColor &ink)
{
    // A quaver: the playlist's entries are songs.
    p.setPen(QPen(ink, 1.8));
    p.drawLine(QPointF(10.5, 5), QPointF(10.5, 16));
    p.drawLine(QPointF(10.5, 5), QPointF(15, 7.5));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(7.8, 16.5), 3.2, 2.4);
}

// A disc with a minus, or a plus, cut out of it; a gap cut around it keeps
// it apart from the note it overlaps.
void Badge(QPainter &p, const QColor &ink, bool plus)
{
    Cut(p);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(17, 17), 7.2, 7.2);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setBrush(ink);
    p.drawEllipse(QPointF(17, 17), 6, 6);
    Cut(p);
    p.setPen(QPen(Qt::black, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(13.8, 17), QPointF(20.2, 17));
    if (plus)
        p.drawLine(QPointF(17, 13.8), QPointF(17, 20.2));
}

void Speaker(QPainter &p, const QColor &ink)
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
    p.setBrush(ink);
    p.drawPath(body);
}

} // namespace

QIcon Icon(const QString &key)
{
    if (key == QLatin1String("Add"))
        return Make([](QPainter &p, const QColor &ink) {
            Note(p, ink);
            Badge(p, ink, true);
        });
    if (key == QLatin1String("Remove"))
        return Make([](QPainter &p, const QColor &ink) {
            Note(p, ink);
            Badge(p, ink, false);
        });
    if (key == QLatin1String("Play"))
        return Make([](QPainter &p, const QColor &ink) {
            QPainterPath path;
            path.moveTo(7, 4);
            path.lineTo(20, 12);
            path.lineTo(7, 20);
            path.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPath(path);
        });
    if (key == QLatin1String("Pause"))
        return Make([](QPainter &p, const QColor &ink) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawRoundedRect(QRectF(6, 4.5, 4.5, 15), 1, 1);
            p.drawRoundedRect(QRectF(13.5, 4.5, 4.5, 15), 1, 1);
        });
    if (key == QLatin1String("Mute"))
        return Make([](QPainter &p, const QColor &ink) {
            Speaker(p, ink);
            p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(15, 9), QPointF(21, 15));
            p.drawLine(QPointF(21, 9), QPointF(15, 15));
        });
    if (key == QLatin1String("About"))
        return Make([](QPainter &p, const QColor &ink) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
            Cut(p);
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(12, 7.5), 1.6, 1.6);
            p.drawRoundedRect(QRectF(10.6, 10.5, 2.8, 8), 1, 1);
        });
    if (key == QLatin1String("Exit"))
        return Make([](QPainter &p, const QColor &ink) {
            // A power symbol: an open ring and a bar.
            p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::RoundCap));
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
    // The program's badge keeps its own colours on any theme.
    return Make([](QPainter &p, const QColor &) { PaintWindowIcon(p); }, QColor(0x1f, 0x5f, 0xa8));
}

} // namespace ToolbarIcons
