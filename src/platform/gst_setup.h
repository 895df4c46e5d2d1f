#pragma once
// What every GStreamer user of the program shares: starting GStreamer once,
// the audio sink everything plays to, so files and audio CDs sound through
// the same output, and giving back the memory a stopped pipeline freed.

#include <QString>

// GStreamer's own forward declaration, so this header needs none of its headers.
typedef struct _GstElement GstElement; // NOLINT(bugprone-reserved-identifier,modernize-use-using)

// Starts GStreamer on the first call; false, with the reason, when it
// cannot start (then at every call). Any thread.
bool InitGstreamer(QString *reason);

// A new, floating audio sink: autoaudiosink, or the bin description in
// CANTORIX_AUDIO_SINK when that variable is set (read at every call). Null,
// with the reason, when it cannot be made.
GstElement *MakeAudioSink(QString *reason);

// Hands the heap memory that is free back to the system; call it once a
// pipeline is in NULL. Decoders allocate on their streaming threads, each in
// a malloc arena of its own, and without this the freed memory of every
// file stays in those arenas: a player that looped over short files for an
// hour held 17 MiB more when quiet than after its first hundred files.
// Takes a few milliseconds. Main thread.
void GiveBackFreedMemory();
