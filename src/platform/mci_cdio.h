#pragma once
// MciCdio: the CD audio device on libcdio's audio commands, which play the
// disc through the drive's own audio output.
//
// Commands and answers are MCI's (services/mci_device.h). Only TMSF is
// spoken: it is the format from the open on, and a SET to any other format
// fails with ERR_OUTOFRANGE.
//
// - OPEN opens the default drive, or the drive or disc image named at
//   construction. No drive: ERR_INVALID_DEVICE_NAME; a drive that cannot be opened
//   (no permission): ERR_CANNOT_LOAD_DRIVER; a device type other than
//   "cdaudio": ERR_INVALID_DEVICE_NAME. A second open while one is open needs
//   OPEN_SHAREABLE on both, else ERR_MUST_USE_SHAREABLE. The open succeeds
//   with no disc in the drive.
// - Other commands to an id that is not open: ERR_INVALID_DEVICE_ID. With no
//   readable disc, STATUS, PLAY and STOP fail with ERR_DEVICE_NOT_READY.
// - PLAY plays from FROM (or the current position) to TO (or the end of the
//   disc's audio) and returns at once. FROM equal to TO only moves there. A
//   position that is not on the disc, or FROM after TO: ERR_OUTOFRANGE; the
//   drive refusing to play: ERR_HARDWARE (a disc image always does).
// - STOP holds the disc where it is (the drive pauses), so PLAY without FROM
//   goes on from there. The position of a stopped disc is the one the device
//   keeps; it reads the drive's subchannel only while the disc plays.
// - A disc that has played to the end of the disc reports the lead-out as its
//   position: track count + 1, 0:00:00, so a poll of the track sees it move on.
// - SET_DOOR_OPEN stops the disc and ejects it; the device stays open.
//
// The table of contents is read by libcdio once per open (it caches it), so
// a disc changed while the device is open is seen at the next open.
// Main thread only; every call waits for the drive.

#include "services/mci_device.h"

#include <QByteArray>

#include <map>
#include <memory>

class MciCdio : public MciDevice
{
public:
    // source: a drive's device path, or a disc image libcdio reads (.cue,
    // .toc, .nrg); empty for the system's default drive.
    explicit MciCdio(const QString &source = {});
    ~MciCdio() override;
    MciCdio(const MciCdio &) = delete;
    MciCdio &operator=(const MciCdio &) = delete;

    uint32_t SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                         MciParams &params) override;
    QString ErrorText(uint32_t error) const override;

private:
    struct Device;

    uint32_t Open(uint32_t flags, MciParams &params);
    uint32_t Close(uint32_t deviceId);

    QByteArray m_source;
    std::map<uint32_t, std::unique_ptr<Device>> m_devices;
    bool m_openShareable = false;
    uint32_t m_nextId = 1;
};
