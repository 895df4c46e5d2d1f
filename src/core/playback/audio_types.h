#pragma once
// AudioTypes: the one table of the audio types the player takes.
//
// The player's own lists (the media extensions the play routine hands to the
// media player, the Add dialog's "Audio Files" patterns, the extensions a
// dropped file may end with, and the masks a dropped folder is listed with)
// stay exactly as they were, with their differences: the Add filter offers
// *.asf but not *.aifc, a dropped folder skips .rmi, .snd and .wma. The types
// of today (FLAC, Ogg, Opus, AAC/M4A, WavPack) come from one table and are
// appended, after the old ones, to every list.
//
// Extensions are compared without case. Pure functions, safe anywhere.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace AudioTypes {

// True when the play routine hands an item with this extension (".mp3",
// dot included) to the media player. ".cda" is not one: it goes to the CD.
bool IsMediaExtension(QStringView extension);

// The Add dialog's filter: "Audio Files|<patterns>|All Files|*.*".
QString AddDialogFilter();

// True when a dropped file with this path is taken: its end matches one of
// the accepted extensions (a comparison of the path's last characters, so
// "x.aiff" matches ".aiff" and nothing needs a dot before it).
bool IsDropAccepted(QStringView path);

// The masks a dropped folder is listed with, joined by ';'.
QString FolderMasks();

// The MIME types of the audio files the player plays, for the desktop
// entry and the media controls.
QStringList MimeTypes();

} // namespace AudioTypes
