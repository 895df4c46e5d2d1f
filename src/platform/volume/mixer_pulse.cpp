#include "mixer_pulse.h"

#include <QCoreApplication>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <vector>

struct MixerPulse::DefaultSink
{
    uint32_t index = PA_INVALID_INDEX;
    pa_channel_map channels{};
    pa_volume_t loudest = PA_VOLUME_MUTED;
};

namespace {

static_assert(MixerPulse::Maximum == PA_VOLUME_NORM);

// Runs the loop until done() holds; false when the deadline passes first or
// the loop breaks. The poll never waits past the deadline.
template <typename Done> bool iterate(pa_mainloop *loop, const QDeadlineTimer &deadline, Done done)
{
    while (!done()) {
        const qint64 remainingNs = deadline.remainingTimeNSecs();
        if (remainingNs <= 0)
            return false;
        const int timeoutUs = int(std::min<qint64>(remainingNs / 1000 + 1, INT_MAX));
        if (pa_mainloop_prepare(loop, timeoutUs) < 0 || pa_mainloop_poll(loop) < 0 ||
            pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

// A connection that was refused, or a socket that does not exist: nobody
// serves sound here. libpulse reports both as "connection refused".
bool noServer(pa_context *context)
{
    return pa_context_errno(context) == PA_ERR_CONNECTIONREFUSED;
}

} // namespace

MixerPulse::MixerPulse(std::unique_ptr<WatchedMixer> fallback) : m_fallback(std::move(fallback)) {}

MixerPulse::~MixerPulse()
{
    disconnect();
}

void MixerPulse::disconnect()
{
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        pa_mainloop_free(m_loop);
        m_loop = nullptr;
    }
}

// Drops the connection after a failed wait. When the server did not answer in
// time, later calls fail at once for a while rather than freeze again.
void MixerPulse::giveUp(const QDeadlineTimer &deadline)
{
    disconnect();
    if (deadline.hasExpired())
        m_retryAfter = QDeadlineTimer(RetryAfterMs);
}

MixerPulse::Connect MixerPulse::connect(const QDeadlineTimer &deadline)
{
    disconnect();
    m_loop = pa_mainloop_new();
    if (!m_loop)
        return Connect::Failed;
    QByteArray name = QCoreApplication::applicationName().toUtf8();
    if (name.isEmpty())
        name = QByteArrayLiteral("Cantorix");
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), name.constData());
    if (!m_context) {
        disconnect();
        return Connect::Failed;
    }
    // A missing socket or a refused connection usually fails right here.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const Connect result = noServer(m_context) ? Connect::NoServer : Connect::Failed;
        disconnect();
        return result;
    }
    pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
    const bool settled = iterate(m_loop, deadline, [&] {
        state = pa_context_get_state(m_context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (settled && state == PA_CONTEXT_READY) {
        subscribe();
        return Connect::Ready;
    }
    const Connect result = settled && state == PA_CONTEXT_FAILED && noServer(m_context)
                               ? Connect::NoServer
                               : Connect::Failed;
    giveUp(deadline);
    return result;
}

bool MixerPulse::ensureConnected(const QDeadlineTimer &deadline)
{
    if (m_context) {
        // Takes in what happened since the last call without waiting, so a
        // server that has gone away shows as a failed connection now and is
        // reconnected below, not one call later.
        for (int pass = 0; pass < 64 && pa_context_get_state(m_context) == PA_CONTEXT_READY;
             ++pass) {
            if (pa_mainloop_iterate(m_loop, 0, nullptr) <= 0)
                break;
        }
        if (pa_context_get_state(m_context) == PA_CONTEXT_READY)
            return true;
    }
    if (!m_retryAfter.hasExpired())
        return false;
    return connect(deadline) == Connect::Ready;
}

bool MixerPulse::wait(pa_operation *operation, const QDeadlineTimer &deadline)
{
    if (!operation)
        return false;
    const bool ended = iterate(m_loop, deadline, [operation] {
        return pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
    });
    // Cancelling keeps a late answer from calling back into a frame that has
    // returned.
    if (!ended)
        pa_operation_cancel(operation);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    if (!ended)
        giveUp(deadline);
    return done;
}

std::optional<MixerPulse::DefaultSink> MixerPulse::defaultSink(const QDeadlineTimer &deadline)
{
    if (!ensureConnected(deadline))
        return std::nullopt;
    std::optional<DefaultSink> sink;
    // The answer covers every change the server told of before it.
    m_changeSeen = false;
    // "@DEFAULT_SINK@" names whatever sink is the default at the moment the
    // server answers, so a change of the default never races our lookup.
    pa_operation *operation = pa_context_get_sink_info_by_name(
        m_context, "@DEFAULT_SINK@",
        [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
            if (eol != 0 || !info)
                return;
            DefaultSink found;
            found.index = info->index;
            found.channels = info->channel_map;
            found.loudest = pa_cvolume_max(&info->volume);
            *static_cast<std::optional<DefaultSink> *>(userdata) = found;
        },
        &sink);
    if (!wait(operation, deadline))
        return std::nullopt;
    return sink;
}

bool MixerPulse::Open()
{
    disconnect();
    m_backend = Backend::None;
    m_retryAfter = QDeadlineTimer();
    switch (connect(QDeadlineTimer(TimeoutMs))) {
    case Connect::Ready:
        m_backend = Backend::Server;
        return true;
    case Connect::NoServer:
        if (m_fallback && m_fallback->Open()) {
            m_backend = Backend::Fallback;
            return true;
        }
        return false;
    case Connect::Failed:
        return false;
    }
    return false;
}

bool MixerPulse::FindMasterVolume(unsigned *maximum)
{
    if (m_backend == Backend::Fallback)
        return m_fallback->FindMasterVolume(maximum);
    if (m_backend != Backend::Server || !defaultSink(QDeadlineTimer(TimeoutMs)))
        return false;
    if (maximum)
        *maximum = Maximum;
    return true;
}

std::optional<unsigned> MixerPulse::Read()
{
    if (m_backend == Backend::Fallback)
        return m_fallback->Read();
    if (m_backend != Backend::Server)
        return std::nullopt;
    const std::optional<DefaultSink> sink = defaultSink(QDeadlineTimer(TimeoutMs));
    if (!sink)
        return std::nullopt;
    return std::min<unsigned>(sink->loudest, Maximum);
}

bool MixerPulse::Write(unsigned value)
{
    if (m_backend == Backend::Fallback)
        return m_fallback->Write(value);
    if (m_backend != Backend::Server)
        return false;
    const QDeadlineTimer deadline(TimeoutMs);
    const std::optional<DefaultSink> sink = defaultSink(deadline);
    pa_cvolume volume;
    if (!sink || !pa_cvolume_set(&volume, sink->channels.channels, std::min(value, Maximum)))
        return false;
    int success = 0;
    pa_operation *operation = pa_context_set_sink_volume_by_index(
        m_context, sink->index, &volume,
        [](pa_context *, int ok, void *userdata) { *static_cast<int *>(userdata) = ok; }, &success);
    return wait(operation, deadline) && success;
}

void MixerPulse::subscribe()
{
    pa_mainloop_set_poll_func(m_loop, &MixerPulse::pollWithWake, this);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context *, pa_subscription_event_type_t event, uint32_t, void *self) {
            // A sink's volume set, or the default sink replaced (a server
            // event): which one it was, the next read of the default tells.
            const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
            if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER)
                static_cast<MixerPulse *>(self)->m_changeSeen = true;
        },
        this);
    // Nobody waits for the answer: a server that refuses leaves the mixer
    // working, only not following.
    if (pa_operation *operation = pa_context_subscribe(
            m_context,
            pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
            nullptr, nullptr))
        pa_operation_unref(operation);
}

int MixerPulse::pollWithWake(pollfd *fds, unsigned long count, int timeoutMs, void *self)
{
    auto *mixer = static_cast<MixerPulse *>(self);
    if (mixer->m_wakeFd < 0)
        return poll(fds, count, timeoutMs);
    std::vector<pollfd> all(fds, fds + count);
    all.push_back({mixer->m_wakeFd, POLLIN, 0});
    int ready = poll(all.data(), all.size(), timeoutMs);
    if (ready < 0)
        return ready;
    std::copy(all.begin(), all.begin() + long(count), fds);
    if (all.back().revents != 0) {
        mixer->m_woken = true;
        --ready;
    }
    return ready;
}

bool MixerPulse::WaitForChange(int wakeFd)
{
    if (m_backend == Backend::Fallback)
        return m_fallback->WaitForChange(wakeFd);
    if (m_backend != Backend::Server) {
        WatchedMixerWait::Readable(wakeFd, -1);
        return false;
    }
    if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        // The server went away: look for it again now and then. One that
        // answers again may hold another volume.
        if (WatchedMixerWait::Readable(wakeFd, ReconnectEveryMs))
            return false;
        return ensureConnected(QDeadlineTimer(TimeoutMs));
    }
    m_wakeFd = wakeFd;
    m_woken = false;
    while (!m_changeSeen && !m_woken && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
            break;
    }
    m_wakeFd = -1;
    const bool changed = m_changeSeen;
    m_changeSeen = false;
    return changed;
}
