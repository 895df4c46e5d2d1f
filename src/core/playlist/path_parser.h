#pragma once
// ParsePathParts_: cuts a path text into its parts by text rules alone.
// It never touches the file system. Both '\' and '/' separate folders, so
// Windows playlists and Linux paths get the same treatment.
//
// Spaces (only spaces) and double quotes are peeled off both ends one at a
// time; quotes inside the text stay. Where a separator has to be added (a
// text ending in ':' or a folder cut with IsFolder), it is '\' when the text
// holds a '\' or ends with ':', and '/' otherwise. A drive's root keeps the
// separator that followed the drive ("C:\", "C:/"), and a name directly under
// the Linux root has "/" as its Path. Every cut is linear in the text length.

#include <QString>
#include <QStringView>

namespace ParsePathParts_ {

// The seven parts of one cut path.
struct PathPartsRecord
{
    QString Drive;      // up to and including the first ':' (plus a separator with WithSlash:
                        // '/' when one follows the colon, '\' otherwise)
    QString Path;       // before the last separator; a drive root keeps its separator
    QString LastFolder; // between the last two separators
    QString File;       // after the last separator
    QString BaseName;   // File up to its last dot
    QString Extension;  // File from its last dot on (dot kept with WithDot); a lone dot is empty
    QString FullText;   // the input exactly as given
};

// Pure form: cuts PathText and returns every part. Safe to call from anywhere.
PathPartsRecord CutPath(const QString &PathText, bool WithSlash = false, bool WithDot = true,
                        bool IsFolder = false);

// Returns the part that Selector names ("d", "l", "f", "b", "e", compared without
// case and as a whole; anything else gives Path).
QString SelectPart(const PathPartsRecord &Parts, const QString &Selector);

// The program-wide record that ParsePathParts fills. Main (UI) thread only.
extern PathPartsRecord PathParts;

// Cuts PathText, stores the parts in PathParts and returns the selected part.
QString ParsePathParts(const QString &PathText, const QString &Selector = QString(),
                       bool WithSlash = false, bool WithDot = true, bool IsFolder = false);

// The display name of a playlist entry: the File part with the default flags.
// A stream (StreamUrl::IsStream) whose File part is empty, or would be its
// host and port ("http://radio.example:8000", "http://radio.example/"), is
// named by its host instead (StreamUrl::HostOf); any other stream keeps its
// File part ("http://h:8000/radio.mp3" gives "radio.mp3"). Pure like
// CutPath: PathParts is left as it was.
QString DisplayName(const QString &FullPath);
// The same as a part of FullPath's own characters: no allocation, for the
// reading of whole playlists.
QStringView DisplayNameOf(QStringView FullPath);

} // namespace ParsePathParts_
