#pragma once
// The seven toolbar pictures, drawn by the program itself so they stay sharp
// at any scale: "Add", "Remove", "Play", "Pause", "Mute", "About", "Exit".

#include <QIcon>
#include <QString>

namespace ToolbarIcons {

// The picture stored under key; a null icon for a key that has none.
QIcon Icon(const QString &key);

// The player's own window icon: a note on a round blue badge.
QIcon WindowIcon();

} // namespace ToolbarIcons
