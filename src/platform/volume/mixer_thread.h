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
// Changes made elsewhere. Between calls the thread waits in the inner
// mixer's WaitForChange(); a change seen there is read and handed to the
// listener on the main thread (queued, from the event loop). A value read
// while a write handed over later was still on its way is dropped: that
// write's own echo follows, and the slider is not pulled back to a value
// the user has already left. The same value read twice in a row with no
// write between is told once.
//
// The inner mixer is made and used on the thread only. Construct on the
// main thread, whose event loop delivers the listener's calls; calls from
// that thread only. The destructor waits for a call under way.

#include "watched_mixer.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class MixerThread : public Mixer
{
public:
    using Factory = std::function<std::unique_ptr<WatchedMixer>()>;

    explicit MixerThread(Factory make);
    ~MixerThread() override;
    MixerThread(const MixerThread &) = delete;
    MixerThread &operator=(const MixerThread &) = delete;

    bool Open() override;
    bool FindMasterVolume(unsigned *maximum) override;
    std::optional<unsigned> Read() override;
    bool Write(unsigned value) override;
    void SetListener(Listener *listener) override { m_listener = listener; }

private:
    struct Job
    {
        std::function<void(Mixer &)> run; // empty: a write of writeValue
        unsigned writeValue = 0;
        uint64_t writeNumber = 0; // of a write: how many were handed over with it
    };

    // Runs call on the thread and waits for it.
    template <typename Call> auto ask(Call call);
    void enqueue(Job job);
    void run();
    // On the thread: tells the main thread what was read after writeNumber
    // writes were done.
    void report(unsigned value, uint64_t writeNumber);

    Factory m_make;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    // Makes the thread leave WaitForChange() when a job arrives.
    int m_wakeFd = -1;
    // Writes handed over so far (main thread).
    std::atomic<uint64_t> m_writesHanded{0};
    Listener *m_listener = nullptr;
    // Receives the thread's reports on the main thread.
    QObject m_receiver;
    std::thread m_thread;
};
