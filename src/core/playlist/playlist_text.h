#pragma once
// Reading playlist files line by line.
//
// A line ends at CR, at LF, at CR LF (one line end) or at the end of the
// file. Empty lines are skipped, and so are lines longer than
// 32 KiB (no path is that long; a huge line would otherwise cost its size
// several times over in every list that shows it); nothing else is filtered or
// trimmed. Each line is decoded on its own: valid UTF-8 as UTF-8, anything else
// as Windows-1252, so one odd line never spoils the rest. A UTF-8 byte-order
// mark at the very start of the file is dropped; anywhere else it is text and
// kept as U+FEFF. Binary bytes and NUL characters
// are decoded like the rest; nothing here fails on odd input.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace PlaylistText {

// The longest line read, in bytes: no path is that long.
inline constexpr qsizetype MaxLineBytes = qsizetype(32) * 1024;

// How a line's bytes become text: Auto is the rule above (UTF-8 when valid,
// else Windows-1252); Utf8 always reads UTF-8, each invalid sequence made
// U+FFFD (for formats that are UTF-8 by definition).
enum class Decoding
{
    Auto,
    Utf8
};

// Decodes one line's bytes as described above.
QString DecodeLine(QByteArrayView Bytes);
// The same into Out, whose storage is reused.
void DecodeLine(QByteArrayView Bytes, QString &Out);

// Splits a whole file's bytes into its non-empty, decoded lines.
QStringList SplitLines(QByteArrayView Bytes);

// Reads the file at FilePath in one pass and appends its lines to Lines, in
// file order. Returns false (and leaves Lines untouched) when the file cannot
// be opened, a folder included; a read error part-way keeps the complete lines
// read so far and returns true. The file is streamed in chunks, so memory
// follows the lines kept, not the size of the file.
bool ReadLines(const QString &FilePath, QStringList &Lines);

// The same, handing each line to EachLine as it is read (so a caller that
// keeps lines its own way never holds them all as QStrings). The view is
// valid only during the call.
using LineSink = std::function<void(QStringView)>;
bool ReadLines(const QString &FilePath, const LineSink &EachLine);
// How ReadLines() below reads.
struct ReadOptions
{
    Decoding TextDecoding = Decoding::Auto;
    // Lines whose first byte after blanks and tabs is '#' are dropped before
    // they are decoded: comment lines cost a reader that skips them anyway
    // no more than finding their end.
    bool SkipHashLines = false;
};

// The same from a device open for reading, from where it stands to its end.
void ReadLines(QIODevice &Device, const LineSink &EachLine, const ReadOptions &Options = {});

// Encodes entries for writing: UTF-8, every line ended by CR LF, the last one
// included. No lines give an empty byte array. A byte-order mark goes first
// only when the first line begins with U+FEFF, so that it reads back whole.
QByteArray JoinLines(const QStringList &Lines);
// The same for Count lines that LineAt gives one at a time.
QByteArray JoinLines(qsizetype Count, const std::function<QString(qsizetype)> &LineAt);

} // namespace PlaylistText
