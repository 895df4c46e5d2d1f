#include "mci_cdda_gst.h"

#include "audio_output_probe.h"
#include "audio_output_watch.h"
#include "gst_setup.h"

#include <QObject>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

constexpr guint64 kSectorsPerSecond = CDIO_CD_FRAMES_PER_SEC;

// The stream time of a sector count, rounded up: the source turns a time
// back into samples rounding down, and must land on the sector itself.
gint64 TimeOfSectors(lsn_t sectors)
{
    return gint64(gst_util_uint64_scale_ceil(guint64(sectors), GST_SECOND, kSectorsPerSecond));
}

lsn_t SectorsOfTime(gint64 time)
{
    return lsn_t(gst_util_uint64_scale(guint64(time), kSectorsPerSecond, GST_SECOND));
}

class DigitalPlayer final : public MciCdDevice::Player
{
public:
    explicit DigitalPlayer(const MciCdDevice::Drive &drive) : m_drive(drive) {}
    ~DigitalPlayer() override { Release(); }
    DigitalPlayer(const DigitalPlayer &) = delete;
    DigitalPlayer &operator=(const DigitalPlayer &) = delete;

    uint32_t Position(const CdToc &toc, lsn_t &lsn) override
    {
        if (m_failed) {
            m_failed = false;
            return Mci::ERR_HARDWARE;
        }
        if (m_pipeline) {
            // The end may be heard before the pipeline's word of it arrives.
            const lsn_t heard = Heard();
            if (heard >= m_end)
                Halt(m_end);
            else
                m_position = heard;
        }
        if (m_position < 0)
            m_position = toc.Starts.front();
        lsn = m_position;
        return 0;
    }

    bool Playing() const override { return m_pipeline != nullptr || m_outputWatch.Waiting(); }

    void Stop(lsn_t now) override { Halt(now); }

    uint32_t Play(const CdToc &toc, lsn_t from, lsn_t to, bool) override
    {
        Release();
        m_outputWatch.Cancel();
        m_recovered = false;
        const int index = toc.IndexAt(from);
        if (index >= toc.Count() || !toc.Audio[size_t(index)])
            return Mci::ERR_HARDWARE;
        // The source reads the audio tracks as one stream whose time counts
        // from the first of them, and ends at the last.
        const auto firstAudio = std::find(toc.Audio.begin(), toc.Audio.end(), true);
        m_base = toc.Starts[size_t(firstAudio - toc.Audio.begin())];
        m_end = std::min(to, toc.AudioEnd(from));
        m_position = from;
        switch (Start()) {
        case Outcome::Started:
            return 0;
        case Outcome::NoOutput:
            AwaitOutput();
            return 0;
        case Outcome::Failed:
            break;
        }
        Release();
        return Mci::ERR_HARDWARE;
    }

    void Halt(lsn_t at) override
    {
        Release();
        m_outputWatch.Cancel();
        m_position = at;
    }

private:
    enum class Outcome
    {
        Started,
        Failed,
        NoOutput // the audio output is missing; the pipeline is released
    };

    // Runs on whichever thread posts: streaming threads, or the main thread
    // inside a state change.
    static GstBusSyncReply OnMessage(GstBus *, GstMessage *message, gpointer data)
    {
        auto *self = static_cast<DigitalPlayer *>(data);
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
            const quint64 serial = self->m_serial.load();
            const bool failed = type == GST_MESSAGE_ERROR;
            const bool fromSink =
                failed && GST_MESSAGE_SRC(message) &&
                gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(self->m_sink));
            if (fromSink)
                self->m_sinkFailed = true;
            QMetaObject::invokeMethod(
                &self->m_receiver,
                [self, serial, failed, fromSink] { self->Ended(serial, failed, fromSink); },
                Qt::QueuedConnection);
        }
        // Nobody pops this bus; kept messages would only pile up.
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    void Ended(quint64 serial, bool failed, bool fromSink)
    {
        if (serial != m_serial.load() || !m_pipeline)
            return;
        if (!failed) {
            Halt(m_end);
            return;
        }
        m_position = Heard();
        Release();
        if (OutputGone(fromSink))
            AwaitOutput();
        else
            m_failed = true;
    }

    // As MediaPlayerGst judges it: the sink's own error the first time in a
    // play, otherwise what a probe finds.
    bool OutputGone(bool sinkFailed) const
    {
        return (sinkFailed && !m_recovered) || !AudioOutputProbe::Run().available;
    }

    // The disc holds its position meanwhile; the play goes on from there.
    void AwaitOutput()
    {
        if (!m_outputWatch.Waiting())
            std::fprintf(stderr, "cantorix: the sound output is gone; the CD waits for it\n");
        m_outputWatch.Await();
    }

    void OutputBack()
    {
        const Outcome outcome = Start();
        if (outcome == Outcome::NoOutput) {
            Release();
            m_outputWatch.Await();
            return;
        }
        m_outputWatch.Cancel();
        m_recovered = true;
        if (outcome == Outcome::Failed) {
            Release();
            m_failed = true;
        }
    }

    Outcome Start()
    {
        const Outcome outcome = Build();
        if (outcome != Outcome::Failed)
            return outcome;
        // Only a pipeline that was built can have failed for want of output.
        const bool built = m_sink != nullptr;
        const bool sinkFailed = m_sinkFailed.load();
        Release();
        return built && OutputGone(sinkFailed) ? Outcome::NoOutput : Outcome::Failed;
    }

    // Builds the pipeline and starts it; Failed may still be the output's.
    Outcome Build()
    {
        QString reason;
        if (!InitGstreamer(&reason))
            return Outcome::Failed;
        m_pipeline = gst_pipeline_new(nullptr);
        gst_object_ref_sink(m_pipeline);
        GstElement *source = gst_element_factory_make("cdiocddasrc", nullptr);
        GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
        GstElement *resample = gst_element_factory_make("audioresample", nullptr);
        GstElement *sink = MakeAudioSink(&reason);
        bool made = true;
        for (GstElement *element : {source, convert, resample, sink}) {
            if (element)
                gst_bin_add(GST_BIN(m_pipeline), element);
            else
                made = false;
        }
        if (!made || !gst_element_link_many(source, convert, resample, sink, nullptr))
            return Outcome::Failed;
        g_object_set(source, "device", m_drive.source.constData(), nullptr);
        gst_util_set_object_arg(G_OBJECT(source), "mode", "continuous");

        m_sink = sink;
        m_sinkFailed = false;
        GstBus *bus = gst_element_get_bus(m_pipeline);
        gst_bus_set_sync_handler(bus, &DigitalPlayer::OnMessage, this, nullptr);
        gst_object_unref(bus);
        if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
            return Outcome::Failed;
        // An autoaudiosink that found no device would play the disc to
        // nothing.
        if (AudioOutputProbe::PlaysToNothing(sink)) {
            Release();
            return Outcome::NoOutput;
        }
        // The source has opened the disc by now, so it takes the seek
        // without waiting for the preroll: PLAY need not wait for the drive
        // to spin up.
        const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        if (!gst_element_seek(m_pipeline, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                              TimeOfSectors(m_position - m_base), GST_SEEK_TYPE_SET,
                              TimeOfSectors(m_end - m_base)))
            return Outcome::Failed;
        return gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE
                   ? Outcome::Started
                   : Outcome::Failed;
    }

    // Where the sink has got to; it never goes back, nor past the end.
    lsn_t Heard() const
    {
        gint64 time = -1;
        if (!gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &time) || time < 0)
            return m_position;
        return std::clamp(m_base + SectorsOfTime(time), m_position, m_end);
    }

    void Release()
    {
        if (!m_pipeline)
            return;
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        // Only now: NULL has joined the streaming threads, so whatever they
        // posted for this play carries the old serial.
        ++m_serial;
        GstBus *bus = gst_element_get_bus(m_pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        m_sink = nullptr;
        GiveBackFreedMemory();
    }

    const MciCdDevice::Drive &m_drive;
    // Only while a play runs; the sink is the pipeline's.
    GstElement *m_pipeline = nullptr;
    GstElement *m_sink = nullptr;
    // The sink has posted an error in this pipeline (streaming threads).
    std::atomic<bool> m_sinkFailed{false};
    // The play has come back from a lost output once.
    bool m_recovered = false;
    // The disc's position: where a stopped disc is (-1 for the start of the
    // first track), and the last one heard while it plays.
    lsn_t m_position = -1;
    // The sector the stream's time counts from, and where the play ends.
    lsn_t m_base = 0;
    lsn_t m_end = 0;
    // A play failed; the next position query says so.
    bool m_failed = false;
    std::atomic<quint64> m_serial{0};
    // Receives the queued calls of the streaming threads on the main thread.
    QObject m_receiver;
    AudioOutputWatch m_outputWatch{[this] { OutputBack(); },
                                   [this] {
                                       std::fprintf(stderr, "cantorix: the sound output did "
                                                            "not come back; the CD stops\n");
                                       m_failed = true;
                                   }};
};

} // namespace

MciCddaGst::MciCddaGst(const QString &source) : MciCdDevice(source) {}

std::unique_ptr<MciCdDevice::Player> MciCddaGst::NewPlayer(const Drive &drive, uint32_t &error)
{
    QString reason;
    GstElementFactory *factory =
        InitGstreamer(&reason) ? gst_element_factory_find("cdiocddasrc") : nullptr;
    if (!factory) {
        error = Mci::ERR_CANNOT_LOAD_DRIVER;
        return nullptr;
    }
    gst_object_unref(factory);
    return std::make_unique<DigitalPlayer>(drive);
}
