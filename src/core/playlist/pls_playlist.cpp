#include "playlist/pls_playlist.h"

#include "playlist/playlist_text.h"

#include <algorithm>
#include <vector>

namespace PlsPlaylist {

namespace {

// A number beyond this is no entry number anyone wrote.
constexpr qsizetype MaxDigits = 9;

// The N of a "FileN" key, or -1 when Key is not one.
int FileNumber(QStringView key)
{
    if (key.size() < 5 || key.size() > 4 + MaxDigits ||
        key.first(4).compare(u"file", Qt::CaseInsensitive) != 0)
        return -1;
    int number = 0;
    for (const QChar c : key.mid(4)) {
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

struct Numbered
{
    int number;
    QString entry;
};

} // namespace

void Read(QIODevice &Device, const QString &Folder, const PlaylistEntry::Sink &EachEntry)
{
    std::vector<Numbered> entries;
    QString storage;
    PlaylistText::ReadLines(Device, [&](QStringView line) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            return;
        const int number = FileNumber(line.first(equals).trimmed());
        if (number < 0)
            return;
        const QStringView entry = PlaylistEntry::Resolve(line.mid(equals + 1), Folder, storage);
        if (!entry.isEmpty())
            entries.push_back({number, entry.toString()});
    });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Numbered &a, const Numbered &b) { return a.number < b.number; });
    for (const Numbered &numbered : entries)
        EachEntry(numbered.entry);
}

} // namespace PlsPlaylist
