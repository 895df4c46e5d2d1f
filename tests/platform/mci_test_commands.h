#pragma once
// The MCI commands the CD device tests send, one call each, so that a test
// reads as the commands it gives.

#include "services/mci_device.h"

#include <cstdint>

namespace MciTest {

constexpr uint32_t Tmsf(int track, int minutes, int seconds, int frames = 0)
{
    return uint32_t(track) | uint32_t(minutes) << 8 | uint32_t(seconds) << 16 |
           uint32_t(frames) << 24;
}

// Opens the device as "cdaudio"; flags are added to OPEN_TYPE | WAIT.
inline uint32_t Open(MciDevice &mci, MciParams &params, uint32_t flags = 0)
{
    params.DeviceType = QStringLiteral("cdaudio");
    return mci.SendCommand(0, Mci::OPEN, Mci::OPEN_TYPE | Mci::WAIT | flags, params);
}

// STATUS of item, of a track when track is not 0; the answer in value.
inline uint32_t Status(MciDevice &mci, uint32_t id, uint32_t item, uint32_t &value,
                       uint32_t track = 0)
{
    MciParams params;
    params.Item = item;
    params.Track = track;
    const uint32_t flags = Mci::STATUS_ITEM | (track != 0 ? Mci::TRACK : 0);
    const uint32_t error = mci.SendCommand(id, Mci::STATUS, flags, params);
    value = params.ReturnValue;
    return error;
}

inline uint32_t Play(MciDevice &mci, uint32_t id, uint32_t flags, uint32_t from = 0,
                     uint32_t to = 0)
{
    MciParams params;
    params.From = from;
    params.To = to;
    return mci.SendCommand(id, Mci::PLAY, flags, params);
}

// A command that takes no parameters: STOP, CLOSE, SET_DOOR_OPEN.
inline uint32_t Send(MciDevice &mci, uint32_t id, uint32_t command, uint32_t flags)
{
    MciParams params;
    return mci.SendCommand(id, command, flags, params);
}

} // namespace MciTest
