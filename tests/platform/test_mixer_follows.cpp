// The master volume followed as other programs change it: MixerThread over a
// real PulseAudio of the test's own, through libpulse and through the ALSA
// element the server's ALSA control plugin offers, telling the main thread.

#include "mixer_alsa.h"
#include "mixer_on_demand.h"
#include "mixer_pulse.h"
#include "mixer_thread.h"
#include "pulse_server.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Safety limits only: a change arrives in milliseconds, a server restart is
// found within a second or two.
constexpr int SafetyMs = 20000;

const QString NullSink = QStringLiteral("cantorix_null");
const QString OtherSink = QStringLiteral("cantorix_other");

struct Recorder : Mixer::Listener
{
    void VolumeChanged(unsigned value) override
    {
        told.push_back(value);
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    }
    std::vector<unsigned> told;
    bool onMainThread = true;
};

struct Kind
{
    const char *name;
    std::function<std::unique_ptr<WatchedMixer>()> make;
};

const Kind Kinds[] = {
    {"sound server", [] { return std::make_unique<MixerPulse>(nullptr); }},
    // As the program makes it: the same mixer from its on-demand module.
    {"sound server, from its module", [] { return MixerOnDemand::SystemVolume(); }},
    // The server's ALSA control plugin is a card whose "Master" is the
    // default sink: the element's events, as a sound card's.
    {"ALSA element", [] { return std::make_unique<MixerAlsa>(QByteArrayLiteral("pulse")); }},
};

class MixerFollowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PulseInstalled())
            GTEST_SKIP() << "pulseaudio and pactl are not installed";
        ASSERT_TRUE(server.start({NullSink, OtherSink}));
        client = std::make_unique<PulseClient>(server);
    }

    bool setVolume(const QString &sink, unsigned value)
    {
        return server.pactl({QStringLiteral("set-sink-volume"), sink, QString::number(value)});
    }
    // Waits until the last value told is `value`.
    static bool told(const Recorder &recorder, unsigned value)
    {
        return QTest::qWaitFor(
            [&] { return !recorder.told.empty() && recorder.told.back() == value; }, SafetyMs);
    }

    PulseServer server;
    std::unique_ptr<PulseClient> client;
};

TEST_F(MixerFollowsTest, AVolumeSetElsewhereIsToldOnTheMainThread)
{
    for (const Kind &kind : Kinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(setVolume(NullSink, 40000));
        MixerThread mixer(kind.make);
        ASSERT_TRUE(mixer.Open());
        unsigned maximum = 0;
        ASSERT_TRUE(mixer.FindMasterVolume(&maximum));
        ASSERT_EQ(maximum, 65536u) << "both see the server's 0 to 100 %";
        ASSERT_EQ(mixer.Read(), 40000u);
        Recorder recorder;
        mixer.SetListener(&recorder);
        for (const unsigned value : {13107u, 45875u, 0u, 30000u}) {
            ASSERT_TRUE(setVolume(NullSink, value));
            EXPECT_TRUE(told(recorder, value))
                << value
                << "; last told: " << (recorder.told.empty() ? -1 : int(recorder.told.back()));
        }
        EXPECT_TRUE(recorder.onMainThread);
        mixer.SetListener(nullptr);
    }
}

TEST_F(MixerFollowsTest, ANewDefaultSinkIsToldWithItsVolume)
{
    ASSERT_TRUE(setVolume(NullSink, 20000));
    ASSERT_TRUE(setVolume(OtherSink, 50000));
    MixerThread mixer(Kinds[0].make);
    ASSERT_TRUE(mixer.Open());
    ASSERT_EQ(mixer.Read(), 20000u);
    Recorder recorder;
    mixer.SetListener(&recorder);
    ASSERT_TRUE(server.pactl({QStringLiteral("set-default-sink"), OtherSink}));
    EXPECT_TRUE(told(recorder, 50000u));
    // And the writes go to the new default.
    mixer.Write(10000);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return server.sinkVolumes(OtherSink).front() == 10000; }, SafetyMs));
    EXPECT_EQ(server.sinkVolumes(NullSink), std::vector<unsigned>(2, 20000));
    mixer.SetListener(nullptr);
}

TEST_F(MixerFollowsTest, OwnWritesNeverComeBackAsAnEarlierValue)
{
    // A slider dragged quickly: the echo of an earlier step must not pull it
    // back once a later step has been handed over.
    ASSERT_TRUE(setVolume(NullSink, 1000));
    MixerThread mixer(Kinds[0].make);
    ASSERT_TRUE(mixer.Open());
    Recorder recorder;
    mixer.SetListener(&recorder);
    // Each step long enough for the thread to write it and read its echo
    // before the next is handed over; the echoes wait in the main thread's
    // queue meanwhile.
    for (unsigned step = 1; step <= 10; ++step) {
        mixer.Write(step * 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Settled: the server holds the last step, and a read after it too.
    ASSERT_EQ(mixer.Read(), 10000u);
    QTest::qWait(300);
    for (const unsigned value : recorder.told)
        EXPECT_EQ(value, 10000u) << "an earlier step was told after later ones were handed over";
    mixer.SetListener(nullptr);
}

TEST_F(MixerFollowsTest, AServerThatCameBackIsFollowedAgainWithItsOwnVolume)
{
    MixerThread mixer(Kinds[0].make);
    ASSERT_TRUE(mixer.Open());
    Recorder recorder;
    mixer.SetListener(&recorder);
    server.stop();
    ASSERT_TRUE(server.start({NullSink}));
    ASSERT_TRUE(setVolume(NullSink, 23456));
    EXPECT_TRUE(told(recorder, 23456u));
    // Still followed on the new connection.
    ASSERT_TRUE(setVolume(NullSink, 34567));
    EXPECT_TRUE(told(recorder, 34567u));
    mixer.SetListener(nullptr);
}

TEST(MixerOnDemandTest, AMixerWhoseModuleIsMissingCannotOpenAndWaitsForItsWakeUpAlone)
{
    int made = 0;
    MixerOnDemand mixer("cantorix-no-such-module", "cantorix_make_nothing",
                        [&made](QFunctionPointer) -> WatchedMixer * {
                            ++made;
                            return nullptr;
                        });
    EXPECT_FALSE(mixer.Open());
    EXPECT_FALSE(mixer.Open()) << "a second open fails as well";
    unsigned maximum = 0;
    EXPECT_FALSE(mixer.FindMasterVolume(&maximum));
    EXPECT_EQ(mixer.Read(), std::nullopt);
    EXPECT_FALSE(mixer.Write(100));
    EXPECT_EQ(made, 0);

    const int wake = eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(wake, 0);
    std::thread waker([wake] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const uint64_t one = 1;
        EXPECT_EQ(write(wake, &one, sizeof one), ssize_t(sizeof one));
    });
    EXPECT_FALSE(mixer.WaitForChange(wake)) << "woken, no change seen";
    waker.join();
    close(wake);
}

} // namespace
