#include "start_progress.h"

#include <sys/resource.h>

#include <utility>

StartProgress::StartProgress() : StartProgress(&StartProgress::processSample, &Clock::now) {}

StartProgress::StartProgress(std::function<Sample()> sample, std::function<Clock::time_point()> now)
    : m_sample(std::move(sample)), m_now(std::move(now)), m_last(m_sample()), m_started(m_now()),
      m_lastProgress(m_started)
{}

StartProgress::State StartProgress::check()
{
    const Clock::time_point now = m_now();
    if (moved())
        m_lastProgress = now;
    if (now - m_lastProgress >= StallLimit)
        return State::Stalled;
    if (now - m_started >= StartLimit)
        return State::TooLong;
    return State::Waiting;
}

bool StartProgress::moved()
{
    const Sample current = m_sample();
    const bool worked = current.cpu - m_last.cpu >= WorkThreshold;
    const bool waitedOnDisk = current.diskWork != m_last.diskWork;
    if (!worked && !waitedOnDisk)
        return false;
    m_last = current;
    return true;
}

void StartProgress::markMoved()
{
    m_last = m_sample();
    m_lastProgress = m_now();
}

StartProgress::Sample StartProgress::processSample()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval &t) {
        return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
    };
    Sample sample;
    sample.cpu = micros(usage.ru_utime) + micros(usage.ru_stime);
    sample.diskWork = usage.ru_inblock + usage.ru_majflt;
    return sample;
}
