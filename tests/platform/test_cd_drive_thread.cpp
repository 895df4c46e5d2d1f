// The CD drive on a thread of its own: commands run there in order while the
// main thread's event loop goes on, a call made inside a wait is answered
// after the one it waits behind, and a drive that stops answering costs one
// limit, not a hang.

#include "cd_drive_thread.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the drive was sent and how it behaves; shared with the test, since the
// drive itself lives on the drive's thread.
struct Script
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint32_t> commands;
    std::vector<std::thread::id> threads;
    std::chrono::milliseconds delay{0};
    bool hold = false; // commands wait until it is cleared
    std::atomic<int> finished{0};

    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        hold = false;
        changed.notify_all();
    }
};

// Answers every command with its own number plus one in ReturnValue, and
// STATUS with ERR_OUTOFRANGE; ErrorText is the number in words.
class ScriptedDrive : public MciDevice
{
public:
    explicit ScriptedDrive(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    uint32_t SendCommand(uint32_t, uint32_t command, uint32_t, MciParams &params) override
    {
        {
            std::unique_lock<std::mutex> lock(m_script->mutex);
            m_script->commands.push_back(command);
            m_script->threads.push_back(std::this_thread::get_id());
            m_script->changed.wait(lock, [this] { return !m_script->hold; });
        }
        std::this_thread::sleep_for(m_script->delay);
        params.ReturnValue = command + 1;
        ++m_script->finished;
        return command == Mci::STATUS ? Mci::ERR_OUTOFRANGE : 0;
    }
    QString ErrorText(uint32_t error) const override
    {
        return QStringLiteral("error %1").arg(error);
    }

private:
    std::shared_ptr<Script> m_script;
};

CdDriveThread::Factory DriveOf(const std::shared_ptr<Script> &script)
{
    return [script] { return std::make_unique<ScriptedDrive>(script); };
}

std::vector<uint32_t> Commands(Script &script)
{
    const std::lock_guard<std::mutex> lock(script.mutex);
    return script.commands;
}

TEST(CdDriveThread, CommandsRunOnTheDrivesThreadInOrderWhileTheEventLoopRuns)
{
    const auto script = std::make_shared<Script>();
    script->delay = 200ms;
    CdDriveThread drive(DriveOf(script));

    // A timer of the window ticks while the drive works, and a command sent
    // from inside that wait is answered after the one it waits behind.
    int ticks = 0;
    QTimer ticking;
    ticking.setInterval(10);
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start();
    uint32_t nestedResult = 99;
    MciParams nested;
    QTimer::singleShot(0,
                       [&] { nestedResult = drive.SendCommand(1, Mci::PLAY, Mci::FROM, nested); });
    MciParams outer;
    const uint32_t outerResult = drive.SendCommand(1, Mci::STATUS, Mci::STATUS_ITEM, outer);
    ticking.stop();

    EXPECT_GT(ticks, 10);
    EXPECT_EQ(outerResult, Mci::ERR_OUTOFRANGE);
    EXPECT_EQ(outer.ReturnValue, Mci::STATUS + 1);
    EXPECT_EQ(nestedResult, 0u);
    EXPECT_EQ(nested.ReturnValue, Mci::PLAY + 1);
    EXPECT_EQ(Commands(*script), (std::vector<uint32_t>{Mci::STATUS, Mci::PLAY}));
    for (const std::thread::id thread : script->threads)
        EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(drive.ErrorText(Mci::ERR_HARDWARE), QStringLiteral("error 262"));
}

TEST(CdDriveThread, AHungDriveFailsOnceAtTheLimitThenAtOnceUntilItAnswersAgain)
{
    const auto script = std::make_shared<Script>();
    script->hold = true;
    CdDriveThread drive(DriveOf(script), 300ms);

    MciParams abandoned;
    EXPECT_EQ(drive.SendCommand(1, Mci::PLAY, 0, abandoned), Mci::ERR_HARDWARE);
    // Later calls do not queue behind the stuck one.
    MciParams params;
    EXPECT_EQ(drive.SendCommand(1, Mci::STOP, Mci::WAIT, params), Mci::ERR_HARDWARE);
    EXPECT_EQ(drive.ErrorText(Mci::ERR_HARDWARE),
              QStringLiteral("The CD drive does not answer. Check the drive and the disc."));
    EXPECT_EQ(Commands(*script), std::vector<uint32_t>{Mci::PLAY});

    // Once the drive has answered, it is used again; the abandoned call's
    // record is never written.
    script->release();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return drive.SendCommand(1, Mci::STOP, Mci::WAIT, params) == 0; }, 5000));
    EXPECT_EQ(params.ReturnValue, Mci::STOP + 1);
    EXPECT_EQ(abandoned.ReturnValue, 0u);
    EXPECT_EQ(Commands(*script), (std::vector<uint32_t>{Mci::PLAY, Mci::STOP}));
}

TEST(CdDriveThread, ItsEndLeavesADriveThatIsStuck)
{
    const auto script = std::make_shared<Script>();
    script->hold = true;
    {
        CdDriveThread drive(DriveOf(script), 100ms);
        MciParams params;
        EXPECT_EQ(drive.SendCommand(1, Mci::PLAY, 0, params), Mci::ERR_HARDWARE);
    }
    // The destructor has returned with the drive still stuck; released, the
    // thread ends and is cleaned up.
    EXPECT_EQ(script->finished.load(), 0);
    script->release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return script->finished.load() == 1; }, 5000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
