#include "mci_cdda_gst.h"

#include "gst_setup.h"

#include <QObject>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>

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

    void Stop(lsn_t now) override { Halt(now); }

    uint32_t Play(const CdToc &toc, lsn_t from, lsn_t to, bool) override
    {
        Release();
        const int index = toc.IndexAt(from);
        if (index >= toc.Count() || !toc.Audio[size_t(index)])
            return Mci::ERR_HARDWARE;
        // The source reads the audio tracks as one stream whose time counts
        // from the first of them, and ends at the last.
        const auto firstAudio = std::find(toc.Audio.begin(), toc.Audio.end(), true);
        m_base = toc.Starts[size_t(firstAudio - toc.Audio.begin())];
        m_end = std::min(to, toc.AudioEnd(from));
        m_position = from;
        if (!Start()) {
            Release();
            return Mci::ERR_HARDWARE;
        }
        return 0;
    }

    void Halt(lsn_t at) override
    {
        Release();
        m_position = at;
    }

private:
    // Runs on whichever thread posts: streaming threads, or the main thread
    // inside a state change.
    static GstBusSyncReply OnMessage(GstBus *, GstMessage *message, gpointer data)
    {
        auto *self = static_cast<DigitalPlayer *>(data);
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
            const quint64 serial = self->m_serial.load();
            const bool failed = type == GST_MESSAGE_ERROR;
            QMetaObject::invokeMethod(
                &self->m_receiver, [self, serial, failed] { self->Ended(serial, failed); },
                Qt::QueuedConnection);
        }
        // Nobody pops this bus; kept messages would only pile up.
        gst_message_unref(message);
        return GST_BUS_DROP;
    }

    void Ended(quint64 serial, bool failed)
    {
        if (serial != m_serial.load() || !m_pipeline)
            return;
        if (failed) {
            m_position = Heard();
            m_failed = true;
            Release();
        } else {
            Halt(m_end);
        }
    }

    bool Start()
    {
        QString reason;
        if (!InitGstreamer(&reason))
            return false;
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
            return false;
        g_object_set(source, "device", m_drive.source.constData(), nullptr);
        gst_util_set_object_arg(G_OBJECT(source), "mode", "continuous");

        GstBus *bus = gst_element_get_bus(m_pipeline);
        gst_bus_set_sync_handler(bus, &DigitalPlayer::OnMessage, this, nullptr);
        gst_object_unref(bus);
        if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
            return false;
        // The source has opened the disc by now, so it takes the seek
        // without waiting for the preroll: PLAY need not wait for the drive
        // to spin up.
        const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        if (!gst_element_seek(m_pipeline, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                              TimeOfSectors(m_position - m_base), GST_SEEK_TYPE_SET,
                              TimeOfSectors(m_end - m_base)))
            return false;
        return gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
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
    }

    const MciCdDevice::Drive &m_drive;
    // Only while a play runs.
    GstElement *m_pipeline = nullptr;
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
