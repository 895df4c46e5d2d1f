#pragma once
// Random: positions drawn uniformly, from a generator seeded once.

class Random
{
public:
    virtual ~Random() = default;
    // A whole number drawn uniformly from 0 to count - 1; 0 when count < 1.
    virtual int Below(int count) = 0;
};
