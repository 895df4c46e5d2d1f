#pragma once
// The About box's pictures, drawn by the program: its badge, its name as
// artwork and the envelope of the mail link. Sizes are in window units;
// ratio is the device pixels per unit of the screen they are for (2 on a 2x
// screen), set on the picture, which is ratio times as many pixels.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace AboutPictures {

// The About box's lettering, in its texts and in the banner.
inline const QString ComicSans = QStringLiteral("Comic Sans MS");

QPixmap Logo(int size, qreal ratio);
QPixmap Banner(const QSize &size, qreal ratio);
QPixmap Envelope(const QSize &size, qreal ratio);

} // namespace AboutPictures
