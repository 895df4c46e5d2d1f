#include "playlist/ini_playlist.h"

#include "playlist/playlist_text.h"

#include <QByteArray>
#include <QStringView>

#include <algorithm>
#include <vector>

namespace IniPlaylist {

namespace {

// A number beyond this is no entry number anyone wrote.
constexpr qsizetype MaxDigits = 9;
// How far BeginsWithGroup looks for the first line that is not a comment.
constexpr qint64 MaxLookAhead = qint64(64) * 1024;

// The N of a key made of Prefix and N, or -1 when Key is not one.
int EntryNumber(QStringView key, QLatin1StringView prefix)
{
    if (key.size() <= prefix.size() || key.size() > prefix.size() + MaxDigits ||
        !key.startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    int number = 0;
    for (const QChar c : key.sliced(prefix.size())) {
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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Value without one pair of matching double or single quotes around it.
QStringView Unquoted(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

} // namespace

void Read(QIODevice &Device, const QString &Folder, const Keys &Which,
          const PlaylistEntry::Sink &EachEntry)
{
    std::vector<Numbered> entries;
    QString storage;
    bool inGroup = Which.Group.isEmpty();
    PlaylistText::ReadLines(Device, [&](QStringView line) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            const QStringView text = line.trimmed();
            const qsizetype close = text.indexOf(u']');
            if (!Which.Group.isEmpty() && text.startsWith(u'[') && close > 0) {
                inGroup =
                    text.sliced(1, close - 1).trimmed().compare(Which.Group, Qt::CaseInsensitive) ==
                    0;
            }
            return;
        }
        if (!inGroup)
            return;
        const int number = EntryNumber(line.first(equals).trimmed(), Which.Prefix);
        if (number < 0)
            return;
        const QStringView value = Unquoted(line.sliced(equals + 1).trimmed());
        const QStringView entry = PlaylistEntry::Resolve(value, Folder, storage);
        if (!entry.isEmpty())
            entries.push_back({number, entry.toString()});
    });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Numbered &a, const Numbered &b) { return a.number < b.number; });
    for (const Numbered &numbered : entries)
        EachEntry(numbered.entry);
}

bool BeginsWithGroup(QIODevice &Device)
{
    if (Device.isSequential())
        return false;
    const qint64 start = Device.pos();
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    enum class State
    {
        LineStart, // blanks so far on this line
        Comment,   // in a comment line, up to its end
        Group,     // decided: a group header
        Other      // decided: anything else
    };
    State state = State::LineStart;
    qint64 offset = 0;
    qint64 bom = 0; // bytes of a byte-order mark at the very start
    char chunk[512];
    while (state == State::LineStart || state == State::Comment) {
        const qint64 got = offset < MaxLookAhead ? Device.read(chunk, qint64(sizeof chunk)) : 0;
        if (got <= 0) {
            state = State::Other;
            break;
        }
        for (qint64 i = 0; i < got && (state == State::LineStart || state == State::Comment);
             ++i, ++offset) {
            const char c = chunk[i];
            if (offset == bom && bom < 3) {
                if (c == Bom[bom]) {
                    ++bom;
                    continue;
                }
                if (bom > 0) { // a part of a mark is no text of an INI file
                    state = State::Other;
                    break;
                }
            }
            if (state == State::Comment) {
                if (c == '\r' || c == '\n')
                    state = State::LineStart;
            } else if (c == ';' || c == '#') {
                state = State::Comment;
            } else if (c == '[') {
                state = State::Group;
            } else if (!IsBlank(c)) {
                state = State::Other;
            }
        }
    }
    return Device.seek(start) && state == State::Group;
}

} // namespace IniPlaylist
