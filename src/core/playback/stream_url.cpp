#include "playback/stream_url.h"

namespace StreamUrl {

namespace {

// The length of "http://" or "https://" at the start of text, else 0.
qsizetype SchemeLength(QStringView text)
{
    for (QLatin1StringView scheme : {QLatin1StringView("http://"), QLatin1StringView("https://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive))
            return scheme.size();
    }
    return 0;
}

} // namespace

bool IsStream(QStringView Text)
{
    const QStringView text = Text.trimmed();
    const qsizetype scheme = SchemeLength(text);
    return scheme > 0 && text.size() > scheme;
}

QStringView HostOf(QStringView Text)
{
    const QStringView text = Text.trimmed();
    const qsizetype scheme = SchemeLength(text);
    if (scheme == 0)
        return {};
    QStringView authority = text.sliced(scheme);
    for (QChar end : {u'/', u'?', u'#'}) {
        if (const qsizetype at = authority.indexOf(end); at >= 0)
            authority.truncate(at);
    }
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0)
        authority = authority.sliced(at + 1);
    if (authority.startsWith(u'[')) {
        // An IPv6 address keeps its brackets: "[::1]".
        const qsizetype close = authority.indexOf(u']');
        return close > 0 ? authority.first(close + 1) : QStringView();
    }
    if (const qsizetype colon = authority.indexOf(u':'); colon >= 0)
        authority.truncate(colon);
    return authority;
}

} // namespace StreamUrl
