#pragma once
// MciCdDevice: the MCI command layer of a CD audio device on libcdio, which
// both CD devices share; a subclass only says how a disc plays (Player).
//
// Commands and answers are MCI's (services/mci_device.h). Only TMSF is
// spoken: it is the format from the open on, and a SET to any other format
// fails with ERR_OUTOFRANGE.
//
// - OPEN opens the default drive, or the drive or disc image named at
//   construction. No drive: ERR_INVALID_DEVICE_NAME; a drive that cannot be
//   opened (no permission): ERR_CANNOT_LOAD_DRIVER; a device type other than
//   "cdaudio": ERR_INVALID_DEVICE_NAME. A second open while one is open needs
//   OPEN_SHAREABLE on both, else ERR_MUST_USE_SHAREABLE. The open succeeds
//   with no disc in the drive. Each open has a player of its own.
// - Other commands to an id that is not open: ERR_INVALID_DEVICE_ID. With no
//   readable disc, STATUS, PLAY and STOP fail with ERR_DEVICE_NOT_READY.
// - STATUS answers NUMBER_OF_TRACKS, LENGTH (of a TRACK, or of the disc) in
//   MSF, POSITION in TMSF and MODE (MODE_PLAY or MODE_STOP, from the
//   player); a track that is not on the disc: ERR_OUTOFRANGE.
// - PLAY plays from FROM (or the current position) to TO (or the end of the
//   disc's audio) and returns at once. FROM equal to TO only moves there. A
//   position that is not on the disc, or FROM after TO: ERR_OUTOFRANGE.
// - STOP holds the disc where it is, so PLAY without FROM goes on from there.
// - A disc that has played to the end of the disc reports the lead-out as its
//   position: track count + 1, 0:00:00, so a poll of the track sees it move on.
// - SET_DOOR_OPEN stops the disc, moves it to the start and ejects it; the
//   device stays open. A drive that does not eject (a disc image has no
//   door): ERR_HARDWARE.
// - CLOSE stops the disc.
//
// The table of contents is read by libcdio once per open (it caches it), so
// a disc changed while the device is open is seen at the next open.
// Used from the thread that made it (the CD drive's thread, CdDriveThread).

#include "cd_toc.h"
#include "services/mci_device.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

class MciCdDevice : public MciDevice
{
public:
    ~MciCdDevice() override;
    MciCdDevice(const MciCdDevice &) = delete;
    MciCdDevice &operator=(const MciCdDevice &) = delete;

    uint32_t SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                         MciParams &params) final;
    QString ErrorText(uint32_t error) const final;

    // The drive of one open. The handle is null after an eject whose reopen
    // failed; it changes at every eject.
    struct Drive
    {
        struct CdioDeleter
        {
            void operator()(CdIo_t *cdio) const { cdio_destroy(cdio); }
        };
        std::unique_ptr<CdIo_t, CdioDeleter> cdio;
        // The drive's device path, or the disc image.
        QByteArray source;
        driver_id_t driver = DRIVER_UNKNOWN;
    };

    // How the disc of one open plays. Every call gets the table of contents
    // just read; a position of -1 is the start of the first track. Errors
    // are MCI's numbers (0 for success).
    class Player
    {
    public:
        virtual ~Player() = default;
        // Where the disc is now.
        virtual uint32_t Position(const CdToc &toc, lsn_t &lsn) = 0;
        // Whether the disc plays (or waits for the audio output to play on),
        // as the last Position found it.
        virtual bool Playing() const = 0;
        // Holds the disc at `now`, where Position has just found it.
        virtual void Stop(lsn_t now) = 0;
        // Plays from `from` up to `to` (from < to, both checked against toc)
        // and returns at once; resume is true for a PLAY with neither FROM
        // nor TO.
        virtual uint32_t Play(const CdToc &toc, lsn_t from, lsn_t to, bool resume) = 0;
        // Ends any play and leaves the disc at `at`; also before the handle
        // goes (eject, close).
        virtual void Halt(lsn_t at) = 0;
    };

protected:
    // source: a drive's device path, or a disc image libcdio reads (.cue,
    // .toc, .nrg); empty for the system's default drive.
    explicit MciCdDevice(const QString &source);

    // The player of a new open. drive outlives it. Returns null, with an
    // error in `error`, when this device cannot play at all.
    virtual std::unique_ptr<Player> NewPlayer(const Drive &drive, uint32_t &error) = 0;

private:
    struct Unit;

    uint32_t OpenDevice(uint32_t flags, MciParams &params);
    uint32_t Close(uint32_t deviceId);
    uint32_t Eject(Unit &unit);

    QByteArray m_source;
    std::map<uint32_t, std::unique_ptr<Unit>> m_units;
    bool m_openShareable = false;
    uint32_t m_nextId = 1;
};
