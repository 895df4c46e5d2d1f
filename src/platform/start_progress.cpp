#include "start_progress.h"

#include <sys/resource.h>

StartProgress::StartProgress() : m_last(now()) {}

bool StartProgress::moved()
{
    const Sample current = now();
    const bool worked = current.cpu - m_last.cpu >= WorkThreshold;
    const bool waitedOnDisk = current.diskWork != m_last.diskWork;
    if (!worked && !waitedOnDisk)
        return false;
    m_last = current;
    return true;
}

void StartProgress::markMoved()
{
    m_last = now();
}

StartProgress::Sample StartProgress::now()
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
