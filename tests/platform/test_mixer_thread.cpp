// The master volume on its own thread: a write never waits on a slow sound
// server, writes piled up behind a slow one collapse into the latest, and a
// read comes after the writes handed over before it.

#include "mixer_thread.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A mixer whose every write takes a while, as one behind a hung server.
struct SlowMixer : WatchedMixer
{
    struct Log
    {
        std::mutex mutex;
        std::vector<unsigned> writes;
        std::thread::id thread;
    };
    explicit SlowMixer(std::shared_ptr<Log> log) : m_log(std::move(log)) {}
    bool Open() override { return true; }
    bool FindMasterVolume(unsigned *maximum) override
    {
        *maximum = 65536;
        return true;
    }
    std::optional<unsigned> Read() override
    {
        const std::lock_guard<std::mutex> lock(m_log->mutex);
        return m_log->writes.empty() ? 0u : m_log->writes.back();
    }
    bool Write(unsigned value) override
    {
        std::this_thread::sleep_for(300ms);
        const std::lock_guard<std::mutex> lock(m_log->mutex);
        m_log->writes.push_back(value);
        m_log->thread = std::this_thread::get_id();
        return true;
    }
    bool WaitForChange(int wakeFd) override
    {
        WatchedMixerWait::Readable(wakeFd, -1);
        return false;
    }
    std::shared_ptr<Log> m_log;
};

TEST(MixerThread, WritesNeverWaitCollapseIntoTheLatestAndReadsComeAfterThem)
{
    auto log = std::make_shared<SlowMixer::Log>();
    MixerThread mixer([log] { return std::make_unique<SlowMixer>(log); });
    ASSERT_TRUE(mixer.Open());
    unsigned maximum = 0;
    ASSERT_TRUE(mixer.FindMasterVolume(&maximum));
    EXPECT_EQ(maximum, 65536u);

    // A slider dragged across: 50 writes, each of which takes 300 ms.
    QElapsedTimer clock;
    clock.start();
    for (unsigned value = 1; value <= 50; ++value)
        EXPECT_TRUE(mixer.Write(value * 1000));
    EXPECT_LT(clock.elapsed(), 250) << "the writes waited for the mixer";

    // Behind them, the read sees the last value written.
    EXPECT_EQ(mixer.Read(), 50000u);
    const std::lock_guard<std::mutex> lock(log->mutex);
    EXPECT_LE(log->writes.size(), 3u) << "the writes piled up behind the first did not collapse";
    EXPECT_EQ(log->writes.back(), 50000u);
    EXPECT_NE(log->thread, std::this_thread::get_id());
}

TEST(MixerThread, WithoutAMixerEveryQuestionSaysNo)
{
    MixerThread mixer([] { return std::unique_ptr<WatchedMixer>(); });
    EXPECT_FALSE(mixer.Open());
    unsigned maximum = 7;
    EXPECT_FALSE(mixer.FindMasterVolume(&maximum));
    EXPECT_EQ(maximum, 7u);
    EXPECT_EQ(mixer.Read(), std::nullopt);
    EXPECT_TRUE(mixer.Write(5));
}

} // namespace
