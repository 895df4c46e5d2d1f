#pragma once
// StartProgress: tells a start that is slow but moving from one that is stuck.
//
// A pipeline that prerolls on a loaded machine (a soundfont read from a busy
// disk, decoders starved of CPU) can take well over the 5 s a stuck one is
// given. While it waits for the preroll, the caller asks moved() about every
// quarter second, and counts the 5 s only from the last time it was true.
//
// Progress is whatever this process did since the last progress: at least
// WorkThreshold of CPU time (the caller's own thread sleeps while it waits,
// so this is the streaming threads' work), a block read from disk or a major
// page fault (a read waiting on the disk). Bus messages are the caller's to
// count (see markMoved()). A few idle wake-ups never add up to the threshold
// before the caller's overall limit ends the wait.
//
// Main thread only; one object per wait.

#include <chrono>

class StartProgress
{
public:
    static constexpr std::chrono::milliseconds WorkThreshold{10};

    StartProgress();
    // True when the process has moved since the last time this was true
    // (or since construction, or since markMoved()).
    bool moved();
    // Records outside evidence of progress (a message from the pipeline).
    void markMoved();

private:
    struct Sample
    {
        std::chrono::microseconds cpu{0};
        long diskWork = 0;
    };
    static Sample now();

    Sample m_last;
};
