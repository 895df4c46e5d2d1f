#pragma once
// BusHold: a pipeline's bus messages, kept for the main thread while it
// waits on the pipeline (the preroll, the change to PLAYING) and passed on
// at once outside those phases, with none lost between the two.
//
// Take() runs in the bus's synchronous handler, on whichever thread posts.
// While a hold is on it keeps a reference to the message; otherwise it
// hands the message to the forward function on the posting thread. The
// choice and the keeping happen under one lock with Begin() and End(), so a
// message is either kept before End() empties the hold or forwarded after
// it: never left behind where nobody looks (a message passed to the bus's
// own queue after the main thread had emptied it stayed there for good).
//
// Begin(), Pop() and End() are for the main thread. The destructor drops
// whatever is still kept.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

typedef struct _GstMessage GstMessage; // NOLINT(bugprone-reserved-identifier,modernize-use-using)

class BusHold
{
public:
    // Called for every message taken outside a hold; it must not keep the
    // message beyond the call without its own reference.
    using Forward = std::function<void(GstMessage *)>;

    explicit BusHold(Forward forward);
    ~BusHold();
    BusHold(const BusHold &) = delete;
    BusHold &operator=(const BusHold &) = delete;

    // Any thread. Does not take the caller's reference.
    void Take(GstMessage *message);

    void Begin();
    // The oldest kept message, waiting up to timeoutNs for one; null when
    // none came. The caller owns the returned reference.
    GstMessage *Pop(uint64_t timeoutNs);
    // Ends the hold: each kept message, oldest first, goes to handle (which
    // must not keep it), including those that arrive while it runs; only
    // then are later messages forwarded directly, so the order holds.
    void End(const std::function<void(GstMessage *)> &handle);

private:
    Forward m_forward;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<GstMessage *> m_kept;
    bool m_holding = false;
};
