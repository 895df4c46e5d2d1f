#pragma once
// DesktopEntryReader: reads what FileTypePublisherXdg needs to know of a
// desktop entry someone else wrote (a package's, a user's own), following the
// the freedesktop.org desktop entry format.
//
// Keys() gives the keys of the [Desktop Entry] group with their values
// unescaped as strings (\s \n \t \r \\), reading the file as GLib does, so
// that it agrees with what the desktop sees: comments, blank lines and other
// groups are skipped, a key given twice (a group given twice) keeps its last
// value, and localized keys are kept under their full name ("Name[de]"). A
// file GLib rejects (not UTF-8, a line that is neither a comment, a group nor
// a key=value, a key before the first group) is no entry: no keys at all.
// IsTrue() reads a boolean value as GLib does: "true" or "1".
//
// ReadEntry() reads at most MaxEntryBytes of a file; a larger file, or one
// that cannot be read, is no entry (empty).
//
// ExecWords() splits an unescaped Exec value into its words: blanks separate
// them, double quotes group them (inside, a backslash takes '"', '`', '$' or
// '\' literally), and "%%" becomes '%'. Field codes (%f, %F …) stay words of
// their own. An unclosed quote gives no words at all.
//
// ExecProgram() is the program file such a value starts, as a launcher finds
// it: the first word, or the word after "env" and its NAME=value settings; a
// word without '/' is looked up in searchPath (empty: $PATH). The result is
// the canonical path (links resolved), or empty when the value starts nothing
// that exists, starts env with options, or names a relative path.
//
// Pure functions apart from the file lookups; any thread.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace DesktopEntryReader {

// Real entries are a few kilobytes, with every translation a few dozen.
constexpr qint64 MaxEntryBytes = 1 << 20;

QByteArray ReadEntry(const QString &path);
QMap<QString, QString> Keys(const QByteArray &bytes);
bool IsTrue(const QString &value);
QStringList ExecWords(const QString &exec);
QString ExecProgram(const QString &exec, const QStringList &searchPath);

} // namespace DesktopEntryReader
