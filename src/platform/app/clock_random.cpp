#include "clock_random.h"

#include <QTime>

double SystemClock::SecondsSinceMidnight() const
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

SystemRandom::SystemRandom()
{
    std::random_device entropy;
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
    m_engine.seed(seed);
}

int SystemRandom::Below(int count)
{
    if (count < 1)
        return 0;
    return std::uniform_int_distribution<int>(0, count - 1)(m_engine);
}
