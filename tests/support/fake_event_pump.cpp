#include "fake_event_pump.h"

#include "fake_playback.h"

void FakeEventPump::ProcessPending()
{
    RunInjected();
}

void FakeEventPump::Wait(int milliseconds)
{
    m_waited += milliseconds;
    RunInjected();
    if (m_clock)
        m_clock->Now += milliseconds / 1000.0;
}

void FakeEventPump::RunInjected()
{
    while (!m_events.empty()) {
        auto event = std::move(m_events.front());
        m_events.pop_front();
        event();
    }
}
