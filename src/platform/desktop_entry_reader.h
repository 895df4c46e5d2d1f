#pragma once
// DesktopEntryReader: reads what FileTypePublisherXdg needs to know of a
// desktop entry someone else wrote (a package's, a user's own), following the
// the freedesktop.org desktop entry format.
//
// Keys() gives the keys of the [Desktop Entry] group with their values
// unescaped as strings (\s \n \t \r \\); comments, blank lines and other
// groups are skipped, a key given twice keeps its first value, and localized
// keys are kept under their full name ("Name[de]").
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

QMap<QString, QString> Keys(const QByteArray &bytes);
QStringList ExecWords(const QString &exec);
QString ExecProgram(const QString &exec, const QStringList &searchPath);

} // namespace DesktopEntryReader
