#pragma once
// MixerAlsaOnDemand: the ALSA mixer (alsa/alsa_module.h), loaded at its first
// Open(). Until then, and when the module cannot be loaded, it is a mixer
// that cannot be opened: every call fails (and WaitForChange() waits for its
// wake-up alone). Main thread only.

#include "watched_mixer.h"

#include <memory>

class MixerAlsaOnDemand : public WatchedMixer
{
public:
    MixerAlsaOnDemand();
    ~MixerAlsaOnDemand() override;
    MixerAlsaOnDemand(const MixerAlsaOnDemand &) = delete;
    MixerAlsaOnDemand &operator=(const MixerAlsaOnDemand &) = delete;

    bool Open() override;
    bool FindMasterVolume(unsigned *maximum) override;
    std::optional<unsigned> Read() override;
    bool Write(unsigned value) override;
    bool WaitForChange(int wakeFd) override;

private:
    std::unique_ptr<WatchedMixer> m_mixer; // null until the first Open()
    bool m_loadFailed = false;
};
