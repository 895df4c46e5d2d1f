#pragma once
// The seven toolbar pictures, drawn by the program itself so they stay sharp
// at any scale: "Add", "Remove", "Play", "Pause", "Mute", "About", "Exit".
// They are drawn in the toolbar buttons' text colour (the disabled text
// colour when disabled) from the application's palette at the time they are
// painted, so they hold on light and dark themes and follow a theme change.

#include <QIcon>
#include <QString>

class QPainter;

namespace ToolbarIcons {

// The picture stored under key; a null icon for a key that has none.
QIcon Icon(const QString &key);

// The player's own window icon: a note on a round blue badge.
QIcon WindowIcon();
// Draws that icon on a 24 x 24 canvas (scale the painter for other sizes).
void PaintWindowIcon(QPainter &painter);

} // namespace ToolbarIcons
