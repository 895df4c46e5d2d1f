#pragma once
// MediaPlayerGst: the MediaPlayer on a GStreamer playbin3, for files and
// streams (http:// and https:// URLs).
//
// Each file gets a fresh playbin3 (made by SetFileName, released when the
// next file replaces it or the player is destroyed), so a file that failed
// or hung half-way through opening never leaves state behind for the next
// one. Building a pipeline costs a few milliseconds, which the sequencer's
// pause before every item hides.
//
// SetFileName() blocks the calling (main) thread until the file has
// prerolled in PAUSED, an error was posted, nothing has moved for 5 s, or
// 30 s have passed (see StartProgress: a loaded machine starts slowly but
// keeps moving); it waits on a condition (BusHold), so the wait sleeps. A
// pipeline that stalls is replaced once by a fresh one before the file
// fails. Paths that are not regular files are refused before GStreamer sees
// them.
//
// Threads: every public call but Interrupt(), Position(), Duration(), Tags()
// and CanSeek() (any thread) comes from the thread that made the player: the
// engine thread of a MediaPlayerThread in the program, which runs an event
// loop, and is called "the main thread" below. Those five never wait on the
// pipeline's work. GStreamer's streaming
// threads post bus messages; a synchronous bus handler turns EOS and ERROR
// into queued calls on the main thread, tagged with the serial number of the
// file that was current when they were posted. Stopping, replacing, ending
// or failing a file brings its pipeline to NULL (which joins the streaming
// threads) and only then moves the serial on, so an end or error still in
// the event queue for that file is dropped when it arrives.
//
// Idle cost: after Stop(), an end or an error, the pipeline is in NULL: no
// GStreamer thread runs, none is kept waiting for reuse (they end about half
// a second later) and nothing of ours wakes the process. While a file plays,
// the only threads are GStreamer's own. While the output is awaited, a probe
// runs once a second.
//
// Sink: autoaudiosink, or the bin description in CANTORIX_AUDIO_SINK when
// that variable is set (read for every file).
//
// Losing the output. When the sound server goes away (killed, restarting) or
// its sink is unloaded, the file is not at fault: the player drops the
// pipeline, reports nothing, and waits for the output (AudioOutputWatch,
// which probes it off the main thread), then opens the same file again and,
// unless it was paused or stopped meanwhile, plays it from its beginning. An
// error counts as the output's when the sink posted it, until the file has
// come back once; any other error in opening or playing, or the sink's after
// that, is the output's only when a probe finds no output (the probe waits
// at most AudioOutputProbe::Limit). A start the watchdog gave up on is the
// file's. An autoaudiosink that found no device plays to nothing, which
// counts as no output too. SetFileName() and Play() succeed
// while the output is awaited; Pause() keeps the file from starting when it
// comes back and Stop() ends the wait (Play() then opens the file again). When
// the output has not come back within the limit given at construction, one
// PlaybackFailed says so. Standard error gets a line when the output goes,
// comes back or is given up.
//
// Streams. A stream needs no file: its URL goes to the playbin as it is,
// with its HTTP source set up by StreamSource (certificates checked, no
// cookies). Buffering is GStreamer's usual: while the buffer refills the
// pipeline pauses, and it plays on at 100 %. The station's title (its tag
// messages while it plays) becomes Tags().NowPlaying, with TagsChanged() at
// each change. A stream that breaks while it plays (an error that is not the
// output's, or an end of a stream with no length) is not reported: it is
// opened again every second (StreamReconnect) and plays on from the live
// edge once the server answers; after the limit given at construction, one
// PlaybackFailed. A stream that cannot be opened at all fails at once.
//
// Interrupt() makes a preroll under way give up within a quarter second
// (its call fails), so an open that waits for a server that never answers
// does not hold up the calls that follow.
//
// MIDI: fluiddec gets a General MIDI soundfont from the standard folders
// when nothing has configured one (see the .cpp).

#include "audio_output_watch.h"
#include "bus_hold.h"
#include "services/media_player.h"
#include "stream_reconnect.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>

// GStreamer's own forward declarations, so this header needs none of its headers.
typedef struct _GstElement GstElement; // NOLINT(bugprone-reserved-identifier,modernize-use-using)
typedef struct _GstMessage GstMessage; // NOLINT(bugprone-reserved-identifier,modernize-use-using)

class MediaPlayerGst : public MediaPlayer
{
public:
    // outputLimit: how long a lost audio output is waited for; streamLimit:
    // how long a broken stream is tried again.
    explicit MediaPlayerGst(std::chrono::milliseconds outputLimit = AudioOutputWatch::DefaultLimit,
                            std::chrono::milliseconds streamLimit = StreamReconnect::DefaultLimit);
    ~MediaPlayerGst() override;
    MediaPlayerGst(const MediaPlayerGst &) = delete;
    MediaPlayerGst &operator=(const MediaPlayerGst &) = delete;

    void SetListener(Listener *listener) override;
    bool SetFileName(const QString &path, QString *error) override;
    // Starts from the beginning after Stop() or the file's end.
    bool Play(QString *error) override;
    void Pause() override;
    void Stop() override;
    void Interrupt() override;
    // Asked of the pipeline at each call; the tags are those posted while
    // the file was opened (and a stream's title as it changes).
    qint64 Position() const override;
    qint64 Duration() const override;
    MediaTags Tags() const override;
    // What the pipeline says of seeking in the open item.
    bool CanSeek() const override;
    bool SeekTo(qint64 position) override;

private:
    struct Bus;
    friend struct Bus;

    // How opening or starting the file went; NoOutput: the audio output
    // is missing, with the file's pipeline released.
    enum class Outcome
    {
        Done,
        Failed,
        NoOutput
    };

    void forward(GstMessage *message);
    // Notes what a held message says of buffering and of a stream's title.
    void note(GstMessage *message);
    void buffered(quint64 serial, int percent);
    void retitled(quint64 serial, const QString &nowPlaying);
    // The pipeline the other threads' questions go to: the open one, or
    // none while halted.
    void publish(bool open);
    void streamBroke(const QString &reason);
    void reconnect();
    void reconnectGaveUp();
    // The end of a wait for the output or the stream: the item is released
    // and fails with failure; standard error tells what did not come back.
    void giveUp(const char *what, int seconds, const QString &lastReason, const QString &failure);
    // *firstFromSink: whether the first error came from the audio sink.
    void takeQueuedMessages(bool forwardThem, QString *firstError, bool *firstFromSink);
    void deliver(quint64 serial, bool ended, const QString &reason, bool fromSink);
    // Opens m_path in a fresh pipeline, prerolled in PAUSED.
    Outcome open(QString *reason);
    // Takes the open pipeline to PLAYING.
    Outcome start(QString *reason);
    // Makes the pipeline for path and prerolls it; false with *failure
    // (the pipeline then still to be released).
    bool openPipeline(const QString &path, QString *failure, bool *fromSink);
    bool preroll(QString *error, bool *fromSink);
    bool interrupted() const;
    // Waits on the bus for the preroll; false with *reason on an error or a
    // start that stalled or took too long.
    bool awaitPreroll(QString *reason, bool *fromSink);
    bool fromSink(GstMessage *message) const;
    // An error message's text as the user is told it.
    QString explained(GstMessage *error) const;
    // Whether the audio sink was given sound to play (it has caps).
    bool sinkHasSound() const;
    // Whether a failure is the audio output's (see the class comment); when
    // a probe says so, *reason becomes the probe's.
    bool outputGone(bool sinkFailed, QString *reason);
    void awaitOutput(const QString &reason);
    void outputBack();
    void outputGaveUp();
    void halt();
    void release();
    void post(quint64 serial, bool ended, const QString &reason, bool fromSink);

    // Receives the queued calls; destroyed with the player, which drops any
    // call still queued for it.
    QObject m_receiver;
    Listener *m_listener = nullptr;
    GstElement *m_pipeline = nullptr;
    // The pipeline's audio sink (a reference of ours), set before its
    // streaming threads start and cleared only after they ended.
    GstElement *m_sink = nullptr;
    // The open file, kept while the output is awaited and after Stop().
    QString m_path;
    // Playing (not paused, stopped or ended), and whether the file should
    // play once the output is back.
    bool m_playing = false;
    bool m_playWanted = false;
    // The file has come back from a lost output once.
    bool m_recovered = false;
    // True once the pipeline is in NULL after a stop, end or error; Play()
    // then starts the file again from its beginning.
    bool m_halted = false;
    // The last preroll ended because nothing moved (not an error).
    bool m_stalled = false;
    // The last preroll ended at the watchdog, stalled or too slow: the
    // file's failure, whatever the output does.
    bool m_overdue = false;
    // The open item is a stream (an http:// or https:// URL).
    bool m_stream = false;
    // The stream's buffer as last reported, and whether the pipeline is held
    // in PAUSED until it is full.
    int m_bufferPercent = 100;
    bool m_buffering = false;
    // Moves on at every Interrupt(); a preroll gives up when it moved since
    // the call it belongs to began (m_callInterrupts).
    std::atomic<quint64> m_interrupts{0};
    quint64 m_callInterrupts = 0;
    // The open file's tags and length, read while it was opened; guarded by
    // m_publishMutex with m_published, which the other threads read.
    mutable std::mutex m_publishMutex;
    GstElement *m_published = nullptr;
    bool m_seekable = false; // the published item's answer to a seeking query
    MediaTags m_tags;
    qint64 m_duration = -1;
    // Read by streaming threads in the bus handler.
    std::atomic<quint64> m_serial{0};
    // The bus handler's messages: kept for the main thread while it opens
    // the file and while it starts it playing, forwarded otherwise.
    BusHold m_hold{[this](GstMessage *message) { forward(message); }};
    AudioOutputWatch m_outputWatch;
    StreamReconnect m_reconnect;
};
