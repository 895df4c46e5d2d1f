#pragma once
// FakeEventPump: returns at once. Events a test injects run inside the next
// ProcessPending() or Wait(), as they would inside the real nested loop.

#include "services/event_pump.h"

#include <deque>
#include <functional>

class FakeEventPump : public EventPump
{
public:
    void ProcessPending() override;
    void Wait(int milliseconds) override;

    void Inject(std::function<void()> event) { m_events.push_back(std::move(event)); }
    int WaitedMilliseconds() const { return m_waited; }

private:
    void RunInjected();

    std::deque<std::function<void()>> m_events;
    int m_waited = 0;
};
