#include "mci_cdio.h"

#include <cdio/audio.h>
#include <cdio/mmc.h>

namespace {

msf_t ToMsf(lsn_t lsn)
{
    msf_t msf;
    cdio_lsn_to_msf(lsn, &msf);
    return msf;
}

class AnalogPlayer final : public MciCdDevice::Player
{
public:
    explicit AnalogPlayer(const MciCdDevice::Drive &drive) : m_drive(drive) {}

    uint32_t Position(const CdToc &toc, lsn_t &lsn) override
    {
        if (m_position < 0)
            m_position = toc.Starts.front();
        if (m_playing) {
            cdio_subchannel_t sub{};
            if (cdio_audio_read_subchannel(m_drive.cdio.get(), &sub) != DRIVER_OP_SUCCESS)
                return Mci::ERR_DEVICE_NOT_READY;
            switch (sub.audio_status) {
            case CDIO_MMC_READ_SUB_ST_PLAY:
            case CDIO_MMC_READ_SUB_ST_PAUSED:
                m_position = cdio_msf_to_lsn(&sub.abs_addr);
                break;
            case CDIO_MMC_READ_SUB_ST_COMPLETED:
            case CDIO_MMC_READ_SUB_ST_NO_STATUS:
                // Many drives report the completion once and then no status.
                m_position = m_playEnd;
                m_playing = false;
                break;
            case CDIO_MMC_READ_SUB_ST_ERROR:
                m_playing = false;
                return Mci::ERR_HARDWARE;
            default:
                // The drive keeps no audio status: the start of the play is
                // the best known place.
                break;
            }
        }
        lsn = m_position;
        return 0;
    }

    bool Playing() const override { return m_playing; }

    void Stop(lsn_t) override
    {
        if (m_playing) {
            // A pause holds the head on the spot; a drive without one stops.
            if (cdio_audio_pause(m_drive.cdio.get()) == DRIVER_OP_SUCCESS) {
                m_paused = true;
            } else {
                cdio_audio_stop(m_drive.cdio.get());
            }
            m_playing = false;
        }
    }

    uint32_t Play(const CdToc &, lsn_t from, lsn_t to, bool resume) override
    {
        if (!(resume && m_paused && cdio_audio_resume(m_drive.cdio.get()) == DRIVER_OP_SUCCESS)) {
            msf_t start = ToMsf(from);
            msf_t end = ToMsf(to);
            if (cdio_audio_play_msf(m_drive.cdio.get(), &start, &end) != DRIVER_OP_SUCCESS) {
                StopDrive();
                return Mci::ERR_HARDWARE;
            }
            m_playEnd = to;
        }
        m_position = from;
        m_playing = true;
        m_paused = false;
        return 0;
    }

    void Halt(lsn_t at) override
    {
        StopDrive();
        m_position = at;
    }

private:
    // Stops the drive's audio, if any, and forgets a pause.
    void StopDrive()
    {
        if ((m_playing || m_paused) && m_drive.cdio)
            cdio_audio_stop(m_drive.cdio.get());
        m_playing = false;
        m_paused = false;
    }

    const MciCdDevice::Drive &m_drive;
    // Where a stopped disc is; -1 for the start of the first track.
    lsn_t m_position = -1;
    lsn_t m_playEnd = 0;
    bool m_playing = false;
    bool m_paused = false;
};

} // namespace

MciCdio::MciCdio(const QString &source) : MciCdDevice(source) {}

std::unique_ptr<MciCdDevice::Player> MciCdio::NewPlayer(const Drive &drive, uint32_t &)
{
    return std::make_unique<AnalogPlayer>(drive);
}
