#pragma once
// MixerPulse: the master volume as the volume of the sound server's default
// sink, through libpulse (PipeWire serves the same protocol), with a stand-in
// mixer for machines that run no sound server at all (D5). The program loads
// it as an on-demand module (pulse_module.h), with MixerAlsa as the stand-in.
//
// Which server. libpulse's usual lookup: $PULSE_SERVER, client.conf, then the
// per-user socket $XDG_RUNTIME_DIR/pulse/native and the system-wide one. A
// server is never started on our behalf (no autospawn).
//
// Choosing. Open() connects. When the connection is refused or no socket
// exists (no server at all), Open() opens the stand-in instead and from then
// on every call goes to it (in the program MixerAlsa: the default card's
// "Master"). When a server is there but does not complete the handshake within
// TimeoutMs (hung, or frozen with SIGSTOP), or refuses us for another reason,
// Open() fails and the stand-in is not tried: a server exists, and the card
// belongs to it. The choice holds for the life of the object.
//
// Values (server). FindMasterVolume() gives PA_VOLUME_NORM (65536, 100 %)
// when the server has a default sink, and false when it has none. Read()
// gives the loudest channel of the default sink (the level the user hears,
// whatever the balance; the average would drop when the balance moves), at
// most 65536: a sink amplified above 100 % reads as 65536. Write(v) sets every
// channel of the sink's channel map to min(v, 65536), which centres the
// balance. The sink's mute switch is left as it is. Every Read() and Write()
// looks the default sink up again, so they follow the user's choice of output
// device while we run.
//
// Time. Every call runs libpulse's main loop on the calling thread until its
// answer arrives or TimeoutMs pass, whichever is first; nothing waits without
// a limit. A call that runs out of time drops the connection and fails, and
// the calls of the next RetryAfterMs fail at once, so a hung server freezes
// the window once, not at every slider step. After that (or when the server
// went away and came back, such as a restart of PipeWire) a call connects
// again, within the same limit.
//
// Changes. Once connected, the mixer subscribes to the server's sink and
// server events, so WaitForChange() returns when any sink changed (its
// volume set elsewhere) or the default sink was replaced; the next Read()
// tells the default sink's volume. While the server is away it looks for it
// again every ReconnectEveryMs and returns true once it answers again (the
// new server may hold another volume). With the stand-in, its own watch.
//
// Main thread only (or any one thread). The stand-in is owned.

#include "watched_mixer.h"

#include <QDeadlineTimer>

#include <memory>

struct pa_context;
struct pa_mainloop;
struct pa_operation;
struct pollfd;

class MixerPulse : public WatchedMixer
{
public:
    static constexpr int TimeoutMs = 2000;
    static constexpr int RetryAfterMs = 5000;
    static constexpr int ReconnectEveryMs = 1000;
    static constexpr unsigned Maximum = 65536; // PA_VOLUME_NORM

    // fallback: the stand-in for a machine without a sound server; null for
    // none (Open() then fails when no server exists).
    explicit MixerPulse(std::unique_ptr<WatchedMixer> fallback);
    ~MixerPulse() override;
    MixerPulse(const MixerPulse &) = delete;
    MixerPulse &operator=(const MixerPulse &) = delete;

    bool Open() override;
    bool FindMasterVolume(unsigned *maximum) override;
    std::optional<unsigned> Read() override;
    bool Write(unsigned value) override;
    bool WaitForChange(int wakeFd) override;

    // Which mixer the last Open() chose; None when it failed.
    enum class Backend
    {
        None,
        Server,
        Fallback
    };
    Backend ActiveBackend() const { return m_backend; }

private:
    enum class Connect
    {
        Ready,
        NoServer,
        Failed
    };
    struct DefaultSink;

    Connect connect(const QDeadlineTimer &deadline);
    bool ensureConnected(const QDeadlineTimer &deadline);
    void disconnect();
    void giveUp(const QDeadlineTimer &deadline);
    // Runs the loop until the operation ends; true when it completed. Takes
    // the operation's reference.
    bool wait(pa_operation *operation, const QDeadlineTimer &deadline);
    std::optional<DefaultSink> defaultSink(const QDeadlineTimer &deadline);
    void subscribe();
    // libpulse's poll, also watching m_wakeFd while WaitForChange() runs.
    static int pollWithWake(pollfd *fds, unsigned long count, int timeoutMs, void *self);

    std::unique_ptr<WatchedMixer> m_fallback;
    Backend m_backend = Backend::None;
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    QDeadlineTimer m_retryAfter; // calls fail at once until it expires
    bool m_changeSeen = false;   // a sink or the default changed since the last read
    int m_wakeFd = -1;           // watched by the poll while WaitForChange() runs
    bool m_woken = false;
};
