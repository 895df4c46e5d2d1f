// Master volume and mute: the mixer opened at start-up, the slider that sets
// the master volume, and the Mute command.

#include "playback/volume.h"

#include "app/frm_main.h"
#include "services/mixer.h"

namespace Volume {

Mixer *MixerHandle = nullptr;
MixerControlRecord VolumeControl;

bool FindVolumeControl(Mixer *mixer, uint32_t /*componentType*/, uint32_t /*controlType*/,
                       MixerControlRecord &control)
{
    // The mixer service has exactly one control of this kind: the speakers'
    // master volume.
    unsigned maximum = 0;
    if (!mixer || !mixer->FindMasterVolume(&maximum))
        return false;
    control.Found = true;
    control.Maximum = maximum;
    return true;
}

uint32_t ReadVolumeValue(Mixer *mixer, const MixerControlRecord &control)
{
    if (!mixer || !control.Found)
        return 0;
    return mixer->Read().value_or(0);
}

bool WriteVolumeValue(Mixer *mixer, const MixerControlRecord &control, uint32_t value)
{
    if (!mixer || !control.Found)
        return false;
    return mixer->Write(value);
}

uint32_t DivideRoundingToEven(uint64_t numerator, uint64_t denominator)
{
    if (denominator == 0)
        return 0;
    uint64_t quotient = numerator / denominator;
    const uint64_t twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && (quotient & 1) != 0))
        ++quotient;
    return static_cast<uint32_t>(quotient);
}

void MixerEvents::VolumeChanged(unsigned value)
{
    m_form.MixerVolumeChanged(value);
}

} // namespace Volume

void frmMain::OpenMixer()
{
    Volume::MixerHandle = nullptr;
    Volume::VolumeControl = {};
    Mixer *mixer = m_services.MixerService;
    if (!mixer || !mixer->Open()) {
        MsgBox(QStringLiteral("Could not open the mixer device."), MsgIcon::Warning);
        Slider1->SetEnabled(false);
        return;
    }
    Volume::MixerHandle = mixer;
    if (!Volume::FindVolumeControl(mixer, Volume::MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                                   Volume::MIXERCONTROL_CONTROLTYPE_VOLUME,
                                   Volume::VolumeControl)) {
        MsgBox(QStringLiteral("Could not open the waveout device."), MsgIcon::Warning);
        Slider1->SetEnabled(false);
        return;
    }
    ShowMixerVolume(Volume::ReadVolumeValue(mixer, Volume::VolumeControl));
    // From now on the slider follows the volume as others change it.
    if (!m_mixerEvents)
        m_mixerEvents = std::make_unique<Volume::MixerEvents>(*this);
    mixer->SetListener(m_mixerEvents.get());
}

void frmMain::ShowMixerVolume(uint32_t value)
{
    // The slider shows the volume in its 101 steps without writing it back:
    // a write would flatten a balance between the channels and cap a volume
    // above 100 %. Only the user's changes are written.
    m_showingMixerVolume = true;
    Slider1->SetValue(static_cast<int>(Volume::DivideRoundingToEven(
        uint64_t(value) * uint64_t(Slider1->Max()), Volume::VolumeControl.Maximum)));
    m_showingMixerVolume = false;
}

void frmMain::MixerVolumeChanged(uint32_t value)
{
    if (!Volume::MixerHandle || !Volume::VolumeControl.Found)
        return;
    if (MuteMenu->Caption() != QLatin1String("&Mute")) {
        // Still silent: our own mute, or another program's 0. The slider
        // keeps the level that Un-Mute brings back.
        if (value == 0)
            return;
        // Raised elsewhere while muted: the sound is on again.
        for (MenuItem *item : {MuteMenu, MutePop, MuteTray})
            item->SetCaption(QStringLiteral("&Mute"));
    }
    ShowMixerVolume(value);
}

void frmMain::Slider1_Change()
{
    Label1->SetCaption(QString::number(Slider1->Value()));
    if (m_showingMixerVolume)
        return;
    const uint32_t value = Volume::DivideRoundingToEven(
        uint64_t(Slider1->Value()) * Volume::VolumeControl.Maximum, uint64_t(Slider1->Max()));
    Volume::WriteVolumeValue(Volume::MixerHandle, Volume::VolumeControl, value);
    MuteMenu->SetCaption(QStringLiteral("&Mute"));
}

void frmMain::MuteMenu_Click()
{
    if (MuteMenu->Caption() == QLatin1String("&Mute")) {
        for (MenuItem *item : {MuteMenu, MutePop, MuteTray})
            item->SetCaption(QStringLiteral("&Un-Mute"));
        Volume::WriteVolumeValue(Volume::MixerHandle, Volume::VolumeControl, 0);
    } else {
        for (MenuItem *item : {MuteMenu, MutePop, MuteTray})
            item->SetCaption(QStringLiteral("&Mute"));
        Slider1_Change();
    }
}
