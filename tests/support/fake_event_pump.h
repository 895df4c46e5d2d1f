#pragma once
// FakeEventPump: returns at once. Events a test injects run inside the next
// ProcessPending() or Wait(), as they would inside the real nested loop.

#include "services/event_pump.h"

class FakeClock;

#include <deque>
#include <functional>

class FakeEventPump : public EventPump
{
public:
    void ProcessPending() override;
    void Wait(int milliseconds) override;

    void Inject(std::function<void()> event) { m_events.push_back(std::move(event)); }
    // A clock that every Wait() moves on by the time waited.
    void Drive(FakeClock *clock) { m_clock = clock; }
    int WaitedMilliseconds() const { return m_waited; }

private:
    void RunInjected();

    std::deque<std::function<void()>> m_events;
    int m_waited = 0;
    FakeClock *m_clock = nullptr;
};
