#pragma once
// MciDevice: the CD audio device, spoken to as a media control interface:
// a command number, a flag word and a parameter record, returning 0 or an
// error number, with error numbers turned into texts. Positions are in TMSF
// form (track, minute, second, frame; one byte each, track lowest), track
// lengths in MSF form (minute lowest).
//
// Only the fields a command uses are read; the others stay 0. Commands that
// carry the wait flag finish before they return; MCI_PLAY without it returns
// at once while the disc plays on. An implementation is used from one thread;
// it may wait with that thread's event loop running (see CCD).
//
// Answers every implementation gives: with no drive, MCI_OPEN fails and no
// device id is filled in; commands to an id that is not open fail with
// ERR_INVALID_DEVICE_ID; with no disc the open succeeds and MCI_STATUS and
// MCI_PLAY fail with ERR_DEVICE_NOT_READY. MCI_PLAY with MCI_FROM and MCI_TO
// at the same position only moves there. A disc that has played to its end
// reports the lead-out as its position: track count + 1, 0:00:00.
// MCI_STATUS_MODE answers MODE_PLAY while a PLAY plays (a device waiting for
// its audio output to come back counts as playing) and MODE_STOP otherwise:
// before any PLAY, after STOP, at the end of the play, and when the disc
// stopped on its own part-way (a read fault).

#include <QString>

#include <cstdint>

namespace Mci {
// Commands.
constexpr uint32_t OPEN = 0x803, CLOSE = 0x804, PLAY = 0x806, STOP = 0x808, SET = 0x80D,
                   STATUS = 0x814;
// Flags.
constexpr uint32_t NOTIFY = 0x1, WAIT = 0x2, FROM = 0x4, TO = 0x8, TRACK = 0x10,
                   STATUS_ITEM = 0x100, SET_DOOR_OPEN = 0x100, OPEN_SHAREABLE = 0x100,
                   SET_TIME_FORMAT = 0x400, OPEN_TYPE = 0x2000;
// Time format and status items.
constexpr uint32_t FORMAT_TMSF = 10;
constexpr uint32_t STATUS_LENGTH = 1, STATUS_POSITION = 2, STATUS_NUMBER_OF_TRACKS = 3,
                   STATUS_MODE = 4;
// Modes (MCI_STATUS_MODE).
constexpr uint32_t MODE_STOP = 525, MODE_PLAY = 526;
// Errors this device reports (the platform's numbers).
constexpr uint32_t ERR_INVALID_DEVICE_ID = 257, ERR_HARDWARE = 262, ERR_DEVICE_NOT_READY = 276,
                   ERR_OUTOFRANGE = 282, ERR_MUST_USE_SHAREABLE = 290,
                   ERR_INVALID_DEVICE_NAME = 263, ERR_CANNOT_LOAD_DRIVER = 266;
} // namespace Mci

// The parameter record of every command; a command reads and fills only the
// fields it uses.
struct MciParams
{
    uint32_t Callback = 0;
    uint32_t DeviceId = 0;     // MCI_OPEN: filled in
    QString DeviceType;        // MCI_OPEN: "cdaudio"
    uint32_t TimeFormat = 0;   // MCI_SET with MCI_SET_TIME_FORMAT
    uint32_t Item = 0;         // MCI_STATUS
    uint32_t Track = 0;        // MCI_STATUS with MCI_TRACK
    uint32_t ReturnValue = 0;  // MCI_STATUS: the answer
    uint32_t From = 0, To = 0; // MCI_PLAY with MCI_FROM / MCI_TO (TMSF)
};

class MciDevice
{
public:
    virtual ~MciDevice() = default;
    // Sends a command to a device (deviceId 0 for MCI_OPEN); 0 or an error.
    virtual uint32_t SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                                 MciParams &params) = 0;
    // The text of an error number, at most 99 characters.
    virtual QString ErrorText(uint32_t error) const = 0;
};
