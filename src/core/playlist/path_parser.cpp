#include "path_parser.h"

#include "playback/stream_url.h"

#include <QStringView>

namespace ParsePathParts_ {

PathPartsRecord PathParts;

namespace {

constexpr char16_t Backslash = u'\\';
constexpr char16_t Slash = u'/';
constexpr char16_t Colon = u':';
constexpr char16_t Quote = u'"';
constexpr char16_t Space = u' ';
constexpr char16_t Dot = u'.';

bool isSeparator(QChar ch)
{
    return ch == Backslash || ch == Slash;
}

// Peels spaces and double quotes off both ends, one character at a time and the
// leading quote first, so a quote inside the text survives. Works on indexes
// instead of shrinking copies, which keeps a text full of quotes linear.
QStringView peelSpacesAndQuotes(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    for (;;) {
        while (begin < end && text[begin] == Space) {
            ++begin;
        }
        while (end > begin && text[end - 1] == Space) {
            --end;
        }
        if (begin == end) {
            return {};
        }
        if (text[begin] == Quote) {
            ++begin;
        } else if (text[end - 1] == Quote) {
            --end;
        } else {
            return text.sliced(begin, end - begin);
        }
    }
}

} // namespace

PathPartsRecord CutPath(const QString &PathText, bool WithSlash, bool WithDot, bool IsFolder)
{
    PathPartsRecord parts;
    parts.FullText = PathText;

    const QStringView peeled = peelSpacesAndQuotes(PathText);
    if (peeled.isEmpty()) {
        return parts;
    }

    QString text = peeled.toString();

    // A bare drive ("C:") means its root, and a folder's name is cut as the
    // folder itself. The added separator follows the text's own style so a
    // Linux folder does not end up with a backslash.
    if ((text.endsWith(Colon) || IsFolder) && !isSeparator(text.back())) {
        const bool windowsStyle = text.endsWith(Colon) || text.contains(Backslash);
        text.append(windowsStyle ? Backslash : Slash);
    }

    // One forward scan finds the first colon and the last two separators.
    qsizetype colon = -1;
    qsizetype last = -1;
    qsizetype previous = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == Colon) {
            if (colon < 0) {
                colon = i;
            }
        } else if (isSeparator(ch)) {
            previous = last;
            last = i;
        }
    }

    if (colon >= 0) {
        parts.Drive = text.left(colon + 1);
        if (WithSlash) {
            // "C:/Music" keeps its slash; a drive without a separator after
            // it ("C:Song.mp3") gets the Windows one.
            const bool slashFollows = colon + 1 < text.size() && text[colon + 1] == Slash;
            parts.Drive.append(slashFollows ? Slash : Backslash);
        }
    }

    qsizetype fileStart = colon + 1;
    if (last >= 0) {
        parts.Path = text.left(WithSlash ? last + 1 : last);
        if (parts.Path.endsWith(Colon)) {
            // A drive's root keeps the separator that was cut: "C:\" or "C:/".
            parts.Path.append(text[last]);
        } else if (parts.Path.isEmpty() && text[last] == Slash) {
            // Only "/name" gets here: the file lies in the Linux root.
            parts.Path = QString(QChar(Slash));
        }
        if (previous >= 0) {
            parts.LastFolder = text.mid(previous + 1, last - previous - 1);
        }
        fileStart = last + 1;
    }
    parts.File = text.mid(fileStart);

    // Only the file name is searched, so a dot in a folder's name never counts.
    const qsizetype dot = parts.File.lastIndexOf(Dot);
    if (dot < 0) {
        parts.BaseName = parts.File;
    } else {
        parts.BaseName = parts.File.left(dot);
        parts.Extension = parts.File.mid(WithDot ? dot : dot + 1);
        if (parts.Extension == QStringView(u".")) {
            parts.Extension.clear();
        }
    }
    return parts;
}

QString SelectPart(const PathPartsRecord &Parts, const QString &Selector)
{
    if (Selector.size() != 1) {
        return Parts.Path;
    }
    switch (Selector.front().toLower().unicode()) {
    case u'd':
        return Parts.Drive;
    case u'l':
        return Parts.LastFolder;
    case u'f':
        return Parts.File;
    case u'b':
        return Parts.BaseName;
    case u'e':
        return Parts.Extension;
    default:
        return Parts.Path;
    }
}

QString ParsePathParts(const QString &PathText, const QString &Selector, bool WithSlash,
                       bool WithDot, bool IsFolder)
{
    PathParts = CutPath(PathText, WithSlash, WithDot, IsFolder);
    return SelectPart(PathParts, Selector);
}

QStringView DisplayNameOf(QStringView FullPath)
{
    // CutPath's File part without building the others: a playlist's every
    // line goes through here when it is read.
    const QStringView text = peelSpacesAndQuotes(FullPath);
    qsizetype start = text.size();
    if (!text.isEmpty() && text.back() != Colon) {
        while (start > 0 && !isSeparator(text[start - 1])) {
            --start;
        }
        if (start == 0) {
            start = text.indexOf(Colon) + 1;
        }
    }
    // A URL whose File part is empty, or begins right after its "//"
    // ("http://host:8000"), has no path to name it by: its host does. The
    // cheap test goes first, since every line of a playlist comes here.
    const bool noPath =
        start == text.size() || (start >= 2 && text[start - 1] == Slash &&
                                 text[start - 2] == Slash && text.indexOf(u"//") == start - 2);
    if (noPath && StreamUrl::IsStream(text)) {
        return StreamUrl::HostOf(text);
    }
    if (start == text.size()) {
        return {};
    }
    return text.sliced(start);
}

QString DisplayName(const QString &FullPath)
{
    const QStringView name = DisplayNameOf(FullPath);
    return name.size() == FullPath.size() ? FullPath : name.toString();
}

} // namespace ParsePathParts_
