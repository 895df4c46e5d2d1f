#include "mixer_thread.h"

#include <future>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace {

// Stands in when the factory made no mixer: every question says no, and the
// wait is for the next job alone.
struct NoMixer : WatchedMixer
{
    bool Open() override { return false; }
    bool FindMasterVolume(unsigned *) override { return false; }
    std::optional<unsigned> Read() override { return std::nullopt; }
    bool Write(unsigned) override { return false; }
    bool WaitForChange(int wakeFd) override
    {
        WatchedMixerWait::Readable(wakeFd, -1);
        return false;
    }
};

} // namespace

MixerThread::MixerThread(Factory make)
    : m_make(std::move(make)), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_thread([this] { run(); })
{}

MixerThread::~MixerThread()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
    }
    m_thread.join();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void MixerThread::enqueue(Job job)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A write still waiting is overtaken by this one.
        if (!job.run && !m_jobs.empty() && !m_jobs.back().run) {
            m_jobs.back().writeValue = job.writeValue;
            m_jobs.back().writeNumber = job.writeNumber;
        } else {
            m_jobs.push_back(std::move(job));
        }
    }
    m_changed.notify_all();
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!write(m_wakeFd, &one, sizeof one);
    }
}

template <typename Call> auto MixerThread::ask(Call call)
{
    using Result = decltype(call(std::declval<Mixer &>()));
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> answer = promise->get_future();
    enqueue({[promise, call](Mixer &mixer) { promise->set_value(call(mixer)); }, 0, 0});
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
    enqueue({{}, value, ++m_writesHanded});
    return true;
}

void MixerThread::report(unsigned value, uint64_t writeNumber)
{
    QMetaObject::invokeMethod(
        &m_receiver,
        [this, value, writeNumber] {
            // A write handed over since is still on its way: its echo tells.
            if (writeNumber != m_writesHanded.load() || !m_listener)
                return;
            m_listener->VolumeChanged(value);
        },
        Qt::QueuedConnection);
}

void MixerThread::run()
{
    std::unique_ptr<WatchedMixer> made = m_make ? m_make() : nullptr;
    NoMixer none;
    WatchedMixer &mixer = made ? *made : static_cast<WatchedMixer &>(none);
    uint64_t writesDone = 0;
    // The last report, so the same reading is told once.
    std::optional<std::pair<unsigned, uint64_t>> told;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_jobs.empty() && !m_stopping && m_wakeFd >= 0) {
            lock.unlock();
            const bool changed = mixer.WaitForChange(m_wakeFd);
            uint64_t drained = 0;
            (void)!read(m_wakeFd, &drained, sizeof drained);
            if (changed) {
                const std::optional<unsigned> value = mixer.Read();
                if (value && told != std::make_pair(*value, writesDone)) {
                    told = std::make_pair(*value, writesDone);
                    report(*value, writesDone);
                }
            }
            lock.lock();
            continue;
        }
        m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // Jobs handed over before the end still run: a question waits for
        // its answer.
        if (m_jobs.empty())
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        if (job.run) {
            job.run(mixer);
        } else {
            mixer.Write(job.writeValue);
            writesDone = job.writeNumber;
        }
        lock.lock();
    }
}
