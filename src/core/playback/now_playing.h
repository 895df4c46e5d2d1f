#pragma once
// NowPlaying: what a station says is playing, made safe to show, and split
// into artist and title the way stations write it ("Artist - Title").
//
// A station's text is outside input: it is shown as plain text everywhere,
// so these functions drop what a plain text must not hold; escaping for a
// widget or a tray host that reads markup is the view's job. Pure functions,
// any thread.

#include <QString>
#include <QStringView>

namespace NowPlaying {

// At most this many characters are kept of a station's title.
inline constexpr qsizetype Limit = 256;

// Text as one line of plain text: control characters dropped (line breaks,
// tabs and other blanks become one space), blanks around it trimmed, runs of
// blanks made one, cut at Limit characters (never inside a surrogate pair).
QString PlainText(QStringView text);

struct Parts
{
    QString Artist; // empty when the text does not split
    QString Title;
};

// "Artist - Title" split at the first " - " whose two sides are not blank;
// otherwise the whole text is the title.
Parts Split(const QString &text);

} // namespace NowPlaying
