// Cutting path texts into their parts.
//
// Input: one byte of options (bit 0 WithSlash, bit 1 WithDot, bit 2
// IsFolder, bit 3 the text is UTF-16 little-endian rather than UTF-8), then
// the text.

#include "fuzz_check.h"
#include "playback/stream_url.h"
#include "playlist/path_parser.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>

using namespace ParsePathParts_;

namespace {

bool isSeparator(QChar ch)
{
    return ch == u'\\' || ch == u'/';
}

bool hasSeparator(QStringView text)
{
    return text.contains(u'\\') || text.contains(u'/');
}

bool sameParts(const PathPartsRecord &a, const PathPartsRecord &b)
{
    return a.Drive == b.Drive && a.Path == b.Path && a.LastFolder == b.LastFolder &&
           a.File == b.File && a.BaseName == b.BaseName && a.Extension == b.Extension;
}

// Spaces and quotes at either end are no part of the path.
QString withoutSpacesAndQuotes(const QString &text)
{
    auto peelable = [](QChar ch) { return ch == u' ' || ch == u'"'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && peelable(text[begin]))
        ++begin;
    while (end > begin && peelable(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The parts of a text that has nothing to peel put back together: Path is a
// prefix, File a suffix, and what lies between is one separator, nothing (the
// separator stayed in Path) or, with no separator at all, the drive.
void checkStructure(const QString &bare, const PathPartsRecord &parts, bool withSlash, bool withDot,
                    bool isFolder)
{
    if (bare.isEmpty()) {
        check(sameParts(parts, PathPartsRecord{}), "an empty path has no parts");
        return;
    }

    QString text = bare;
    if ((text.endsWith(u':') || isFolder) && !isSeparator(text.back()))
        text += text.endsWith(u':') || text.contains(u'\\') ? u'\\' : u'/';

    check(!hasSeparator(parts.File), "File holds no separator");
    check(!hasSeparator(parts.LastFolder), "LastFolder holds no separator");
    check(text.startsWith(parts.Path), "Path starts the text");
    check(text.endsWith(parts.File), "File ends the text");
    check(parts.Path.size() + parts.File.size() <= text.size(), "Path and File do not overlap");
    const QStringView between = QStringView(text).sliced(
        parts.Path.size(), text.size() - parts.Path.size() - parts.File.size());
    const qsizetype colon = text.indexOf(u':');
    if (hasSeparator(text)) {
        check(between.size() == 1 ? isSeparator(between[0])
                                  : between.isEmpty() && isSeparator(parts.Path.back()),
              "one separator between Path and File");
    } else {
        check(parts.Path.isEmpty(), "no separator, no Path");
        check(between == QStringView(text).first(colon + 1), "no separator: the drive before File");
    }

    // LastFolder sits between the last two separators.
    const qsizetype lastSeparator = text.size() - parts.File.size() - 1;
    const qsizetype folderStart = lastSeparator - parts.LastFolder.size();
    if (!parts.LastFolder.isEmpty()) {
        check(folderStart >= 1 && isSeparator(text[folderStart - 1]) &&
                  QStringView(text).sliced(folderStart, parts.LastFolder.size()) ==
                      parts.LastFolder,
              "LastFolder between the last two separators");
    }

    if (colon < 0) {
        check(parts.Drive.isEmpty(), "no colon, no Drive");
    } else {
        const QStringView drive = QStringView(text).first(colon + 1);
        check(withSlash ? parts.Drive.size() == drive.size() + 1 && parts.Drive.startsWith(drive) &&
                              isSeparator(parts.Drive.back())
                        : parts.Drive == drive,
              "Drive is the text up to its first colon");
    }

    const qsizetype dot = parts.File.lastIndexOf(u'.');
    check(parts.File.startsWith(parts.BaseName), "BaseName starts File");
    if (dot < 0) {
        check(parts.BaseName == parts.File && parts.Extension.isEmpty(), "no dot, no Extension");
    } else {
        check(parts.BaseName.size() == dot, "BaseName ends before the last dot");
        const QString rest = parts.File.mid(dot + 1);
        const QString expected = rest.isEmpty() ? QString() : withDot ? u'.' + rest : rest;
        check(parts.Extension == expected, "Extension is File from its last dot");
    }
}

// The display name is the default File part; a stream's is its host where
// that part is empty or lies in the URL's host and port, not its path.
void checkDisplayName(const QString &input, const QString &bare)
{
    const QString name = DisplayName(input);
    const QStringView view = DisplayNameOf(input);
    check(name == view, "DisplayName and DisplayNameOf agree");
    check(view.isEmpty() || (view.data() >= input.constData() &&
                             view.data() + view.size() <= input.constData() + input.size()),
          "DisplayNameOf is a part of its input");
    const QString file = CutPath(input).File;
    if (!StreamUrl::IsStream(bare)) {
        check(name == file, "DisplayName is the default File part");
        return;
    }
    const qsizetype afterScheme = bare.indexOf(QStringLiteral("//")) + 2;
    const bool pathNamed = !file.isEmpty() && bare.size() - file.size() > afterScheme;
    check(name == (pathNamed ? file : StreamUrl::HostOf(bare).toString()),
          "a stream is named by its File part, or else by its host");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const bool withSlash = options & 1;
    const bool withDot = options & 2;
    const bool isFolder = options & 4;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const auto length = qsizetype(size - 1);
    QString input;
    if (options & 8) {
        // Any code units at all, lone surrogates included.
        input.resize(length / 2);
        std::memcpy(input.data(), bytes, size_t(length / 2) * sizeof(QChar));
    } else {
        input = QString::fromUtf8(bytes, length);
    }

    const PathPartsRecord parts = CutPath(input, withSlash, withDot, isFolder);
    check(parts.FullText == input, "FullText is the input");

    const QString bare = withoutSpacesAndQuotes(input);
    check(sameParts(CutPath(bare, withSlash, withDot, isFolder), parts),
          "spaces and quotes at the ends change nothing");
    checkStructure(bare, parts, withSlash, withDot, isFolder);

    for (const QString &selector : {QStringLiteral("d"), QStringLiteral("L"), QStringLiteral("f"),
                                    QStringLiteral("B"), QStringLiteral("e"), QString()}) {
        const QString selected = ParsePathParts(input, selector, withSlash, withDot, isFolder);
        check(sameParts(PathParts, parts) && PathParts.FullText == input,
              "ParsePathParts stores the cut");
        check(selected == SelectPart(parts, selector), "ParsePathParts returns the selected part");
    }
    checkDisplayName(input, bare);
    return 0;
}
