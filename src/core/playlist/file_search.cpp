#include "file_search.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringView>

namespace FileSearch {

namespace {

bool isBlank(QStringView text)
{
    for (const QChar ch : text) {
        if (ch != u' ') {
            return false;
        }
    }
    return true;
}

bool counts(const QFileInfo &info, bool foldersCount)
{
    // isFile() is true for regular files and links to them only; devices,
    // FIFOs and sockets are not files a playlist can play.
    return info.isFile() || (foldersCount && info.isDir());
}

// Length in UTF-16 units of the character at index, so that '?' and the
// backtracking after '*' never split a surrogate pair.
qsizetype charLength(QStringView text, qsizetype index)
{
    if (text[index].isHighSurrogate() && index + 1 < text.size() &&
        text[index + 1].isLowSurrogate()) {
        return 2;
    }
    return 1;
}

bool search(const QString &path, bool foldersCount)
{
    if (isBlank(path)) {
        return false;
    }

    // The path itself comes first: a file whose name holds '*' or '?' is
    // still found, and the common case costs one stat().
    if (counts(QFileInfo(path), foldersCount)) {
        return true;
    }

    const qsizetype cut = path.lastIndexOf(u'/');
    const QString pattern = path.mid(cut + 1);
    if (!pattern.contains(u'*') && !pattern.contains(u'?')) {
        return false;
    }

    QString folder;
    if (cut < 0) {
        folder = QStringLiteral(".");
    } else if (cut == 0) {
        folder = QStringLiteral("/");
    } else {
        folder = path.left(cut);
    }

    // The folder is listed unfiltered and matched by our own rules, because
    // QDir's name filters would take '[' and ']' as a character class.
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (MatchesWildcard(entries.fileName(), pattern) &&
            counts(entries.fileInfo(), foldersCount)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool FileExists(const QString &Path)
{
    return search(Path, false);
}

bool PathExists(const QString &Path)
{
    return search(Path, true);
}

bool MatchesWildcard(const QString &Name, const QString &Pattern)
{
    // Greedy matching that remembers only the last '*': when a later part
    // fails, that star takes one more character and the rest is tried again.
    // An earlier star never needs to grow, so the cost stays at
    // O(name × pattern) instead of exploding with the number of stars.
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starPattern = -1;
    qsizetype starName = 0;

    while (n < Name.size()) {
        if (p < Pattern.size() && Pattern[p] == u'*') {
            starPattern = ++p;
            starName = n;
        } else if (p < Pattern.size() && Pattern[p] == u'?') {
            n += charLength(Name, n);
            ++p;
        } else if (p < Pattern.size() && Pattern[p] == Name[n]) {
            ++n;
            ++p;
        } else if (starPattern >= 0) {
            starName += charLength(Name, starName);
            n = starName;
            p = starPattern;
        } else {
            return false;
        }
    }
    while (p < Pattern.size() && Pattern[p] == u'*') {
        ++p;
    }
    return p == Pattern.size();
}

} // namespace FileSearch
