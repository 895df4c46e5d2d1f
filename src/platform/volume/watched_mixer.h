#pragma once
// WatchedMixer: a mixer that can wait for its volume to change elsewhere, for
// MixerThread, which runs one on a thread of its own and tells the main
// thread.
//
// WaitForChange(wakeFd) returns when the volume may have changed since the
// last Read() (another program set it, the default output changed, the
// server came back after going away): true, and the next Read() tells the
// value. It returns false, without having seen a change, as soon as wakeFd
// (an eventfd or pipe the caller owns and drains) becomes readable, or when
// the watch itself broke. A mixer that is not open, or cannot watch, waits
// for wakeFd alone, so the caller never spins.
//
// The mixer's own thread, like every other call.

#include "services/mixer.h"

#include <cerrno>
#include <poll.h>

class WatchedMixer : public Mixer
{
public:
    virtual bool WaitForChange(int wakeFd) = 0;
};

namespace WatchedMixerWait {

// Waits until fd is readable, at most timeoutMs (-1: without a limit); true
// when it is.
inline bool Readable(int fd, int timeoutMs)
{
    pollfd wait{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&wait, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace WatchedMixerWait
