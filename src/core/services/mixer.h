#pragma once
// Mixer: the master output volume. Open() never blocks for long; a server
// that does not answer counts as no mixer.

#include <optional>

class Mixer
{
public:
    virtual ~Mixer() = default;
    // Opens the default output device; false when there is none.
    virtual bool Open() = 0;
    // Finds the master volume control; false when there is none.
    virtual bool FindMasterVolume() = 0;
    virtual unsigned Maximum() const = 0;
    virtual std::optional<unsigned> Read() const = 0;
    virtual bool Write(unsigned value) = 0;
    virtual bool SetMute(bool muted) = 0;
};
