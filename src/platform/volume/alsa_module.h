#pragma once
// The ALSA mixer (MixerAlsa), the stand-in for the master volume where no
// sound server answers, as the on-demand module "cantorix-alsa" (see
// on_demand_module.h): ALSA is loaded only when that stand-in is first used.

#include "watched_mixer.h"

namespace AlsaModule {

inline constexpr char ModuleName[] = "cantorix-alsa";
inline constexpr char MakeMixerSymbol[] = "cantorix_make_alsa_mixer";

// A new MixerAlsa on the default card; the caller owns it.
using MakeMixerFunction = WatchedMixer *(*)();

} // namespace AlsaModule
