#pragma once
// The sound server's mixer (MixerPulse) as the on-demand module
// "cantorix-pulse" (see on_demand_module.h): libpulse is loaded only when the
// master volume is first opened, on the mixer's thread, not while the window
// is being built.

#include "watched_mixer.h"

namespace PulseModule {

inline constexpr char ModuleName[] = "cantorix-pulse";
inline constexpr char MakeMixerSymbol[] = "cantorix_make_pulse_mixer";

// A new MixerPulse with standIn as its stand-in for a machine without a sound
// server (null: none); it takes standIn, the caller owns the result.
using MakeMixerFunction = WatchedMixer *(*)(WatchedMixer *standIn);

} // namespace PulseModule
