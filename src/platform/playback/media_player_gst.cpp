#include "media_player_gst.h"

#include "audio_output_probe.h"
#include "gst_setup.h"
#include "midi_soundfont.h"
#include "playback/stream_url.h"
#include "start_progress.h"
#include "stream_source.h"

#include <QFile>
#include <QFileInfo>

#include <gst/gst.h>

#include <sys/stat.h>

#include <cstdio>
#include <mutex>

namespace {

// How often a start waiting for its preroll is asked whether it still moves.
constexpr gint64 ProgressCheckNs = 250 * GST_MSECOND;
// GstPlayFlags is private to the playback plugin; 0x2 is its "audio" bit.
// Leaving video and text off keeps playbin3 from ever opening a video
// window or decoding pictures nobody sees.
constexpr guint PlayFlagAudio = 0x2;
// Its "buffering" bit: a stream's queue reports how full it is.
constexpr guint PlayFlagBuffering = 0x100;

// The GError's message, and the last line of the debug text when there is
// one: GStreamer puts the source location on the first line and the
// element's own explanation ("Can't typefind empty stream") after it.
QString errorText(GstMessage *message)
{
    GError *err = nullptr;
    gchar *debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    QString text = err && err->message ? QString::fromUtf8(err->message).trimmed()
                                       : QStringLiteral("GStreamer reported an error.");
    if (debug) {
        const QString full = QString::fromUtf8(debug);
        const qsizetype newline = full.lastIndexOf(u'\n');
        const QString detail = newline >= 0 ? full.mid(newline + 1).trimmed() : QString();
        if (!detail.isEmpty() && detail != text)
            text += QStringLiteral(" (") + detail + u')';
    }
    g_clear_error(&err);
    g_free(debug);
    return text;
}

bool isRegularFile(const QString &path, QString *reason)
{
    struct stat info = {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) {
        *reason = QStringLiteral("The file was not found.");
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *reason = QStringLiteral("It is a folder, not a file.");
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = QStringLiteral("It is not a regular file.");
        return false;
    }
    return true;
}

} // namespace

struct MediaPlayerGst::Bus
{
    // Runs on whichever thread posts: streaming threads, or the main thread
    // inside a state change. It never calls the listener.
    static GstBusSyncReply sync(GstBus *, GstMessage *message, gpointer data)
    {
        auto *self = static_cast<MediaPlayerGst *>(data);
        self->m_hold.Take(message);
        // Nothing is left on the bus itself, where nobody would look. A
        // dropped message is the handler's to release: each holds its
        // sender, and through it the pipeline.
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
};

MediaPlayerGst::MediaPlayerGst(std::chrono::milliseconds outputLimit,
                               std::chrono::milliseconds streamLimit)
    : m_outputWatch([this] { outputBack(); }, [this] { outputGaveUp(); }, outputLimit),
      m_reconnect([this] { reconnect(); }, [this] { reconnectGaveUp(); }, streamLimit)
{}

MediaPlayerGst::~MediaPlayerGst()
{
    release();
}

void MediaPlayerGst::SetListener(Listener *listener)
{
    m_listener = listener;
}

bool MediaPlayerGst::SetFileName(const QString &path, QString *error)
{
    m_callInterrupts = m_interrupts.load();
    release();
    m_outputWatch.Cancel();
    m_reconnect.Cancel();
    m_path = path;
    m_stream = StreamUrl::IsStream(path);
    m_playWanted = false;
    m_recovered = false;
    QString reason;
    Outcome outcome = Outcome::Failed;
    const bool found =
        m_stream ? !StreamSource::Uri(path, &reason).isEmpty() : isRegularFile(path, &reason);
    if (found && InitGstreamer(&reason))
        outcome = open(&reason);
    if (outcome == Outcome::NoOutput)
        awaitOutput(reason);
    if (outcome != Outcome::Failed)
        return true;
    m_path.clear();
    if (error)
        *error = reason;
    return false;
}

MediaPlayerGst::Outcome MediaPlayerGst::open(QString *reason)
{
    release();
    bool sinkFailed = false;
    bool opened = openPipeline(m_path, reason, &sinkFailed);
    if (!opened && m_stalled && !interrupted()) {
        // A pipeline whose threads all stopped without an error (one such
        // stall inside GStreamer is avoided at the start, see
        // ReadyDecodersBeforeTheSource; others may remain) is not the
        // file's fault: a second pipeline gets its chance, and a file that
        // stalls twice fails.
        std::fprintf(stderr, "cantorix: %s did not move while opening; trying once more\n",
                     qPrintable(QFileInfo(m_path).fileName()));
        release();
        opened = openPipeline(m_path, reason, &sinkFailed);
    }
    if (opened && !AudioOutputProbe::PlaysToNothing(m_sink))
        return Outcome::Done;
    // Only an error can be the output's: without a sink (a bad
    // CANTORIX_AUDIO_SINK) there is nothing to wait for, and the watchdog
    // judges the file.
    const bool askOutput = m_sink && !m_overdue && !interrupted();
    release();
    if (opened) {
        *reason = QStringLiteral("No sound device answered.");
        return Outcome::NoOutput;
    }
    return askOutput && outputGone(sinkFailed, reason) ? Outcome::NoOutput : Outcome::Failed;
}

bool MediaPlayerGst::openPipeline(const QString &path, QString *failure, bool *fromSink)
{
    QString &reason = *failure;
    m_stalled = false;
    m_overdue = false;
    QByteArray uri;
    if (m_stream) {
        uri = StreamSource::Uri(path, &reason);
    } else {
        GError *err = nullptr;
        gchar *fileUri = gst_filename_to_uri(QFile::encodeName(path).constData(), &err);
        if (!fileUri)
            reason = err ? QString::fromUtf8(err->message) : QStringLiteral("Invalid file name.");
        g_clear_error(&err);
        uri = fileUri;
        g_free(fileUri);
    }
    if (uri.isEmpty())
        return false;
    m_pipeline = gst_element_factory_make("playbin3", nullptr);
    if (!m_pipeline) {
        reason = QStringLiteral("GStreamer's playbin3 is missing.");
        return false;
    }
    gst_object_ref_sink(m_pipeline);
    m_halted = false;
    m_bufferPercent = 100;
    m_buffering = false;
    g_object_set(m_pipeline, "uri", uri.constData(), "flags",
                 m_stream ? PlayFlagAudio | PlayFlagBuffering : PlayFlagAudio, nullptr);
    if (m_stream)
        StreamSource::Prepare(m_pipeline);

    GstElement *sink = MakeAudioSink(&reason);
    if (!sink)
        return false;
    m_sink = GST_ELEMENT(gst_object_ref_sink(sink));
    g_object_set(m_pipeline, "audio-sink", sink, nullptr);
    MidiSoundfont::Prepare(m_pipeline);

    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, &Bus::sync, this, nullptr);
    gst_object_unref(bus);

    if (!preroll(&reason, fromSink))
        return false;
    // Ready without a sound to play: what came was no audio (a web page
    // where a station was expected).
    if (!sinkHasSound()) {
        reason = QStringLiteral("It holds no sound that can be played.");
        return false;
    }
    gint64 duration = -1;
    if (gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration) && duration > 0) {
        const std::lock_guard<std::mutex> lock(m_publishMutex);
        m_duration = duration / GST_USECOND;
    }
    publish(true);
    return true;
}

bool MediaPlayerGst::preroll(QString *error, bool *fromSink)
{
    m_hold.Begin();
    // A sink that fails at READY has put its error on the bus already.
    const GstStateChangeReturn change = ReadyDecodersBeforeTheSource(m_pipeline)
                                            ? gst_element_set_state(m_pipeline, GST_STATE_PAUSED)
                                            : GST_STATE_CHANGE_FAILURE;
    bool ready = change == GST_STATE_CHANGE_SUCCESS || change == GST_STATE_CHANGE_NO_PREROLL;
    QString reason;
    *fromSink = false;
    if (change == GST_STATE_CHANGE_ASYNC)
        ready = awaitPreroll(&reason, fromSink);
    // An error posted after the preroll (a decoder failing further on while
    // the queues fill) still belongs to this file and must be reported.
    QString firstError;
    bool firstFromSink = false;
    takeQueuedMessages(ready, &firstError, &firstFromSink);
    if (reason.isEmpty())
        *fromSink = firstFromSink;
    if (!ready) {
        if (reason.isEmpty())
            reason =
                firstError.isEmpty() ? QStringLiteral("The file could not be opened.") : firstError;
        *error = reason;
    }
    return ready;
}

bool MediaPlayerGst::awaitPreroll(QString *reason, bool *fromSink)
{
    StartProgress progress;
    bool ready = false;
    for (;;) {
        // The pop sleeps. Tags are kept for the media controls; other
        // messages (state changes, stream starts) are the pipeline moving on
        // and are not needed afterwards.
        if (interrupted()) {
            *reason = QStringLiteral("Interrupted.");
            break;
        }
        if (GstMessage *message = m_hold.Pop(ProgressCheckNs)) {
            const GstMessageType type = GST_MESSAGE_TYPE(message);
            if (type == GST_MESSAGE_ERROR) {
                *reason = explained(message);
                *fromSink = this->fromSink(message);
            } else {
                note(message);
            }
            ready = type == GST_MESSAGE_ASYNC_DONE;
            gst_message_unref(message);
            if (ready || !reason->isEmpty())
                break;
            progress.markMoved();
            continue;
        }
        const StartProgress::State state = progress.check();
        if (state != StartProgress::State::Waiting)
            m_overdue = true;
        if (state == StartProgress::State::Stalled) {
            m_stalled = true;
            // With GST_DEBUG_DUMP_DOT_DIR set, the stuck pipeline as a graph.
            GST_DEBUG_BIN_TO_DOT_FILE_WITH_TS(GST_BIN(m_pipeline), GST_DEBUG_GRAPH_SHOW_ALL,
                                              "cantorix-stalled");
            *reason = QStringLiteral("The file did not get ready to play: nothing moved for 5 "
                                     "seconds.");
            break;
        }
        if (state == StartProgress::State::TooLong) {
            *reason = QStringLiteral("The file did not get ready to play within 30 seconds.");
            break;
        }
    }
    return ready;
}

void MediaPlayerGst::takeQueuedMessages(bool forwardThem, QString *firstError, bool *firstFromSink)
{
    m_hold.End([&](GstMessage *message) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && firstError->isEmpty()) {
            *firstError = explained(message);
            *firstFromSink = fromSink(message);
        } else if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) {
            note(message);
        }
        if (forwardThem && GST_MESSAGE_TYPE(message) != GST_MESSAGE_TAG &&
            GST_MESSAGE_TYPE(message) != GST_MESSAGE_BUFFERING)
            forward(message);
    });
}

bool MediaPlayerGst::Play(QString *error)
{
    m_callInterrupts = m_interrupts.load();
    if (m_outputWatch.Waiting() || m_reconnect.Waiting()) {
        m_playWanted = true;
        return true;
    }
    QString reason;
    Outcome outcome = Outcome::Failed;
    if (m_pipeline) {
        outcome = start(&reason);
    } else if (!m_path.isEmpty()) {
        // Stopped while the output was awaited, or given up on.
        outcome = open(&reason);
        if (outcome == Outcome::Done)
            outcome = start(&reason);
    } else {
        reason = QStringLiteral("No file is open.");
    }
    if (outcome == Outcome::NoOutput) {
        m_playWanted = true;
        awaitOutput(reason);
    }
    if (outcome != Outcome::Failed)
        return true;
    if (error)
        *error = reason;
    return false;
}

MediaPlayerGst::Outcome MediaPlayerGst::start(QString *reason)
{
    // Held so that a failure to start can be told with its own reason rather
    // than as a PlaybackFailed later.
    m_hold.Begin();
    const bool wasHalted = m_halted;
    // A stream whose buffer is not full yet stays in PAUSED until it is.
    const GstStateChangeReturn change = gst_element_set_state(
        m_pipeline, m_bufferPercent < 100 ? GST_STATE_PAUSED : GST_STATE_PLAYING);
    m_buffering = m_bufferPercent < 100;
    m_halted = false;
    // From NULL (after a stop or an end) the sink opens anew, and an
    // autoaudiosink may find nothing to play to this time.
    const bool silent =
        change != GST_STATE_CHANGE_FAILURE && AudioOutputProbe::PlaysToNothing(m_sink);
    const bool started = change != GST_STATE_CHANGE_FAILURE && !silent;
    QString firstError;
    bool sinkFailed = false;
    takeQueuedMessages(started, &firstError, &sinkFailed);
    m_playing = started;
    if (started) {
        if (wasHalted)
            publish(true);
        return Outcome::Done;
    }
    halt();
    *reason = silent                 ? QStringLiteral("No sound device answered.")
              : firstError.isEmpty() ? QStringLiteral("Playing could not start.")
                                     : firstError;
    if (silent || outputGone(sinkFailed, reason)) {
        release();
        return Outcome::NoOutput;
    }
    return Outcome::Failed;
}

void MediaPlayerGst::Pause()
{
    m_playWanted = false;
    m_playing = false;
    m_buffering = false;
    if (m_pipeline && !m_halted)
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
}

void MediaPlayerGst::Stop()
{
    m_playWanted = false;
    m_outputWatch.Cancel();
    m_reconnect.Cancel();
    if (m_pipeline && !m_halted)
        halt();
}

void MediaPlayerGst::Interrupt()
{
    ++m_interrupts;
}

bool MediaPlayerGst::interrupted() const
{
    return m_interrupts.load() != m_callInterrupts;
}

void MediaPlayerGst::publish(bool open)
{
    // Whether the item can seek does not change while it plays: asked once
    // here, not at every reader's question.
    gboolean seekable = FALSE;
    if (open && m_pipeline) {
        GstQuery *query = gst_query_new_seeking(GST_FORMAT_TIME);
        if (gst_element_query(m_pipeline, query))
            gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
        gst_query_unref(query);
    }
    GstElement *old = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_publishMutex);
        old = m_published;
        m_published = open && m_pipeline ? GST_ELEMENT(gst_object_ref(m_pipeline)) : nullptr;
        m_seekable = seekable;
    }
    if (old)
        gst_object_unref(old);
}

qint64 MediaPlayerGst::Position() const
{
    const std::lock_guard<std::mutex> lock(m_publishMutex);
    gint64 position = -1;
    if (!m_published || !gst_element_query_position(m_published, GST_FORMAT_TIME, &position) ||
        position < 0)
        return -1;
    return position / GST_USECOND;
}

qint64 MediaPlayerGst::Duration() const
{
    const std::lock_guard<std::mutex> lock(m_publishMutex);
    if (!m_published)
        return -1;
    // Asked again: a stream without a length in its header (a VBR MP3) has
    // its estimate refined as it plays.
    gint64 duration = -1;
    if (gst_element_query_duration(m_published, GST_FORMAT_TIME, &duration) && duration > 0)
        return duration / GST_USECOND;
    return m_duration;
}

MediaTags MediaPlayerGst::Tags() const
{
    const std::lock_guard<std::mutex> lock(m_publishMutex);
    return m_published ? m_tags : MediaTags{};
}

bool MediaPlayerGst::CanSeek() const
{
    const std::lock_guard<std::mutex> lock(m_publishMutex);
    return m_published && m_seekable;
}

bool MediaPlayerGst::SeekTo(qint64 position)
{
    if (!m_pipeline || m_halted || position < 0 || !CanSeek())
        return false;
    return gst_element_seek_simple(
        m_pipeline, GST_FORMAT_TIME,
        static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
        position * GST_USECOND);
}

void MediaPlayerGst::forward(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        post(m_serial.load(), true, QString(), false);
        break;
    case GST_MESSAGE_ERROR:
        post(m_serial.load(), false, errorText(message), fromSink(message));
        break;
    case GST_MESSAGE_BUFFERING: {
        gint percent = 100;
        gst_message_parse_buffering(message, &percent);
        QMetaObject::invokeMethod(
            &m_receiver, [this, serial = m_serial.load(), percent] { buffered(serial, percent); },
            Qt::QueuedConnection);
        break;
    }
    case GST_MESSAGE_TAG:
        if (m_stream) {
            const QString nowPlaying = StreamSource::NowPlayingIn(message);
            if (!nowPlaying.isEmpty())
                QMetaObject::invokeMethod(
                    &m_receiver,
                    [this, serial = m_serial.load(), nowPlaying] { retitled(serial, nowPlaying); },
                    Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
}

QString MediaPlayerGst::explained(GstMessage *error) const
{
    const QString text = errorText(error);
    return m_stream ? StreamSource::Explained(error, text, m_path) : text;
}

bool MediaPlayerGst::sinkHasSound() const
{
    GstPad *pad = m_sink ? gst_element_get_static_pad(m_sink, "sink") : nullptr;
    // A sink without a pad of that name cannot be asked; it is believed.
    const bool sound = !pad || gst_pad_has_current_caps(pad);
    if (pad)
        gst_object_unref(pad);
    return sound;
}

bool MediaPlayerGst::fromSink(GstMessage *message) const
{
    return m_sink && GST_MESSAGE_SRC(message) &&
           gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(m_sink));
}

void MediaPlayerGst::post(quint64 serial, bool ended, const QString &reason, bool fromSink)
{
    QMetaObject::invokeMethod(
        &m_receiver,
        [this, serial, ended, reason, fromSink] { deliver(serial, ended, reason, fromSink); },
        Qt::QueuedConnection);
}

void MediaPlayerGst::deliver(quint64 serial, bool ended, const QString &reason, bool fromSink)
{
    if (serial != m_serial.load() || !m_pipeline)
        return;
    const bool wasPlaying = m_playing;
    // NULL before telling anyone: the listener may start the next file at
    // once, and an ended pipeline left in PLAYING would keep the sink busy.
    halt();
    QString why = reason;
    if (!ended && outputGone(fromSink, &why)) {
        release();
        m_playWanted = wasPlaying;
        awaitOutput(why);
        return;
    }
    // A stream with no length has no end: the server went away.
    if (m_stream && (!ended || m_duration < 0)) {
        m_playWanted = wasPlaying;
        streamBroke(ended ? QStringLiteral("The server ended the stream.") : reason);
        return;
    }
    if (!m_listener)
        return;
    if (ended)
        m_listener->PlayStateChange(2, 0);
    else
        m_listener->PlaybackFailed(reason);
}

void MediaPlayerGst::halt()
{
    publish(false);
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        // Once per item: an item that has ended was trimmed then, and the
        // next open's release finds it halted.
        if (!m_halted)
            GiveBackFreedMemory();
    }
    m_halted = true;
    m_playing = false;
    // Only now: NULL has joined the streaming threads, so every message
    // posted for the old run carries the old serial.
    ++m_serial;
}

void MediaPlayerGst::release()
{
    if (!m_pipeline)
        return;
    halt();
    GstBus *bus = gst_element_get_bus(m_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    if (m_sink) {
        gst_object_unref(m_sink);
        m_sink = nullptr;
    }
    const std::lock_guard<std::mutex> lock(m_publishMutex);
    m_tags = {};
    m_duration = -1;
}
