#pragma once
// PlaylistEntry: turns what another player's playlist names (a path, a
// relative path, a URI) into the text the playlist keeps for it.
//
// Text rules alone: the file system is never asked. Safe to call from any
// thread.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace PlaylistEntry {

// Receives the entries of a playlist one by one, in playlist order. The view
// is valid only during the call.
using Sink = std::function<void(QStringView)>;

// True when Text begins with a URI scheme: a letter, then letters, digits,
// '+', '-' or '.', then ':'. A scheme is at least two characters, so a
// Windows drive ("C:\Music") is not one.
bool HasUriScheme(QStringView Text);

// How a text without a scheme is meant: a path as written (M3U, PLS, ASX), or
// a relative URI reference whose %XX escapes stand for bytes (XSPF).
enum class Form
{
    Path,
    UriReference
};

// The entry for Text, a line or value of the playlist in the folder
// PlaylistFolder (absolute, without a trailing '/'). Blanks around Text are
// trimmed; a blank text gives the empty text, which callers skip.
//  - A file URI of this machine (no host, or "localhost") becomes its local
//    path, percent-decoded; decoded bytes that are not UTF-8 are read as
//    Windows-1252, as lines of a playlist are. A drive letter after the
//    first '/' ("file:///C:/x.mp3") gives the Windows path ("C:/x.mp3").
//  - Any other URI (http://..., a file URI of another host) stays as written.
//  - An absolute path ("/...", "\...", "C:\...", "C:/...") stays as written.
//  - Anything else is relative to the playlist's folder: its '\' made '/'
//    (Windows players write relative paths that way), joined to the folder
//    and cleaned ("../Music/x.flac" and "..\Music\x.flac" from
//    /home/u/Lists both give /home/u/Music/x.flac).
//  - An entry that would hold a line break (from an escape such as %0A or
//    &#10;) is left out: the empty text. No playlist can keep one. So is
//    a text that is not valid UTF-16 (a lone surrogate of a broken UTF-16
//    playlist): it names no file.
//
// The result is a view: of Text itself when the entry is Text as written
// (trimmed), otherwise of Storage, which then holds the new text. Reusing one
// Storage for a whole playlist spares an allocation for every entry that
// stays as written.
QStringView Resolve(QStringView Text, const QString &PlaylistFolder, QString &Storage,
                    Form TextForm = Form::Path);

// Resolve for the common local file URI, straight from its UTF-8 bytes:
// "file:///..." (any case of "file") with no '?' or '#', ending in an
// ASCII character other than a blank. For such a text it gives what
// Resolve gives for the text decoded (an empty view when that leaves the
// entry out), its text in Storage; for any other, std::nullopt: decode it
// and ask Resolve. Utf8 must be valid UTF-8.
std::optional<QStringView> ResolveFileUri(QByteArrayView Utf8, QString &Storage);

// The same as a new text.
QString Resolved(QStringView Text, const QString &PlaylistFolder, Form TextForm = Form::Path);

// True when Text is an absolute path: "/...", "\...", "C:\..." or "C:/...".
bool IsAbsolutePath(QStringView Text);

} // namespace PlaylistEntry
