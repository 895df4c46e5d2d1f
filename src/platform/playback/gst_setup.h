#pragma once
// What every GStreamer user of the program shares: starting GStreamer once,
// the audio sink everything plays to, so files and audio CDs sound through
// the same output, a playbin's safe start, and giving back the memory a
// stopped pipeline freed.

#include <QString>

// GStreamer's own forward declaration, so this header needs none of its headers.
typedef struct _GstElement GstElement; // NOLINT(bugprone-reserved-identifier,modernize-use-using)

// Starts GStreamer on the first call; false, with the reason, when it
// cannot start (then at every call). Any thread.
bool InitGstreamer(QString *reason);

// A new, floating audio sink, for playing, for probing a lost output and for
// opening an item again alike: the bin description in CANTORIX_AUDIO_SINK
// when that variable is set (read at every call; it wins over everything
// else); otherwise pulsesink when a sound server answered the engine's first
// call (SoundServerCheck), and autoaudiosink when none did. Null, with the
// reason, when it cannot be made.
GstElement *MakeAudioSink(QString *reason);

// Takes a new playbin3, still in NULL, to READY and its decodebin3 on to
// PAUSED; set the playbin to PAUSED after this and it cannot stall at its
// start. uridecodebin3 (GStreamer 1.22) starts its source before its own
// decodebin3 changes state. A source that gets its first stream out before
// then (a busy machine) meets a decodebin3 in READY with nothing pending,
// whose new pass-through element is then put in READY too: it refuses the
// first buffer as flushing, the source's threads stop without an error, and
// the pipeline never reaches PAUSED. False when READY cannot be reached (the
// sink failed; its error is on the bus). The player's thread.
bool ReadyDecodersBeforeTheSource(GstElement *playbin);

// Hands the heap memory that is free back to the system; call it once a
// pipeline is in NULL. Decoders allocate on their streaming threads, each in
// a malloc arena of its own, and without this the freed memory of every
// file stays in those arenas: a player that looped over short files for an
// hour held 17 MiB more when quiet than after its first hundred files.
// Takes a few milliseconds. Any thread.
void GiveBackFreedMemory();
