#include "audio_output_watch.h"

#include <mutex>

struct AudioOutputWatch::Relay
{
    std::mutex mutex;
    AudioOutputWatch *watch = nullptr;

    // On a probe's thread: queues the answer for the main thread, unless the
    // watch has gone.
    void post(quint64 outage, const AudioOutputProbe::Result &result)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!watch)
            return;
        AudioOutputWatch *target = watch;
        QMetaObject::invokeMethod(
            &target->m_receiver, [target, outage, result] { target->answered(outage, result); },
            Qt::QueuedConnection);
    }
};

AudioOutputWatch::AudioOutputWatch(std::function<void()> back, std::function<void()> gaveUp,
                                   std::chrono::milliseconds limit)
    : m_back(std::move(back)), m_gaveUp(std::move(gaveUp)), m_limit(limit),
      m_relay(std::make_shared<Relay>())
{
    m_relay->watch = this;
    m_nextProbe.setSingleShot(true);
    m_deadline.setSingleShot(true);
    QObject::connect(&m_nextProbe, &QTimer::timeout, &m_receiver, [this] { probe(); });
    QObject::connect(&m_deadline, &QTimer::timeout, &m_receiver, [this] { expired(); });
}

AudioOutputWatch::~AudioOutputWatch()
{
    // A probe still running keeps the relay; it finds nobody to tell.
    const std::lock_guard<std::mutex> lock(m_relay->mutex);
    m_relay->watch = nullptr;
}

void AudioOutputWatch::Await()
{
    if (!m_waiting) {
        m_waiting = true;
        ++m_outage;
        m_probing = false;
        m_lastReason.clear();
        m_deadline.start(m_limit);
    }
    if (!m_probing)
        m_nextProbe.start(ProbeEvery);
}

void AudioOutputWatch::Cancel()
{
    m_waiting = false;
    ++m_outage;
    m_probing = false;
    m_nextProbe.stop();
    m_deadline.stop();
}

void AudioOutputWatch::probe()
{
    if (!m_waiting || m_probing)
        return;
    m_probing = true;
    AudioOutputProbe::Start(
        [relay = m_relay, outage = m_outage](const AudioOutputProbe::Result &result) {
            relay->post(outage, result);
        });
}

void AudioOutputWatch::answered(quint64 outage, const AudioOutputProbe::Result &result)
{
    if (outage != m_outage || !m_waiting)
        return;
    m_probing = false;
    if (result.available) {
        m_back();
        return;
    }
    m_lastReason = result.reason;
    m_nextProbe.start(ProbeEvery);
}

void AudioOutputWatch::expired()
{
    if (!m_waiting)
        return;
    Cancel();
    m_gaveUp();
}
