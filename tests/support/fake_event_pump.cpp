#include "fake_event_pump.h"

void FakeEventPump::ProcessPending()
{
    RunInjected();
}

void FakeEventPump::Wait(int milliseconds)
{
    m_waited += milliseconds;
    RunInjected();
}

void FakeEventPump::RunInjected()
{
    while (!m_events.empty()) {
        auto event = std::move(m_events.front());
        m_events.pop_front();
        event();
    }
}
