// StartProgress on counters and a clock the test moves by hand, and once on
// the process's own counters.

#include "start_progress.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using State = StartProgress::State;

class StartProgressTest : public ::testing::Test
{
protected:
    // Moves the clock to `at` from the start and asks.
    State at(std::chrono::milliseconds when)
    {
        now = StartProgress::Clock::time_point{} + when;
        return progress.check();
    }

    StartProgress::Sample sample;
    StartProgress::Clock::time_point now{};
    StartProgress progress{[this] { return sample; }, [this] { return now; }};
};

TEST_F(StartProgressTest, NothingMovingStallsAfterFiveSeconds)
{
    EXPECT_EQ(at(0ms), State::Waiting);
    EXPECT_EQ(at(4999ms), State::Waiting);
    EXPECT_EQ(at(5000ms), State::Stalled);
}

TEST_F(StartProgressTest, CpuWorkOfTheThresholdRestartsTheStallClock)
{
    EXPECT_EQ(at(3000ms), State::Waiting);
    sample.cpu += StartProgress::WorkThreshold;
    EXPECT_EQ(at(4000ms), State::Waiting);
    EXPECT_EQ(at(8999ms), State::Waiting);
    EXPECT_EQ(at(9000ms), State::Stalled);
}

TEST_F(StartProgressTest, SmallWorkAddsUpUntilItReachesTheThreshold)
{
    sample.cpu += 6ms;
    EXPECT_EQ(at(2000ms), State::Waiting);
    sample.cpu += 3ms; // 9 ms in all: not yet
    EXPECT_EQ(at(3000ms), State::Waiting);
    sample.cpu += 1ms; // 10 ms since the start: progress at 4 s
    EXPECT_EQ(at(4000ms), State::Waiting);
    EXPECT_EQ(at(8999ms), State::Waiting);
    EXPECT_EQ(at(9000ms), State::Stalled);
}

TEST_F(StartProgressTest, WorkBelowTheThresholdStalls)
{
    sample.cpu += StartProgress::WorkThreshold - 1ms;
    EXPECT_EQ(at(1000ms), State::Waiting);
    EXPECT_EQ(at(5000ms), State::Stalled);
}

TEST_F(StartProgressTest, AReadThatWaitedOnTheDiskIsProgress)
{
    sample.diskWork += 1;
    EXPECT_EQ(at(3000ms), State::Waiting);
    EXPECT_EQ(at(7999ms), State::Waiting);
    EXPECT_EQ(at(8000ms), State::Stalled);
}

TEST_F(StartProgressTest, AMessageRestartsTheStallClockAndTheWorkCount)
{
    sample.cpu += 9ms;
    now = StartProgress::Clock::time_point{} + 4000ms;
    progress.markMoved();
    // 11 ms since the start, but only 2 ms since the message.
    sample.cpu += 2ms;
    EXPECT_EQ(at(6000ms), State::Waiting);
    EXPECT_EQ(at(8999ms), State::Waiting);
    EXPECT_EQ(at(9000ms), State::Stalled);
}

TEST_F(StartProgressTest, AStartThatKeepsMovingEndsAtThirtySeconds)
{
    for (auto when = 250ms; when < 30000ms; when += 250ms) {
        sample.cpu += StartProgress::WorkThreshold;
        ASSERT_EQ(at(when), State::Waiting) << when.count() << " ms";
    }
    sample.cpu += StartProgress::WorkThreshold;
    EXPECT_EQ(at(30000ms), State::TooLong);
}

TEST_F(StartProgressTest, AStallIsToldBeforeTheOverallLimit)
{
    for (auto when = 1000ms; when <= 25000ms; when += 1000ms) {
        sample.cpu += StartProgress::WorkThreshold;
        ASSERT_EQ(at(when), State::Waiting) << when.count() << " ms";
    }
    EXPECT_EQ(at(30000ms), State::Stalled);
}

TEST(StartProgressProcess, SeesThisProcessWorking)
{
    const StartProgress::Sample before = StartProgress::processSample();
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    volatile unsigned long long spin = 0;
    while (StartProgress::processSample().cpu - before.cpu < 2 * StartProgress::WorkThreshold &&
           std::chrono::steady_clock::now() < giveUp)
        spin = spin + 1;
    EXPECT_GE(StartProgress::processSample().cpu - before.cpu, 2 * StartProgress::WorkThreshold);
}

} // namespace
