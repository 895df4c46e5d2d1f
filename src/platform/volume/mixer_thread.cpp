#include "mixer_thread.h"

#include <future>
#include <utility>

MixerThread::MixerThread(Factory make) : m_make(std::move(make)), m_thread([this] { run(); }) {}

MixerThread::~MixerThread()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void MixerThread::enqueue(Job job)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A write still waiting is overtaken by this one.
        if (!job.run && !m_jobs.empty() && !m_jobs.back().run)
            m_jobs.back().writeValue = job.writeValue;
        else
            m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

template <typename Call> auto MixerThread::ask(Call call)
{
    using Result = decltype(call(std::declval<Mixer &>()));
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = promise->get_future();
    enqueue({[promise, call](Mixer &mixer) { promise->set_value(call(mixer)); }, 0});
    return answer.get();
}

bool MixerThread::Open()
{
    return ask([](Mixer &mixer) { return mixer.Open(); });
}

bool MixerThread::FindMasterVolume(unsigned *maximum)
{
    const auto found = ask([](Mixer &mixer) {
        unsigned value = 0;
        const bool ok = mixer.FindMasterVolume(&value);
        return std::make_pair(ok, value);
    });
    if (found.first && maximum)
        *maximum = found.second;
    return found.first;
}

std::optional<unsigned> MixerThread::Read()
{
    return ask([](Mixer &mixer) { return mixer.Read(); });
}

bool MixerThread::Write(unsigned value)
{
    enqueue({{}, value});
    return true;
}

void MixerThread::run()
{
    std::unique_ptr<Mixer> mixer = m_make ? m_make() : nullptr;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // Jobs handed over before the end still run: a question waits for
        // its answer.
        if (m_jobs.empty())
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        if (job.run) {
            if (mixer) {
                job.run(*mixer);
            } else {
                struct None : Mixer
                {
                    bool Open() override { return false; }
                    bool FindMasterVolume(unsigned *) override { return false; }
                    std::optional<unsigned> Read() override { return std::nullopt; }
                    bool Write(unsigned) override { return false; }
                } none;
                job.run(none);
            }
        } else if (mixer) {
            mixer->Write(job.writeValue);
        }
        lock.lock();
    }
}
