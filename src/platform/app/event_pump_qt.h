#pragma once
// EventPumpQt: waits in a nested QEventLoop that sleeps until its timer or an
// event wakes it, so waiting costs no processor time.

#include "services/event_pump.h"

class EventPumpQt : public EventPump
{
public:
    void ProcessPending() override;
    void Wait(int milliseconds) override;
};
