#include "mci_cdio.h"

// cdio.h first: the other libcdio headers rely on its types.
#include <cdio/cdio.h>

#include <cdio/audio.h>
#include <cdio/mmc.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kFramesPerSecond = CDIO_CD_FRAMES_PER_SEC;
constexpr int32_t kFramesPerMinute = 60 * kFramesPerSecond;

// The disc's table of contents: the first sector of each track, then of the
// lead-out, and which tracks hold audio.
struct Toc
{
    int FirstTrack = 1;
    std::vector<lsn_t> Starts;
    std::vector<bool> Audio;

    int Count() const { return int(Audio.size()); }
    lsn_t Leadout() const { return Starts.back(); }

    // The lead-out, and anything past it, is track count + 1 at 0:00:00.
    uint32_t ToTmsf(lsn_t lsn) const
    {
        int index = 0;
        while (index < Count() && lsn >= Starts[size_t(index) + 1])
            ++index;
        if (index == Count())
            return uint32_t(FirstTrack + Count());
        const int32_t within = std::max<int32_t>(0, lsn - Starts[size_t(index)]);
        return uint32_t(FirstTrack + index) | uint32_t(within / kFramesPerMinute) << 8 |
               uint32_t(within / kFramesPerSecond % 60) << 16 |
               uint32_t(within % kFramesPerSecond) << 24;
    }
    // The sector of a TMSF position inside a track; -1 when it is off the disc.
    lsn_t FromTmsf(uint32_t tmsf) const
    {
        const int index = int(tmsf & 0xFF) - FirstTrack;
        if (index < 0 || index >= Count())
            return -1;
        const lsn_t lsn = Starts[size_t(index)] + lsn_t((tmsf >> 8) & 0xFF) * kFramesPerMinute +
                          lsn_t((tmsf >> 16) & 0xFF) * kFramesPerSecond +
                          lsn_t((tmsf >> 24) & 0xFF);
        return lsn < Starts[size_t(index) + 1] ? lsn : -1;
    }
    // Where a play from lsn stops by itself: the next data track or the end.
    lsn_t AudioEnd(lsn_t lsn) const
    {
        for (int i = 0; i < Count(); ++i) {
            if (!Audio[size_t(i)] && Starts[size_t(i)] > lsn)
                return Starts[size_t(i)];
        }
        return Leadout();
    }
};

uint32_t MsfOf(int32_t frames)
{
    return uint32_t(frames / kFramesPerMinute) | uint32_t(frames / kFramesPerSecond % 60) << 8 |
           uint32_t(frames % kFramesPerSecond) << 16;
}

msf_t ToMsf(lsn_t lsn)
{
    msf_t msf;
    cdio_lsn_to_msf(lsn, &msf);
    return msf;
}

} // namespace

struct MciCdio::Device
{
    struct CdioDeleter
    {
        void operator()(CdIo_t *cdio) const { cdio_destroy(cdio); }
    };
    std::unique_ptr<CdIo_t, CdioDeleter> cdio;
    QByteArray source;
    driver_id_t driver = DRIVER_UNKNOWN;
    // Where a stopped disc is; -1 for the start of the first track.
    lsn_t position = -1;
    lsn_t playEnd = 0;
    bool playing = false;
    bool paused = false;

    bool ReadToc(Toc &toc) const
    {
        if (!cdio)
            return false;
        const track_t count = cdio_get_num_tracks(cdio.get());
        const track_t first = cdio_get_first_track_num(cdio.get());
        if (count == CDIO_INVALID_TRACK || count == 0 || first == CDIO_INVALID_TRACK)
            return false;
        toc.FirstTrack = first;
        for (int i = 0; i < count; ++i) {
            const track_t track = track_t(first + i);
            toc.Starts.push_back(cdio_get_track_lsn(cdio.get(), track));
            toc.Audio.push_back(cdio_get_track_format(cdio.get(), track) == TRACK_FORMAT_AUDIO);
        }
        toc.Starts.push_back(cdio_get_track_lsn(cdio.get(), CDIO_CDROM_LEADOUT_TRACK));
        for (const lsn_t start : toc.Starts) {
            if (start == CDIO_INVALID_LSN)
                return false;
        }
        return true;
    }

    // The disc's position now; false with ERR_HARDWARE or ERR_DEVICE_NOT_READY
    // in error when the playing drive cannot tell.
    bool CurrentPosition(const Toc &toc, lsn_t &lsn, uint32_t &error)
    {
        if (position < 0)
            position = toc.Starts.front();
        if (playing) {
            cdio_subchannel_t sub{};
            if (cdio_audio_read_subchannel(cdio.get(), &sub) != DRIVER_OP_SUCCESS) {
                error = Mci::ERR_DEVICE_NOT_READY;
                return false;
            }
            switch (sub.audio_status) {
            case CDIO_MMC_READ_SUB_ST_PLAY:
            case CDIO_MMC_READ_SUB_ST_PAUSED:
                position = cdio_msf_to_lsn(&sub.abs_addr);
                break;
            case CDIO_MMC_READ_SUB_ST_COMPLETED:
            case CDIO_MMC_READ_SUB_ST_NO_STATUS:
                // Many drives report the completion once and then no status.
                position = playEnd;
                playing = false;
                break;
            case CDIO_MMC_READ_SUB_ST_ERROR:
                playing = false;
                error = Mci::ERR_HARDWARE;
                return false;
            default:
                // The drive keeps no audio status: the start of the play is
                // the best known place.
                break;
            }
        }
        lsn = position;
        return true;
    }

    // Stops the drive's audio, if any, and forgets a pause.
    void Halt()
    {
        if (playing || paused)
            cdio_audio_stop(cdio.get());
        playing = false;
        paused = false;
    }
};

MciCdio::MciCdio(const QString &source) : m_source(source.toLocal8Bit()) {}

MciCdio::~MciCdio()
{
    while (!m_devices.empty())
        Close(m_devices.begin()->first);
}

uint32_t MciCdio::Open(uint32_t flags, MciParams &params)
{
    if ((flags & Mci::OPEN_TYPE) != 0 &&
        params.DeviceType.compare(u"cdaudio", Qt::CaseInsensitive) != 0)
        return Mci::ERR_INVALID_DEVICE_NAME;
    const bool shareable = (flags & Mci::OPEN_SHAREABLE) != 0;
    if (!m_devices.empty() && !(shareable && m_openShareable))
        return Mci::ERR_MUST_USE_SHAREABLE;

    auto device = std::make_unique<Device>();
    if (m_source.isEmpty()) {
        char *drive = cdio_get_default_device(nullptr);
        if (drive == nullptr)
            return Mci::ERR_INVALID_DEVICE_NAME;
        device->source = drive;
        std::free(drive);
        device->driver = DRIVER_DEVICE;
    } else {
        device->source = m_source;
        device->driver = DRIVER_UNKNOWN;
    }
    device->cdio.reset(cdio_open(device->source.constData(), device->driver));
    if (!device->cdio)
        return m_source.isEmpty() ? Mci::ERR_CANNOT_LOAD_DRIVER : Mci::ERR_INVALID_DEVICE_NAME;

    m_openShareable = shareable;
    params.DeviceId = m_nextId++;
    m_devices.emplace(params.DeviceId, std::move(device));
    return 0;
}

uint32_t MciCdio::Close(uint32_t deviceId)
{
    const auto found = m_devices.find(deviceId);
    if (found == m_devices.end())
        return Mci::ERR_INVALID_DEVICE_ID;
    if (found->second->cdio)
        found->second->Halt();
    m_devices.erase(found);
    return 0;
}

uint32_t MciCdio::SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                              MciParams &params)
{
    if (command == Mci::OPEN)
        return Open(flags, params);
    if (command == Mci::CLOSE)
        return Close(deviceId);
    const auto found = m_devices.find(deviceId);
    if (found == m_devices.end())
        return Mci::ERR_INVALID_DEVICE_ID;
    Device &device = *found->second;

    if (command == Mci::SET) {
        if ((flags & Mci::SET_TIME_FORMAT) != 0 && params.TimeFormat != Mci::FORMAT_TMSF)
            return Mci::ERR_OUTOFRANGE;
        if ((flags & Mci::SET_DOOR_OPEN) != 0) {
            if (device.cdio)
                device.Halt();
            // The kernel refuses to eject a drive that is open elsewhere, so
            // this device lets go of it first and opens it again after.
            device.cdio.reset();
            const driver_return_code_t ejected = cdio_eject_media_drive(device.source.constData());
            device.cdio.reset(cdio_open(device.source.constData(), device.driver));
            device.position = -1;
            if (ejected != DRIVER_OP_SUCCESS)
                return Mci::ERR_HARDWARE;
        }
        return 0;
    }

    Toc toc;
    if (!device.ReadToc(toc))
        return Mci::ERR_DEVICE_NOT_READY;
    lsn_t now = 0;
    uint32_t error = 0;

    switch (command) {
    case Mci::STATUS:
        if ((flags & Mci::STATUS_ITEM) == 0)
            return Mci::ERR_OUTOFRANGE;
        switch (params.Item) {
        case Mci::STATUS_NUMBER_OF_TRACKS:
            params.ReturnValue = uint32_t(toc.Count());
            return 0;
        case Mci::STATUS_LENGTH:
            if ((flags & Mci::TRACK) == 0) {
                params.ReturnValue = MsfOf(toc.Leadout() - toc.Starts.front());
                return 0;
            } else {
                const int index = int(params.Track) - toc.FirstTrack;
                if (index < 0 || index >= toc.Count())
                    return Mci::ERR_OUTOFRANGE;
                params.ReturnValue =
                    MsfOf(toc.Starts[size_t(index) + 1] - toc.Starts[size_t(index)]);
                return 0;
            }
        case Mci::STATUS_POSITION:
            if (!device.CurrentPosition(toc, now, error))
                return error;
            params.ReturnValue = toc.ToTmsf(now);
            return 0;
        default:
            return Mci::ERR_OUTOFRANGE;
        }

    case Mci::STOP:
        if (!device.CurrentPosition(toc, now, error))
            return error;
        if (device.playing) {
            // A pause holds the head on the spot; a drive without one stops.
            if (cdio_audio_pause(device.cdio.get()) == DRIVER_OP_SUCCESS) {
                device.paused = true;
            } else {
                cdio_audio_stop(device.cdio.get());
            }
            device.playing = false;
        }
        return 0;

    case Mci::PLAY: {
        if (!device.CurrentPosition(toc, now, error))
            return error;
        const bool hasFrom = (flags & Mci::FROM) != 0;
        const lsn_t from = hasFrom ? toc.FromTmsf(params.From) : now;
        const lsn_t to = (flags & Mci::TO) != 0 ? toc.FromTmsf(params.To) : toc.AudioEnd(from);
        if (from < 0 || to < 0 || from > to)
            return Mci::ERR_OUTOFRANGE;
        if (from == to) {
            // Nothing to play: a move, or a play at the end of the disc.
            device.Halt();
            device.position = from;
            return 0;
        }
        const bool resume = !hasFrom && (flags & Mci::TO) == 0 && device.paused;
        if (!(resume && cdio_audio_resume(device.cdio.get()) == DRIVER_OP_SUCCESS)) {
            msf_t start = ToMsf(from);
            msf_t end = ToMsf(to);
            if (cdio_audio_play_msf(device.cdio.get(), &start, &end) != DRIVER_OP_SUCCESS) {
                device.Halt();
                return Mci::ERR_HARDWARE;
            }
            device.playEnd = to;
        }
        device.position = from;
        device.playing = true;
        device.paused = false;
        return 0;
    }

    default:
        return Mci::ERR_OUTOFRANGE;
    }
}

QString MciCdio::ErrorText(uint32_t error) const
{
    switch (error) {
    case 0:
        return QStringLiteral("The command succeeded.");
    case Mci::ERR_INVALID_DEVICE_ID:
        return QStringLiteral(
            "The CD audio device is not open. Open it before sending it commands.");
    case Mci::ERR_HARDWARE:
        return QStringLiteral("The CD drive failed to carry out the command. Check the drive and "
                              "the disc.");
    case Mci::ERR_INVALID_DEVICE_NAME:
        return QStringLiteral("No CD drive was found, or the named device is not a CD drive.");
    case Mci::ERR_CANNOT_LOAD_DRIVER:
        return QStringLiteral("The CD drive could not be opened. Check that you may read it.");
    case Mci::ERR_DEVICE_NOT_READY:
        return QStringLiteral("The CD drive is not ready. Insert an audio CD and try again.");
    case Mci::ERR_OUTOFRANGE:
        return QStringLiteral("The position or value is outside the disc's range.");
    case Mci::ERR_MUST_USE_SHAREABLE:
        return QStringLiteral("The CD audio device is already in use. Open it as shareable.");
    default:
        return QStringLiteral("Unknown CD audio device error %1.").arg(error);
    }
}
