#include "app/window_layout.h"

namespace WindowLayout {
namespace {

// A negative length cannot be given to a control; it keeps the one it has.
int LengthOr(int wanted, int current)
{
    return wanted < 0 ? current : wanted;
}

} // namespace

std::optional<Arrangement> Arrange(const Measures &m)
{
    if (m.Minimized)
        return std::nullopt;
    const int width = m.Client.width();
    const int height = m.Client.height();
    Arrangement a;

    a.Toolbar1 = QRect(0, 0, LengthOr(width, m.Current.Toolbar1.width()), m.ToolbarHeight);

    const int sliderTop = m.ToolbarHeight + Margin;
    a.Slider1 =
        QRect(Margin, sliderTop,
              LengthOr(width - m.Label1Size.width() - 4 * Margin, m.Current.Slider1.width()),
              m.SliderHeight);

    // The difference is halved with the remainder dropped.
    a.Label1 = QRect(a.Slider1.x() + a.Slider1.width() + Margin,
                     a.Slider1.y() + (a.Slider1.height() - m.Label1Size.height()) / 2,
                     m.Label1Size.width(), m.Label1Size.height());

    a.Picture2 = QRect(0, 0, width, a.Slider1.y() + a.Slider1.height() + Margin);

    a.List1 = QRect(Margin, a.Picture2.height() + Margin,
                    LengthOr(width - 2 * Margin, m.Current.List1.width()),
                    LengthOr(height - a.Picture2.height() - m.Label2Height - 2 * Margin,
                             m.Current.List1.height()));

    a.Label2 = QRect(a.List1.x(), a.List1.y() + a.List1.height() + Margin, a.List1.width(),
                     m.Label2Height);
    return a;
}

std::vector<QPoint> Tiles(QSize client, QSize tile)
{
    std::vector<QPoint> tiles;
    if (tile.width() <= 0 || tile.height() <= 0)
        return tiles;
    for (int y = 0; y <= client.height(); y += tile.height()) {
        for (int x = 0; x <= client.width(); x += tile.width())
            tiles.emplace_back(x, y);
    }
    return tiles;
}

} // namespace WindowLayout
