#include "mixer_alsa.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <vector>

MixerAlsa::MixerAlsa(const QByteArray &device) : m_device(device) {}

MixerAlsa::~MixerAlsa()
{
    close();
}

void MixerAlsa::close()
{
    if (m_mixer)
        snd_mixer_close(m_mixer);
    m_mixer = nullptr;
}

bool MixerAlsa::Open()
{
    close();
    snd_mixer_t *mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return false;
    if (snd_mixer_attach(mixer, m_device.constData()) < 0 ||
        snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
        snd_mixer_close(mixer);
        return false;
    }
    m_mixer = mixer;
    return true;
}

snd_mixer_elem_t *MixerAlsa::master()
{
    if (!m_mixer)
        return nullptr;
    // Takes in changes made by other programs (and a card's elements coming
    // and going), so the cached values we read are current.
    snd_mixer_handle_events(m_mixer);
    snd_mixer_selem_id_t *id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, "Master");
    snd_mixer_elem_t *elem = snd_mixer_find_selem(m_mixer, id);
    if (!elem || !snd_mixer_selem_has_playback_volume(elem))
        return nullptr;
    return elem;
}

namespace {

bool playbackRange(snd_mixer_elem_t *elem, long *min, long *max)
{
    return snd_mixer_selem_get_playback_volume_range(elem, min, max) == 0 && *max > *min;
}

} // namespace

bool MixerAlsa::FindMasterVolume(unsigned *maximum)
{
    snd_mixer_elem_t *elem = master();
    long min = 0;
    long max = 0;
    if (!elem || !playbackRange(elem, &min, &max))
        return false;
    if (maximum)
        *maximum = unsigned(max - min);
    return true;
}

std::optional<unsigned> MixerAlsa::Read()
{
    snd_mixer_elem_t *elem = master();
    long min = 0;
    long max = 0;
    if (!elem || !playbackRange(elem, &min, &max))
        return std::nullopt;
    // The loudest channel, as the sound server's value is read: with the
    // balance off centre it is the level the user hears.
    std::optional<long> loudest;
    for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
        const auto which = snd_mixer_selem_channel_id_t(channel);
        long value = 0;
        if (snd_mixer_selem_has_playback_channel(elem, which) &&
            snd_mixer_selem_get_playback_volume(elem, which, &value) == 0)
            loudest = std::max(loudest.value_or(value), value);
    }
    if (!loudest)
        return std::nullopt;
    return unsigned(std::clamp(*loudest, min, max) - min);
}

bool MixerAlsa::Write(unsigned value)
{
    snd_mixer_elem_t *elem = master();
    long min = 0;
    long max = 0;
    if (!elem || !playbackRange(elem, &min, &max))
        return false;
    const auto range = static_cast<unsigned long>(max - min);
    const long raw = min + long(std::min<unsigned long>(value, range));
    return snd_mixer_selem_set_playback_volume_all(elem, raw) == 0;
}

bool MixerAlsa::WaitForChange(int wakeFd)
{
    const int count = m_mixer ? snd_mixer_poll_descriptors_count(m_mixer) : 0;
    if (count <= 0) {
        WatchedMixerWait::Readable(wakeFd, -1);
        return false;
    }
    std::vector<pollfd> fds(size_t(count) + 1);
    const int filled = snd_mixer_poll_descriptors(m_mixer, fds.data(), unsigned(count));
    if (filled <= 0) {
        WatchedMixerWait::Readable(wakeFd, -1);
        return false;
    }
    fds[size_t(filled)] = {wakeFd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(fds.data(), nfds_t(filled) + 1, -1);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return false;
    unsigned short revents = 0;
    if (snd_mixer_poll_descriptors_revents(m_mixer, fds.data(), unsigned(filled), &revents) < 0)
        return false;
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        // The card went away: nothing is left to watch or set.
        close();
        return false;
    }
    if ((revents & POLLIN) == 0)
        return false;
    snd_mixer_handle_events(m_mixer);
    return true;
}
