#pragma once
// The system clock, and positions drawn from a generator seeded once from the
// system's entropy source (never re-seeded from the clock, which would repeat
// draws within one clock tick).

#include "services/clock.h"
#include "services/random.h"

#include <random>

class SystemClock : public Clock
{
public:
    double SecondsSinceMidnight() const override;
};

class SystemRandom : public Random
{
public:
    SystemRandom();
    int Below(int count) override;

private:
    std::mt19937 m_engine;
};
