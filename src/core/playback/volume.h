#pragma once
// Volume: the master volume control of the mixer the form opened at start-up.

#include "services/mixer.h"

#include <cstdint>

class frmMain;

namespace Volume {

// What the form keeps of the master volume control.
struct MixerControlRecord
{
    bool Found = false;
    uint32_t Maximum = 0; // the control's largest value; its least is 0
};

// Component type of the speakers' line and the volume control's type, as
// start-up asks for them.
constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;

// The mixer opened at start-up (not owned; null when none could be opened)
// and its master volume control.
extern Mixer *MixerHandle;
extern MixerControlRecord VolumeControl;

bool FindVolumeControl(Mixer *mixer, uint32_t componentType, uint32_t controlType,
                       MixerControlRecord &control);
// The control's value; 0 when it cannot be read.
uint32_t ReadVolumeValue(Mixer *mixer, const MixerControlRecord &control);
bool WriteVolumeValue(Mixer *mixer, const MixerControlRecord &control, uint32_t value);

// numerator / denominator rounded to the nearest whole number, halves to the
// even neighbour; 0 when the denominator is 0.
uint32_t DivideRoundingToEven(uint64_t numerator, uint64_t denominator);

// Passes the mixer's reports of changes made elsewhere to the main form.
// Owned by the form; registered with the mixer while the form lives.
class MixerEvents : public Mixer::Listener
{
public:
    explicit MixerEvents(frmMain &form) : m_form(form) {}
    void VolumeChanged(unsigned value) override;

private:
    frmMain &m_form;
};

} // namespace Volume
