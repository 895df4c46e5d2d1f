#include "playlist/compact_texts.h"

#include <algorithm>
#include <cstring>

namespace {

// Below this many unused bytes the buffer is never compacted: small lists
// would otherwise copy themselves on every few removals.
constexpr std::size_t kMinUnusedToCompact = std::size_t{64} * 1024;

bool FitsInOneByte(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

QString CompactTexts::at(qsizetype index) const
{
    const Entry &entry = m_entries[static_cast<std::size_t>(index)];
    const char *chars = m_chars.data() + entry.Offset;
    if (!entry.Wide)
        return QString::fromLatin1(chars, static_cast<qsizetype>(entry.Length));
    // The bytes need not be aligned for char16_t: copy rather than cast.
    QString text(static_cast<qsizetype>(entry.Length), Qt::Uninitialized);
    std::memcpy(text.data(), chars, Bytes(entry));
    return text;
}

CompactTexts::Entry CompactTexts::Store(QStringView text)
{
    Entry entry;
    entry.Offset = m_chars.size();
    entry.Length = static_cast<std::uint32_t>(text.size());
    entry.Wide = !FitsInOneByte(text);
    if (entry.Wide) {
        const auto *bytes = reinterpret_cast<const char *>(text.utf16());
        m_chars.insert(m_chars.end(), bytes, bytes + Bytes(entry));
    } else {
        const std::size_t start = m_chars.size();
        m_chars.resize(start + entry.Length);
        char *out = m_chars.data() + start;
        for (const QChar c : text)
            *out++ = static_cast<char>(c.unicode());
    }
    return entry;
}

void CompactTexts::append(QStringView text)
{
    m_entries.push_back(Store(text));
}

void CompactTexts::append(const CompactTexts &more)
{
    if (more.isEmpty())
        return;
    const std::size_t base = m_chars.size();
    m_chars.insert(m_chars.end(), more.m_chars.begin(), more.m_chars.end());
    m_unused += more.m_unused;
    m_ordered = m_ordered && more.m_ordered;
    m_entries.reserve(m_entries.size() + more.m_entries.size());
    for (Entry entry : more.m_entries) {
        entry.Offset += base;
        m_entries.push_back(entry);
    }
}

void CompactTexts::insert(qsizetype index, QStringView text)
{
    const Entry entry = Store(text);
    if (index < size())
        m_ordered = false;
    m_entries.insert(m_entries.begin() + index, entry);
}

void CompactTexts::move(qsizetype from, qsizetype to)
{
    if (from == to)
        return;
    // One entry moves and the rest shift by one place: a single memmove,
    // where std::rotate would swap entry by entry.
    const auto first = m_entries.begin();
    const Entry moved = first[from];
    if (from < to)
        std::move(first + from + 1, first + to + 1, first + from);
    else
        std::move_backward(first + to, first + from, first + from + 1);
    first[to] = moved;
    m_ordered = false;
}

void CompactTexts::Forget(const Entry &entry)
{
    m_unused += Bytes(entry);
}

void CompactTexts::removeAt(qsizetype index)
{
    remove(index, 1);
}

void CompactTexts::remove(qsizetype first, qsizetype count)
{
    const auto begin = m_entries.begin() + first;
    const auto end = begin + count;
    std::for_each(begin, end, [this](const Entry &entry) { Forget(entry); });
    m_entries.erase(begin, end);
    if (m_entries.empty()) {
        clear();
        return;
    }
    if (m_unused >= kMinUnusedToCompact && m_unused * 2 > m_chars.size())
        Compact();
}

void CompactTexts::removeIndexes(const std::vector<int> &ascending)
{
    if (ascending.empty())
        return;
    // With the characters in the entries' order, every kept text moves down
    // or stays, so the buffer is compacted where it is; otherwise into a new one.
    std::vector<char> fresh;
    if (!m_ordered)
        fresh.reserve(m_chars.size() - m_unused);
    std::vector<char> &chars = m_ordered ? m_chars : fresh;
    std::size_t written = 0;
    std::size_t next = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (next < ascending.size() && static_cast<std::size_t>(ascending[next]) == i) {
            ++next;
            continue;
        }
        Entry entry = m_entries[i];
        const std::size_t bytes = Bytes(entry);
        if (m_ordered) {
            if (entry.Offset != written)
                std::memmove(m_chars.data() + written, m_chars.data() + entry.Offset, bytes);
        } else {
            const char *from = m_chars.data() + entry.Offset;
            fresh.insert(fresh.end(), from, from + bytes);
        }
        entry.Offset = written;
        written += bytes;
        m_entries[kept++] = entry;
    }
    m_entries.resize(kept);
    chars.resize(written);
    if (!m_ordered)
        m_chars = std::move(fresh);
    m_unused = 0;
    m_ordered = true;
}

void CompactTexts::Compact()
{
    std::vector<char> chars;
    chars.reserve(m_chars.size() - m_unused);
    for (Entry &entry : m_entries) {
        const char *from = m_chars.data() + entry.Offset;
        entry.Offset = chars.size();
        chars.insert(chars.end(), from, from + Bytes(entry));
    }
    m_chars = std::move(chars);
    m_unused = 0;
    m_ordered = true;
}

void CompactTexts::clear()
{
    m_chars = {};
    m_entries = {};
    m_unused = 0;
    m_ordered = true;
}

QStringList CompactTexts::toStringList() const
{
    QStringList texts;
    texts.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        texts.append(at(i));
    return texts;
}

CompactTexts CompactTexts::fromStringList(const QStringList &texts)
{
    CompactTexts compact;
    compact.m_entries.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString &text : texts)
        compact.append(text);
    return compact;
}
