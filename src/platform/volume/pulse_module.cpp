// The entry point of the on-demand sound server mixer module.

#include "pulse_module.h"

#include "mixer_pulse.h"

#include <memory>

extern "C" Q_DECL_EXPORT WatchedMixer *cantorix_make_pulse_mixer(WatchedMixer *standIn)
{
    return new MixerPulse(std::unique_ptr<WatchedMixer>(standIn));
}
