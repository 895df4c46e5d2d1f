#pragma once
// AudioOutputProbe: whether the program's audio output (MakeAudioSink in
// gst_setup.h) can play at this moment.
//
// A probe prerolls a moment of silence into a new sink of the same kind as
// the players use, in a pipeline of its own, and answers whether that worked.
// It tells a sound server that is gone (killed, restarting), a server left
// without any sink (its module unloaded) and a sink that cannot open from a
// file that cannot play: only the first three fail a probe. autoaudiosink
// never fails to open; when it finds no device that answers it plays into a
// fakesink, silently, and the probe counts that as no output.
//
// Threads: each probe runs on a thread of its own, which ends with the probe;
// a probe's thread meets a sound server that does not answer (frozen) as
// GStreamer's sinks do, by waiting, so nobody should wait for it without a
// limit.

#include <QString>

#include <chrono>
#include <functional>

// GStreamer's own forward declaration, so this header needs none of its headers.
typedef struct _GstElement GstElement; // NOLINT(bugprone-reserved-identifier,modernize-use-using)

namespace AudioOutputProbe {

struct Result
{
    bool available = false;
    // Why not, when not available.
    QString reason;
};

// How long a probe may take before its waiter counts the output as absent.
constexpr std::chrono::milliseconds Limit{3000};

// True when `sink`, a sink as MakeAudioSink made it and at least in READY,
// plays to nothing: an autoaudiosink in it (or itself) fell back to a
// fakesink. Any thread.
bool PlaysToNothing(GstElement *sink);

// Starts a probe; done(result) is called once, on the probe's thread.
void Start(std::function<void(const Result &)> done);

// Runs a probe and waits for its answer, at most Limit; an answer still
// missing then counts as no output (a server that does not answer). The
// wait sleeps.
Result Run();

} // namespace AudioOutputProbe
