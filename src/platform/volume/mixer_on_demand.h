#pragma once
// MixerOnDemand: a mixer that lives in an on-demand module (see
// on_demand_module.h), loaded at its first Open(). Until then, and when the
// module cannot be loaded, it is a mixer that cannot be opened: every call
// fails (and WaitForChange() waits for its wake-up alone).
//
// The master volume is the sound server's (MixerPulse, module
// "cantorix-pulse"), with the default card's mixer (MixerAlsa, module
// "cantorix-alsa") as its stand-in where no server runs: the functions below
// make the two, so a start that shows the window loads neither libpulse nor
// ALSA; the mixer's thread loads them when it opens the mixer.
//
// The thread that makes the calls (the mixer's thread, see MixerThread).

#include "watched_mixer.h"

#include <QFunctionPointer>

#include <functional>
#include <memory>

class MixerOnDemand : public WatchedMixer
{
public:
    // Makes the mixer from the module's entry point; the caller owns it.
    using Make = std::function<WatchedMixer *(QFunctionPointer entry)>;

    // module and symbol: static texts, as the modules' headers hold them.
    MixerOnDemand(const char *module, const char *symbol, Make make);
    ~MixerOnDemand() override;
    MixerOnDemand(const MixerOnDemand &) = delete;
    MixerOnDemand &operator=(const MixerOnDemand &) = delete;

    bool Open() override;
    bool FindMasterVolume(unsigned *maximum) override;
    std::optional<unsigned> Read() override;
    bool Write(unsigned value) override;
    bool WaitForChange(int wakeFd) override;

    // The sound server's master volume with the ALSA mixer as its stand-in.
    static std::unique_ptr<WatchedMixer> SystemVolume();
    // The default card's mixer alone.
    static std::unique_ptr<WatchedMixer> CardVolume();

private:
    const char *m_module;
    const char *m_symbol;
    Make m_make;
    std::unique_ptr<WatchedMixer> m_mixer; // null until the first Open()
    bool m_loadFailed = false;
};
