#pragma once
// MixerThread: a Mixer whose calls run on a thread of its own, so that moving
// the volume slider or muting never waits on the sound server (a frozen or
// restarting PulseAudio or PipeWire can take the inner mixer's whole time
// limit per call).
//
// Write() hands the value over and returns at once, true: the callers keep
// no use for a write's outcome, and a write that fails has nothing to undo.
// Writes that pile up while the inner mixer is busy collapse into the
// latest, so a slider dragged across a hung server costs one write, not a
// hundred. Open(), FindMasterVolume() and Read() wait for their answer (the
// start-up reads the volume once; the inner mixer bounds each call), after
// every write handed over before them: a Read() after a Write() sees it.
//
// The inner mixer is made and used on the thread only. Main thread (or any
// one thread) for the calls; the destructor waits for a call under way.

#include "services/mixer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class MixerThread : public Mixer
{
public:
    using Factory = std::function<std::unique_ptr<Mixer>()>;

    explicit MixerThread(Factory make);
    ~MixerThread() override;
    MixerThread(const MixerThread &) = delete;
    MixerThread &operator=(const MixerThread &) = delete;

    bool Open() override;
    bool FindMasterVolume(unsigned *maximum) override;
    std::optional<unsigned> Read() override;
    bool Write(unsigned value) override;

private:
    struct Job
    {
        std::function<void(Mixer &)> run; // empty: a write of writeValue
        unsigned writeValue = 0;
    };

    // Runs call on the thread and waits for it.
    template <typename Call> auto ask(Call call);
    void enqueue(Job job);
    void run();

    Factory m_make;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};
