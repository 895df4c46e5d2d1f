#pragma once
// AudioOutputWatch: waits for the audio output to come back after it went
// away (a sound server killed or restarting, its sink unloaded), without
// ever holding up the main thread.
//
// Await() starts an outage, or goes on with the current one: every
// ProbeEvery an AudioOutputProbe runs on a thread of its own, the next only
// after the last one answered. When one finds the output there, probing
// pauses and back() is called; the caller then either has what it needed and
// calls Cancel(), or found the output gone again and calls Await(), which
// keeps the outage's first deadline. When `limit` has passed since the
// outage began, gaveUp() is called once and the outage is over. Cancel()
// ends an outage; nothing of it is called afterwards.
//
// Callbacks run on the main thread from the event loop, never inside a call
// of this class, with the watch's state already updated, so they may call it
// again. Between outages no timer runs and no thread is kept.
//
// Main thread only.

#include "audio_output_probe.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class AudioOutputWatch
{
public:
    static constexpr std::chrono::milliseconds DefaultLimit{30000};
    static constexpr std::chrono::milliseconds ProbeEvery{1000};

    AudioOutputWatch(std::function<void()> back, std::function<void()> gaveUp,
                     std::chrono::milliseconds limit = DefaultLimit);
    ~AudioOutputWatch();
    AudioOutputWatch(const AudioOutputWatch &) = delete;
    AudioOutputWatch &operator=(const AudioOutputWatch &) = delete;

    void Await();
    void Cancel();
    // True from Await() until Cancel() or gaveUp().
    bool Waiting() const { return m_waiting; }
    std::chrono::milliseconds Limit() const { return m_limit; }
    // What the last probe of this outage said was wrong; empty before one.
    QString LastReason() const { return m_lastReason; }

private:
    struct Relay;

    void probe();
    void answered(quint64 outage, const AudioOutputProbe::Result &result);
    void expired();

    std::function<void()> m_back;
    std::function<void()> m_gaveUp;
    const std::chrono::milliseconds m_limit;
    // Receives the probes' answers.
    QObject m_receiver;
    QTimer m_nextProbe;
    QTimer m_deadline;
    // Lets a probe's thread reach m_receiver only while the watch lives.
    std::shared_ptr<Relay> m_relay;
    bool m_waiting = false;
    bool m_probing = false;
    // Moves on with every outage, so a late answer of an earlier one is
    // dropped.
    quint64 m_outage = 0;
    QString m_lastReason;
};
