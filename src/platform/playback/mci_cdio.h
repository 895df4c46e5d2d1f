#pragma once
// MciCdio: the CD audio device on libcdio's audio commands, which play the
// disc through the drive's own audio output.
//
// Commands, answers and errors are MciCdDevice's (mci_cd_device.h); this
// class only plays:
// - PLAY asks the drive to play; the drive refusing: ERR_HARDWARE (a disc
//   image always does).
// - STOP pauses the drive, or stops it when it cannot pause. The position of
//   a stopped disc is the one the device keeps; it reads the drive's
//   subchannel only while the disc plays, and a drive that reports an error
//   there fails that STATUS with ERR_HARDWARE.
// Every call waits for the drive.

#include "mci_cd_device.h"

class MciCdio : public MciCdDevice
{
public:
    // source: a drive's device path, or a disc image libcdio reads (.cue,
    // .toc, .nrg); empty for the system's default drive.
    explicit MciCdio(const QString &source = {});

protected:
    std::unique_ptr<Player> NewPlayer(const Drive &drive, uint32_t &error) override;
};
