#pragma once
// MciDevice: the CD audio device, spoken to with MCI's command numbers, flags
// and time formats, so the CD class reads as MCI code does.
// Each call returns an MCI error number (0 for success).

#include <QString>

#include <cstdint>

class MciDevice
{
public:
    virtual ~MciDevice() = default;
    virtual uint32_t Open(const QString &deviceType, uint32_t flags, uint32_t &deviceId) = 0;
    virtual uint32_t Close(uint32_t deviceId) = 0;
    virtual uint32_t Set(uint32_t deviceId, uint32_t flags, uint32_t timeFormat) = 0;
    virtual uint32_t Status(uint32_t deviceId, uint32_t flags, uint32_t item, uint32_t track,
                            uint32_t &value) = 0;
    virtual uint32_t Play(uint32_t deviceId, uint32_t flags, uint32_t from, uint32_t to) = 0;
    virtual uint32_t Stop(uint32_t deviceId) = 0;
    virtual uint32_t Pause(uint32_t deviceId) = 0;
    virtual QString ErrorText(uint32_t error) const = 0;
};
