// The sound engine on a thread of its own: the main thread keeps running
// while an item opens, Stop overtakes an open that waits on a server, and
// the engine's notices reach the listener after the call that waited, never
// for an open or file that was replaced.

#include "loopback_radio.h"
#include "media_player_gst.h"
#include "media_player_thread.h"
#include "player_recorder.h"
#include "qt_printers.h"
#include "scoped_env.h"
#include "test_media.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// An engine player whose open waits until it is interrupted or released,
// and tells its listener what the test asks while it waits.
class ScriptedEngine : public MediaPlayer
{
public:
    struct Script
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool release = false;
        std::atomic<bool> opening{false};
        // Told to the listener from inside the open, before it returns.
        bool failWhileOpening = false;
        // Told after an interrupted open gave up.
        bool endAfterInterrupt = false;
        std::atomic<std::thread::id> thread;
    };

    explicit ScriptedEngine(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
    void SetListener(Listener *listener) override { m_listener = listener; }
    bool SetFileName(const QString &, QString *error) override
    {
        m_script->thread = std::this_thread::get_id();
        m_script->opening = true;
        // Only an interruption after the call began counts.
        const int interruptsBefore = m_interrupts.load();
        if (m_script->failWhileOpening && m_listener)
            m_listener->PlaybackFailed(QStringLiteral("told while opening"));
        std::unique_lock<std::mutex> lock(m_script->mutex);
        const bool released = m_script->changed.wait_for(lock, 10s, [&] {
            return m_script->release || m_interrupts.load() != interruptsBefore;
        });
        m_script->opening = false;
        if (m_interrupts.load() != interruptsBefore || !released) {
            if (m_script->endAfterInterrupt && m_listener)
                m_listener->PlayStateChange(2, 0);
            *error = QStringLiteral("interrupted");
            return false;
        }
        return true;
    }
    bool Play(QString *) override { return true; }
    void Pause() override {}
    void Stop() override {}
    void Interrupt() override
    {
        const std::lock_guard<std::mutex> lock(m_script->mutex);
        ++m_interrupts;
        m_script->changed.notify_all();
    }

private:
    std::shared_ptr<Script> m_script;
    Listener *m_listener = nullptr;
    std::atomic<int> m_interrupts{0};
};

// Records the order of what the listener heard and when the call returned.
struct OrderRecorder : Recorder
{
    QStringList order;
    void PlayStateChange(int oldState, int newState) override
    {
        Recorder::PlayStateChange(oldState, newState);
        order << QStringLiteral("end");
    }
    void PlaybackFailed(const QString &reason) override
    {
        Recorder::PlaybackFailed(reason);
        order << QStringLiteral("failed");
    }
};

// The longest the main thread's event loop went without running a 10 ms
// timer while `during` ran.
template <typename During> qint64 LongestStall(During during)
{
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, since.restart()); });
    ticker.start(10);
    since.start();
    during();
    longest = std::max(longest, since.elapsed());
    return longest;
}

TEST(MediaPlayerThread, StopOvertakesAnOpenWaitingOnAServerThatNeverAnswers)
{
    QTemporaryDir folder;
    const TestMedia::Made tone = TestMedia::makeTone(folder.path(), QStringLiteral("mp3"), 1);
    if (!tone.missingTool.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    QFile file(tone.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    LoopbackRadio radio(file.readAll(), 16000);
    ASSERT_TRUE(radio.Start());
    ScopedEnv sink{"CANTORIX_AUDIO_SINK", QStringLiteral("fakesink sync=true")};

    MediaPlayerThread player([] { return std::make_unique<MediaPlayerGst>(); });
    Recorder recorder;
    player.SetListener(&recorder);
    QString error = QStringLiteral("untouched");
    bool opened = true;
    QElapsedTimer clock;
    const qint64 stall = LongestStall([&] {
        QTimer::singleShot(400, [&] { player.Stop(); });
        clock.start();
        opened = player.SetFileName(radio.Url("/hang"), &error);
    });
    EXPECT_FALSE(opened);
    EXPECT_TRUE(error.isEmpty()) << "an overtaken open has no reason: " << error.toStdString();
    EXPECT_LT(clock.elapsed(), 1500) << "the open ended at the Stop";
    EXPECT_LT(stall, 250) << "the window's thread waited with the open";

    // The engine gave the hung open up too: the next one plays at once.
    ASSERT_TRUE(player.SetFileName(radio.Url("/live.mp3"), &error)) << error.toStdString();
    ASSERT_TRUE(player.Play(&error)) << error.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.Position() > 0; }, 10000));
    player.Stop();
    QTest::qWait(300);
    EXPECT_FALSE(recorder.heard());
}

TEST(MediaPlayerThread, NoticesFollowTheCallThatWaitedAndThoseOfAReplacedOpenAreDropped)
{
    auto script = std::make_shared<ScriptedEngine::Script>();
    MediaPlayerThread player([script] { return std::make_unique<ScriptedEngine>(script); });
    OrderRecorder recorder;
    player.SetListener(&recorder);

    // Told while the open waits: heard only after SetFileName returned.
    script->failWhileOpening = true;
    QTimer::singleShot(200, [&] {
        const std::lock_guard<std::mutex> lock(script->mutex);
        script->release = true;
        script->changed.notify_all();
    });
    QString error;
    EXPECT_TRUE(player.SetFileName(QStringLiteral("/x.mp3"), &error)) << error.toStdString();
    EXPECT_NE(script->thread.load(), std::this_thread::get_id()) << "opened on the main thread";
    recorder.order << QStringLiteral("returned");
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.order.size() == 2; }, 5000));
    EXPECT_EQ(recorder.order, (QStringList{QStringLiteral("returned"), QStringLiteral("failed")}));

    // An open overtaken by Stop: what the engine tells of it afterwards is
    // dropped, and its wait ends without a reason.
    recorder.order.clear();
    script->release = false;
    script->failWhileOpening = false;
    script->endAfterInterrupt = true;
    QTimer::singleShot(200, [&] { player.Stop(); });
    EXPECT_FALSE(player.SetFileName(QStringLiteral("/y.mp3"), &error));
    EXPECT_TRUE(error.isEmpty());
    QTest::qWait(500);
    EXPECT_TRUE(recorder.order.isEmpty()) << recorder.order.join(u',').toStdString();
}

} // namespace
