#pragma once
// MixerAlsa: the master volume as the sound card's simple mixer element
// "Master" (index 0), through libasound. Stands in when no sound server exists
// at all (D5); MixerPulse chooses it.
//
// Device. The default is the control device "hw", which ALSA's own
// configuration resolves to the default card ($ALSA_CTL_CARD, $ALSA_CARD or
// defaults.ctl.card). "default" is not used on purpose: with the sound server's
// ALSA plugin installed it is the server itself, which is what we fall back
// from.
//
// Values. The element's raw playback range [min, max] is shifted to start at
// 0: FindMasterVolume() gives max - min, Read() gives the loudest channel's
// raw value - min, Write(v) sets every playback channel to min + v. Values
// above the maximum read or written are taken as the maximum.
//
// Changes. WaitForChange() waits on the control device's events (another
// program moving the element); a card that goes away closes the mixer.
//
// Every call talks to the kernel driver directly and returns at once. (Open()
// loads ALSA's configuration, whose Debian pulse hook asks the sound server
// whether it runs; MixerPulse comes here only when the server refused, so that
// question is answered at once too.) Main thread only.

#include "watched_mixer.h"

#include <QByteArray>

// libasound's own structure names, so this header needs none of its headers.
struct _snd_mixer;      // NOLINT(bugprone-reserved-identifier)
struct _snd_mixer_elem; // NOLINT(bugprone-reserved-identifier)

class MixerAlsa : public WatchedMixer
{
public:
    // device: an ALSA control device name (tests pass one that cannot exist).
    explicit MixerAlsa(const QByteArray &device = QByteArrayLiteral("hw"));
    ~MixerAlsa() override;
    MixerAlsa(const MixerAlsa &) = delete;
    MixerAlsa &operator=(const MixerAlsa &) = delete;

    // Opens the card's mixer; false when the card has none (or no card).
    bool Open() override;
    // True when the card has a "Master" element with a playback volume whose
    // range is not empty.
    bool FindMasterVolume(unsigned *maximum) override;
    std::optional<unsigned> Read() override;
    bool Write(unsigned value) override;
    bool WaitForChange(int wakeFd) override;

private:
    void close();
    _snd_mixer_elem *master();

    QByteArray m_device;
    _snd_mixer *m_mixer = nullptr;
};
