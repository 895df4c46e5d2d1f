#pragma once
// EventPump: waiting while the program's events keep being handled.
//
// Wait() returns after about `milliseconds` and handles events meanwhile, so
// code may run re-entrantly inside it. The real pump sleeps in a nested event
// loop; it never spins the processor. Main thread only.

class EventPump
{
public:
    virtual ~EventPump() = default;
    // Handles pending events, then returns.
    virtual void ProcessPending() = 0;
    // Handles events for the given time, then returns.
    virtual void Wait(int milliseconds) = 0;
};
