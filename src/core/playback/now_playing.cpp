#include "playback/now_playing.h"

namespace NowPlaying {

QString PlainText(QStringView text)
{
    QString plain;
    plain.reserve(std::min(text.size(), Limit));
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            blank = true;
            continue;
        }
        if (c.category() == QChar::Other_Format && c != QChar(0x200D))
            continue; // direction overrides and the like; a zero-width joiner builds emoji
        if (blank && !plain.isEmpty())
            plain += u' ';
        blank = false;
        plain += c;
        if (plain.size() >= Limit)
            break;
    }
    if (plain.size() > Limit)
        plain.truncate(Limit);
    if (!plain.isEmpty() && plain.back().isHighSurrogate())
        plain.chop(1);
    return plain;
}

Parts Split(const QString &text)
{
    const QLatin1StringView dash(" - ");
    for (qsizetype at = text.indexOf(dash); at >= 0; at = text.indexOf(dash, at + 1)) {
        const QString artist = text.left(at).trimmed();
        const QString title = text.mid(at + dash.size()).trimmed();
        if (!artist.isEmpty() && !title.isEmpty())
            return {artist, title};
    }
    return {QString(), text};
}

} // namespace NowPlaying
