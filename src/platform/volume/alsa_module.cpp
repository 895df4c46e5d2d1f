// The entry point of the on-demand ALSA module.

#include "alsa_module.h"

#include "mixer_alsa.h"

extern "C" Q_DECL_EXPORT WatchedMixer *cantorix_make_alsa_mixer()
{
    return new MixerAlsa;
}
