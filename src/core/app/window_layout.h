#pragma once
// The main window's look as pure rules over sizes in pixels: where the
// controls go when the window is resized, and where the background tiles are
// drawn. A view measures its widgets, asks these rules and places or paints
// exactly what they answer.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace WindowLayout {

// The gap between the controls and around the playlist.
inline constexpr int Margin = 10;

// Every rectangle is in the client area's coordinates; Toolbar1, Slider1 and
// Label1 sit in Picture2, whose origin is the client area's.
struct Arrangement
{
    QRect Toolbar1;
    QRect Slider1;
    QRect Label1;
    QRect Picture2;
    QRect List1;
    QRect Label2;

    bool operator==(const Arrangement &) const = default;
};

struct Measures
{
    QSize Client; // the window's inner area, below its menu bar
    bool Minimized = false;
    int ToolbarHeight = 0;
    int SliderHeight = 0;
    QSize Label1Size;
    int Label2Height = 0;
    // Where the controls are now. A width or height that would come out
    // negative (a window too small for it) keeps the control's current one,
    // and the controls placed after it use that.
    Arrangement Current;
};

// The controls' places for a window of these measures; nothing while the
// window is minimised.
std::optional<Arrangement> Arrange(const Measures &measures);

// The top-left corners of the background tiles, rows top to bottom and each
// row left to right. Tiles start at (0, 0) and step by the tile's size while
// the position is not beyond the client area's width or height, so a client
// area of an exact multiple still starts one more row and column on its
// edges, and a tile larger than the area is drawn once. No tile for an empty
// tile size (no picture).
std::vector<QPoint> Tiles(QSize client, QSize tile);

} // namespace WindowLayout
