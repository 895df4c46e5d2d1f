#pragma once
// CompactTexts: a sequence of texts kept in one character buffer, for lists
// that hold 100,000 paths.
//
// A text whose characters all lie below U+0100 (every ASCII path among them)
// is kept at one byte a character, any other at two. An entry costs its
// characters plus 16 bytes, where each QString of a QStringList costs a heap
// block of two bytes a character plus about 50. Texts come back exactly as
// they went in, as new QStrings.
//
// A removed text's characters stay in the buffer until unused characters make
// up half of it; then the buffer is compacted. Indexes are 0-based and must
// be in range (callers check them). A value type; not thread-safe.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

class CompactTexts
{
public:
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    QString at(qsizetype index) const;

    void append(QStringView text);
    // Appends every text of `more`, in order.
    void append(const CompactTexts &more);
    void insert(qsizetype index, QStringView text);
    // Moves the text at `from` to index `to`; the texts between shift by one.
    void move(qsizetype from, qsizetype to);
    void removeAt(qsizetype index);
    // Removes `count` texts from `first` on.
    void remove(qsizetype first, qsizetype count);
    // Removes the texts at the given indexes (ascending, unique, in range) in
    // one pass.
    void removeIndexes(const std::vector<int> &ascending);
    void clear();
    // Makes room for this many more characters' bytes without moving the
    // buffer (room that is never written costs address space only).
    void reserveBytes(std::size_t more) { m_chars.reserve(m_chars.size() + more); }

    QStringList toStringList() const;
    static CompactTexts fromStringList(const QStringList &texts);

private:
    struct Entry
    {
        std::size_t Offset = 0;   // into m_chars
        std::uint32_t Length = 0; // characters
        bool Wide = false;        // two bytes a character, in the host's order
    };

    static std::size_t Bytes(const Entry &entry)
    {
        return entry.Wide ? std::size_t{2} * entry.Length : entry.Length;
    }
    Entry Store(QStringView text);
    void Forget(const Entry &entry);
    // Rebuilds the buffer with only the characters the entries use.
    void Compact();

    std::vector<char> m_chars;
    std::vector<Entry> m_entries;
    std::size_t m_unused = 0; // bytes of m_chars no entry uses
    // Each entry's characters lie after those of the entries before it.
    bool m_ordered = true;
};
