#include "mixer_alsa_on_demand.h"

#include "alsa_module.h"
#include "on_demand_module.h"

#include <QString>

MixerAlsaOnDemand::MixerAlsaOnDemand() = default;
MixerAlsaOnDemand::~MixerAlsaOnDemand() = default;

bool MixerAlsaOnDemand::Open()
{
    if (!m_mixer && !m_loadFailed) {
        QString error;
        const auto make = reinterpret_cast<AlsaModule::MakeMixerFunction>(OnDemandModule::Resolve(
            QLatin1String(AlsaModule::ModuleName), AlsaModule::MakeMixerSymbol, &error));
        if (make) {
            m_mixer.reset(make());
        } else {
            m_loadFailed = true;
            qWarning("cantorix: no ALSA mixer: %s", qUtf8Printable(error));
        }
    }
    return m_mixer && m_mixer->Open();
}

bool MixerAlsaOnDemand::FindMasterVolume(unsigned *maximum)
{
    return m_mixer && m_mixer->FindMasterVolume(maximum);
}

std::optional<unsigned> MixerAlsaOnDemand::Read()
{
    return m_mixer ? m_mixer->Read() : std::nullopt;
}

bool MixerAlsaOnDemand::Write(unsigned value)
{
    return m_mixer && m_mixer->Write(value);
}

bool MixerAlsaOnDemand::WaitForChange(int wakeFd)
{
    if (m_mixer)
        return m_mixer->WaitForChange(wakeFd);
    WatchedMixerWait::Readable(wakeFd, -1);
    return false;
}
