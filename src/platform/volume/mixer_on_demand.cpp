#include "mixer_on_demand.h"

#include "alsa_module.h"
#include "on_demand_module.h"
#include "pulse_module.h"

#include <QString>

#include <utility>

MixerOnDemand::MixerOnDemand(const char *module, const char *symbol, Make make)
    : m_module(module), m_symbol(symbol), m_make(std::move(make))
{}

MixerOnDemand::~MixerOnDemand() = default;

bool MixerOnDemand::Open()
{
    if (!m_mixer && !m_loadFailed) {
        QString error;
        if (const QFunctionPointer entry =
                OnDemandModule::Resolve(QLatin1String(m_module), m_symbol, &error)) {
            m_mixer.reset(m_make(entry));
        } else {
            m_loadFailed = true;
            qWarning("cantorix: no mixer from %s: %s", m_module, qUtf8Printable(error));
        }
    }
    return m_mixer && m_mixer->Open();
}

bool MixerOnDemand::FindMasterVolume(unsigned *maximum)
{
    return m_mixer && m_mixer->FindMasterVolume(maximum);
}

std::optional<unsigned> MixerOnDemand::Read()
{
    return m_mixer ? m_mixer->Read() : std::nullopt;
}

bool MixerOnDemand::Write(unsigned value)
{
    return m_mixer && m_mixer->Write(value);
}

bool MixerOnDemand::WaitForChange(int wakeFd)
{
    if (m_mixer)
        return m_mixer->WaitForChange(wakeFd);
    WatchedMixerWait::Readable(wakeFd, -1);
    return false;
}

std::unique_ptr<WatchedMixer> MixerOnDemand::SystemVolume()
{
    return std::make_unique<MixerOnDemand>(
        PulseModule::ModuleName, PulseModule::MakeMixerSymbol, [](QFunctionPointer entry) {
            // The module takes the stand-in.
            return reinterpret_cast<PulseModule::MakeMixerFunction>(entry)(CardVolume().release());
        });
}

std::unique_ptr<WatchedMixer> MixerOnDemand::CardVolume()
{
    return std::make_unique<MixerOnDemand>(
        AlsaModule::ModuleName, AlsaModule::MakeMixerSymbol, [](QFunctionPointer entry) {
            return reinterpret_cast<AlsaModule::MakeMixerFunction>(entry)();
        });
}
