#pragma once
// KeyPressQueue: hot-key presses handed to a listener one at a time, in the
// order they came. A press that comes while the listener runs (inside a
// modal box's event loop) waits until it returns; the listener may destroy
// the queue's owner, and then nothing of the queue is touched again.
// Main thread only.

#include "services/hot_key_source.h"

#include <deque>
#include <memory>

class KeyPressQueue
{
public:
    void Push(int virtualKeyCode) { m_pending.push_back(virtualKeyCode); }
    void Clear() { m_pending.clear(); }

    // Hands every waiting press to the listener the owner holds now (read
    // again before each press; null drops them).
    void Deliver(HotKeySource::Listener *const &listener)
    {
        if (m_delivering)
            return; // the listener is running a nested event loop; its caller goes on
        m_delivering = true;
        const std::weak_ptr<int> alive = m_alive;
        while (!m_pending.empty()) {
            const int code = m_pending.front();
            m_pending.pop_front();
            if (listener)
                listener->HotKey(code);
            if (alive.expired())
                return;
        }
        m_delivering = false;
    }

private:
    std::deque<int> m_pending;
    bool m_delivering = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
