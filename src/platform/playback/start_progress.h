#pragma once
// StartProgress: tells a start that is slow but moving from one that is stuck.
//
// A pipeline that prerolls on a loaded machine (a soundfont read from a busy
// disk, decoders starved of CPU) can take well over the 5 s a stuck one is
// given. While it waits for the preroll, the caller asks check() about every
// quarter second: the wait has stalled once nothing has moved for
// StallLimit, and has taken too long once StartLimit has passed since the
// object was made, moving or not.
//
// Progress is whatever this process did since the last progress: at least
// WorkThreshold of CPU time (the caller's own thread sleeps while it waits,
// so this is the streaming threads' work), a block read from disk or a major
// page fault (a read waiting on the disk). Bus messages are the caller's to
// count (see markMoved()). A few idle wake-ups never add up to the threshold
// before StartLimit ends the wait.
//
// Main thread only; one object per wait.

#include <chrono>
#include <functional>

class StartProgress
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds WorkThreshold{10};
    static constexpr std::chrono::milliseconds StallLimit{5000};
    static constexpr std::chrono::milliseconds StartLimit{30000};

    // The process's counters that show it moving.
    struct Sample
    {
        std::chrono::microseconds cpu{0};
        long diskWork = 0;
    };

    enum class State
    {
        Waiting,
        Stalled, // nothing moved for StallLimit
        TooLong, // StartLimit passed, though it kept moving
    };

    // This process's counters and the steady clock.
    StartProgress();
    // Counters and a clock of the caller's, for tests.
    StartProgress(std::function<Sample()> sample, std::function<Clock::time_point()> now);

    // Where the wait stands now; a stall is told before the overall limit.
    State check();
    // Records outside evidence of progress (a message from the pipeline).
    void markMoved();

    static Sample processSample();

private:
    // True when the process has moved since the last progress.
    bool moved();

    std::function<Sample()> m_sample;
    std::function<Clock::time_point()> m_now;
    Sample m_last;
    Clock::time_point m_started;
    Clock::time_point m_lastProgress;
};
