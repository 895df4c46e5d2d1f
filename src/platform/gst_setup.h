#pragma once
// What every GStreamer user of the program shares: starting GStreamer once,
// and the audio sink everything plays to, so files and audio CDs sound
// through the same output.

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
