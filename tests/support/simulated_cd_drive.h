#pragma once
// SimulatedCdDrive: an MciDevice over a CD drive that exists only in memory.
//
// The drive holds a disc of tracks with lengths in minutes, seconds and
// frames (75 a second), track 1 first. Its position moves only while it
// plays, and only when the test moves the clock with Advance(). It speaks
// TMSF only (the default format; a SET to any other format fails with
// ERR_OUTOFRANGE).
//
// Commands, as the real device answers them:
// - OPEN: a new device id from 1 on; ERR_INVALID_DEVICE_NAME with no drive, or for a
//   device type other than "cdaudio"; ERR_MUST_USE_SHAREABLE when another
//   device is open and either open lacks OPEN_SHAREABLE.
// - Every other command to an id that is not open: ERR_INVALID_DEVICE_ID.
// - With no disc, STATUS, PLAY and STOP fail with ERR_DEVICE_NOT_READY; SET
//   succeeds.
// - PLAY from FROM (or the current position) to TO (or the end of the disc);
//   FROM equal to TO only moves there. A position off the disc, or FROM after
//   TO, is ERR_OUTOFRANGE. Playing to the end of the disc leaves the position
//   on the lead-out: track count + 1, 0:00:00.
// - STATUS MODE: MODE_PLAY while playing, else MODE_STOP.
// - STOP keeps the position. SET_DOOR_OPEN stops and takes the disc out.
// - CLOSE frees the id; the drive keeps playing and keeps its position.
//
// Every command is recorded with its parameters as sent and its result.
// Main thread only.

#include "services/mci_device.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

class SimulatedCdDrive : public MciDevice
{
public:
    struct Msf
    {
        int Minutes = 0;
        int Seconds = 0;
        int Frames = 0;
    };
    struct SentCommand
    {
        uint32_t DeviceId = 0;
        uint32_t Command = 0;
        uint32_t Flags = 0;
        MciParams Params; // as sent, before the device filled anything in
        uint32_t Result = 0;
    };

    // A drive holding a disc with these track lengths; none for an empty
    // drive.
    explicit SimulatedCdDrive(std::vector<Msf> trackLengths = {});

    void InsertDisc(std::vector<Msf> trackLengths);
    void RemoveDisc();
    // Makes the drive disappear: every later OPEN fails.
    void RemoveDrive() { m_hasDrive = false; }
    // Every later `command` fails with `error` (0 lets it work again).
    void FailCommand(uint32_t command, uint32_t error) { m_failing[command] = error; }

    // Runs whileWaiting once, inside the next command before it takes
    // effect, as the event loop runs while a device on another thread works.
    void WhileWaiting(std::function<void()> whileWaiting)
    {
        m_whileWaiting = std::move(whileWaiting);
    }

    // Moves the test clock; a playing disc moves with it, and stops at the
    // end of its play range.
    void Advance(int ms);

    bool IsPlaying() const { return m_playing; }
    // The disc stops where it is, on its own (as at a read fault the drive
    // reports no error for).
    void StopsOnItsOwn() { m_playing = false; }
    bool HasDisc() const { return !m_starts.empty(); }
    // The drive's position as TMSF, whatever any device's time format.
    uint32_t PositionTmsf() const;
    // The device ids now open.
    const std::set<uint32_t> &OpenDevices() const { return m_open; }

    const std::vector<SentCommand> &Sent() const { return m_sent; }
    void ClearSent() { m_sent.clear(); }
    // The commands sent, in order, e.g. {Mci::OPEN, Mci::SET, Mci::STATUS}.
    std::vector<uint32_t> SentCommands() const;

    uint32_t SendCommand(uint32_t deviceId, uint32_t command, uint32_t flags,
                         MciParams &params) override;
    QString ErrorText(uint32_t error) const override;

    static constexpr uint32_t Tmsf(int track, int minutes, int seconds, int frames = 0)
    {
        return uint32_t(track) | uint32_t(minutes) << 8 | uint32_t(seconds) << 16 |
               uint32_t(frames) << 24;
    }

private:
    uint32_t Execute(uint32_t deviceId, uint32_t command, uint32_t flags, MciParams &params);
    uint32_t Open(uint32_t flags, MciParams &params);
    uint32_t Status(uint32_t flags, MciParams &params) const;
    uint32_t Play(uint32_t flags, const MciParams &params);
    // The frame of a TMSF position inside a track; -1 when it is off the disc.
    int64_t FrameOf(uint32_t tmsf) const;
    int64_t Leadout() const { return m_starts.empty() ? 0 : m_starts.back(); }

    bool m_hasDrive = true;
    // The first frame of each track, then the lead-out; empty with no disc.
    std::vector<int64_t> m_starts;
    // In thousandths of a frame, so that milliseconds add up exactly.
    int64_t m_position = 0;
    int64_t m_playEnd = 0;
    bool m_playing = false;

    std::set<uint32_t> m_open;
    bool m_openShareable = false;
    uint32_t m_nextId = 1;
    std::map<uint32_t, uint32_t> m_failing;
    std::vector<SentCommand> m_sent;
    std::function<void()> m_whileWaiting;
};
