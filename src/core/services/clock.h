#pragma once
// Clock: the time of day the form reads. Timers are run by the form's owner
// from each Timer control's interval and enabled state.

class Clock
{
public:
    virtual ~Clock() = default;
    // Seconds since local midnight, with fractions.
    virtual double SecondsSinceMidnight() const = 0;
};
