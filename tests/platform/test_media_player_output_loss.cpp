// The GStreamer media player when its sound output goes away and comes back:
// a real PulseAudio server of the test's own killed, asked to quit or left
// without its sink (the sink's module unloaded), then brought back, while a
// file plays and while nothing plays. The player uses the server through
// autoaudiosink, as the program does by default, and where pulsesink's own
// refusal to open takes another path, through pulsesink.

#include "audio_output_probe.h"
#include "media_player_gst.h"
#include "player_recorder.h"
#include "pulse_server.h"
#include "qt_printers.h"
#include "scoped_env.h"
#include "test_media.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Long enough to be caught playing; short enough to end soon after.
constexpr double LongSeconds = 1.5;
// For files that need not be caught playing.
constexpr double ShortSeconds = 0.5;
// Safety limits only: every wait ends after a few seconds of audio, or a
// probe or two once the server is back.
constexpr int WaitLimitMs = 30000;
// A limit for the output that a test waits out.
constexpr auto ShortLimit = 2500ms;

const QString Sink = QStringLiteral("cantorix_null");

// How the output goes away and comes back.
struct Outage
{
    const char *name;
    bool (*end)(PulseServer &);
    bool (*restore)(PulseServer &);
};

const Outage Outages[] = {
    {"server killed", [](PulseServer &s) { return s.stop(), true; },
     [](PulseServer &s) { return s.start({Sink}); }},
    {"server asked to quit", [](PulseServer &s) { return s.exit(); },
     [](PulseServer &s) { return s.start({Sink}); }},
    {"sink unloaded", [](PulseServer &s) { return s.unloadSink(Sink); },
     [](PulseServer &s) { return s.loadSink(Sink); }},
};

class OutputLossTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(setUp("autoaudiosink")); }

    // sink: the CANTORIX_AUDIO_SINK to use; autoaudiosink stands for the
    // program's default.
    void setUp(const std::string &sinkName)
    {
        if (!PulseInstalled())
            GTEST_SKIP() << "pulseaudio and pactl are not installed";
        ASSERT_TRUE(folder.isValid());
        for (const auto &[made, seconds] :
             {std::pair{&longTone, LongSeconds}, std::pair{&shortTone, ShortSeconds}}) {
            const QString sub = folder.filePath(QString::number(seconds));
            ASSERT_TRUE(QDir().mkpath(sub));
            *made = TestMedia::makeTone(sub, QStringLiteral("wav"), seconds);
            ASSERT_TRUE(made->error.isEmpty()) << made->error.toStdString();
        }
        client.emplace(server);
        if (sinkName == "autoaudiosink") {
            sink.emplace("CANTORIX_AUDIO_SINK", std::nullopt);
            // With no server, autoaudiosink may find a sound card of its own.
            if (AudioOutputProbe::Run().available)
                GTEST_SKIP() << "a sound device answers without the server";
        } else {
            sink.emplace("CANTORIX_AUDIO_SINK", sinkName.c_str());
        }
        ASSERT_TRUE(server.start({Sink}));
    }

    void makePlayer(std::chrono::milliseconds limit = AudioOutputWatch::DefaultLimit)
    {
        recorder = Recorder();
        player.emplace(limit);
        player->SetListener(&recorder);
    }

    ::testing::AssertionResult openAndPlay(const TestMedia::Made &tone)
    {
        QString error;
        if (!player->SetFileName(tone.path, &error))
            return ::testing::AssertionFailure() << "SetFileName failed: " << error.toStdString();
        if (!player->Play(&error))
            return ::testing::AssertionFailure() << "Play failed: " << error.toStdString();
        return ::testing::AssertionSuccess();
    }

    // One stream of ours plays to the server (not corked).
    bool waitForPlaying()
    {
        return QTest::qWaitFor([&] { return server.streamsCorked() == std::vector<bool>{false}; },
                               WaitLimitMs);
    }
    // The player has let its pipeline go, as it does when the output went.
    bool waitForPipelineGone()
    {
        return QTest::qWaitFor([&] { return player->Position() < 0; }, WaitLimitMs);
    }
    bool waitForReport()
    {
        return QTest::qWaitFor([&] { return recorder.heard(); }, WaitLimitMs);
    }
    // Gives a second, wrong report the chance to arrive.
    void settle() { QTest::qWait(300); }

    QTemporaryDir folder;
    TestMedia::Made longTone;
    TestMedia::Made shortTone;
    PulseServer server;
    std::optional<PulseClient> client;
    std::optional<ScopedEnv> sink;
    Recorder recorder;
    std::optional<MediaPlayerGst> player;
};

TEST_F(OutputLossTest, TheFilePlayingWhenTheOutputWentPlaysAgainOnceItIsBackAndEndsOnce)
{
    for (const Outage &outage : Outages) {
        SCOPED_TRACE(outage.name);
        makePlayer();
        ASSERT_TRUE(openAndPlay(longTone));
        ASSERT_TRUE(waitForPlaying());

        ASSERT_TRUE(outage.end(server));
        ASSERT_TRUE(waitForPipelineGone());
        // Nothing is said while the output is away, across a probe.
        QTest::qWait(int(AudioOutputWatch::ProbeEvery.count()) + 300);
        EXPECT_FALSE(recorder.heard());

        ASSERT_TRUE(outage.restore(server));
        EXPECT_TRUE(waitForPlaying());
        ASSERT_TRUE(waitForReport());
        settle();
        EXPECT_EQ(recorder.changes, OneEnd);
        EXPECT_EQ(recorder.failures, QStringList());
    }
}

// The sink the player is given: the program's default, or pulsesink itself,
// which refuses to open while the server is away.
class OutputLossBySinkTest : public OutputLossTest,
                             public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(setUp(GetParam())); }
};

TEST_P(OutputLossBySinkTest, AStartWhileTheOutputIsAwayWaitsForItAndAStartAfterItsReturnPlays)
{
    for (const Outage &outage : Outages) {
        for (const bool startWhileAway : {true, false}) {
            SCOPED_TRACE(std::string(outage.name) +
                         (startWhileAway ? ", started while away" : ", started after"));
            makePlayer();
            if (!startWhileAway) {
                // A player that has played before, idle when the output goes.
                ASSERT_TRUE(openAndPlay(shortTone));
                ASSERT_TRUE(waitForReport());
                recorder = Recorder();
            }

            ASSERT_TRUE(outage.end(server));
            if (startWhileAway) {
                ASSERT_TRUE(openAndPlay(shortTone));
                settle();
                EXPECT_FALSE(recorder.heard());
            }
            ASSERT_TRUE(outage.restore(server));
            if (!startWhileAway) {
                ASSERT_TRUE(openAndPlay(shortTone));
            }
            EXPECT_TRUE(waitForPlaying());
            ASSERT_TRUE(waitForReport());
            settle();
            EXPECT_EQ(recorder.changes, OneEnd);
            EXPECT_EQ(recorder.failures, QStringList());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sinks, OutputLossBySinkTest,
                         ::testing::Values("autoaudiosink", "pulsesink"),
                         [](const ::testing::TestParamInfo<const char *> &sink) {
                             return std::string(sink.param);
                         });

TEST_F(OutputLossTest, AnOutputThatStaysAwayFailsOnceUnlessStoppedOrPausedMeanwhile)
{
    const struct
    {
        const char *meanwhile;
        void (*act)(MediaPlayerGst &);
        int failures;
    } cases[] = {
        {"nothing", [](MediaPlayerGst &) {}, 1},
        {"Pause", [](MediaPlayerGst &p) { p.Pause(); }, 1},
        {"Stop", [](MediaPlayerGst &p) { p.Stop(); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.meanwhile);
        makePlayer(ShortLimit);
        ASSERT_TRUE(openAndPlay(longTone));
        ASSERT_TRUE(waitForPlaying());
        server.stop();
        ASSERT_TRUE(waitForPipelineGone());
        c.act(*player);

        // Past the limit and a few probes more.
        const bool reported =
            QTest::qWaitFor([&] { return recorder.heard(); },
                            int((ShortLimit + 2 * AudioOutputWatch::ProbeEvery).count()));
        EXPECT_EQ(reported, c.failures > 0);
        settle();
        EXPECT_TRUE(recorder.changes.empty());
        ASSERT_EQ(recorder.failures.size(), c.failures)
            << recorder.failures.join(u'|').toStdString();
        if (c.failures > 0) {
            EXPECT_TRUE(recorder.failures.first().startsWith(QLatin1String("No sound output")))
                << recorder.failures.first().toStdString();
        }

        // Once back, the same player plays the next file as ever.
        ASSERT_TRUE(server.start({Sink}));
        recorder = Recorder();
        ASSERT_TRUE(openAndPlay(shortTone));
        ASSERT_TRUE(waitForReport());
        settle();
        EXPECT_EQ(recorder.changes, OneEnd);
        EXPECT_EQ(recorder.failures, QStringList());
    }
}

TEST_F(OutputLossTest, PausedWhileTheOutputIsAwayTheFileWaitsForPlayWhenItIsBack)
{
    makePlayer();
    ASSERT_TRUE(openAndPlay(longTone));
    ASSERT_TRUE(waitForPlaying());
    server.stop();
    ASSERT_TRUE(waitForPipelineGone());
    player->Pause();
    ASSERT_TRUE(server.start({Sink}));
    // Opened again (its length known once more) and held, not playing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->Duration() > 0; }, WaitLimitMs));
    settle();
    EXPECT_EQ(server.streamsCorked(), std::vector<bool>{true});
    EXPECT_FALSE(recorder.heard());

    QString error;
    ASSERT_TRUE(player->Play(&error)) << error.toStdString();
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_EQ(recorder.changes, OneEnd);
    EXPECT_EQ(recorder.failures, QStringList());
}

TEST_F(OutputLossTest, AFileThatCannotPlayStillFailsWithItsOwnReason)
{
    const QString noise = folder.filePath(QStringLiteral("noise.mp3"));
    QByteArray bytes(20000, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919 + 13) % 251);
    ASSERT_TRUE(TestMedia::writeFile(noise, bytes));

    // With the output there, at once.
    makePlayer();
    QString error;
    EXPECT_FALSE(player->SetFileName(noise, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.startsWith(QLatin1String("No sound output"))) << error.toStdString();

    // With the output away, once it is back and the file is tried.
    server.stop();
    ASSERT_TRUE(player->SetFileName(noise, &error)) << "the file cannot be judged yet";
    ASSERT_TRUE(player->Play(&error));
    ASSERT_TRUE(server.start({Sink}));
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_TRUE(recorder.changes.empty());
    ASSERT_EQ(recorder.failures.size(), 1);
    EXPECT_FALSE(recorder.failures.first().startsWith(QLatin1String("No sound output")))
        << recorder.failures.first().toStdString();
}

} // namespace
