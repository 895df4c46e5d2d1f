// The GStreamer media player on inputs it cannot play and sinks that stall, are
// slow or fail while playing.

#include "media_player_gst_fixture.h"

#include <QDir>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace GstPlayerTest;

TEST_F(MediaPlayerGstTest, UnplayableInputsFailWhenOpenedWithAReason)
{
    const QDir dir(scratch.path());
    QByteArray noise(32 * 1024, '\0');
    QRandomGenerator(20240613).fillRange(reinterpret_cast<quint32 *>(noise.data()),
                                         noise.size() / 4);
    ASSERT_TRUE(TestMedia::writeFile(dir.filePath(QStringLiteral("empty.mp3")), {}));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.mp3")));
    ASSERT_TRUE(TestMedia::writeFile(dir.filePath(QStringLiteral("noise.mp3")), noise));
    ASSERT_TRUE(TestMedia::writeFile(dir.filePath(QStringLiteral("cut.wav")),
                                     TestMedia::wavTone(1).left(30)));
    ASSERT_TRUE(TestMedia::writeFile(dir.filePath(QStringLiteral("notes.txt")),
                                     "Side A\nTrack one\nTrack two\n"));

    for (const char *name :
         {"missing.mp3", "empty.mp3", "folder.mp3", "noise.mp3", "cut.wav", "notes.txt"}) {
        SCOPED_TRACE(name);
        QString error;
        EXPECT_FALSE(player.SetFileName(dir.filePath(QLatin1String(name)), &error));
        EXPECT_FALSE(error.trimmed().isEmpty());
        // Nothing is left open to play.
        QString playError;
        EXPECT_FALSE(player.Play(&playError));
        EXPECT_FALSE(playError.isEmpty());
    }
    settle();
    EXPECT_FALSE(recorder.heard());
}

TEST_F(MediaPlayerGstTest, AFileThatNeverGetsReadyFailsAtTheWatchdogAndTheNextOnePlays)
{
    MEDIA_OR_SKIP(wav, "wav");
    {
        // Swallows every buffer and event, so the preroll never completes.
        ScopedEnv stuck("CANTORIX_AUDIO_SINK", QStringLiteral("valve drop=true ! fakesink"));
        QString error;
        EXPECT_FALSE(player.SetFileName(wav.path, &error));
        EXPECT_TRUE(error.contains(QLatin1String("5 seconds"))) << error.toStdString();
    }
    ASSERT_TRUE(open(wav.path));
    ASSERT_TRUE(play());
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_EQ(recorder.changes, OneEnd);
}

TEST_F(MediaPlayerGstTest, AStartThatStallsOnceIsTriedAgainWithAFreshPipeline)
{
    MEDIA_OR_SKIP(wav, "wav");
    // The first pipeline gets a sink that never lets the preroll finish;
    // by the time it is given up, a new pipeline gets a working one.
    ScopedEnv stuck("CANTORIX_AUDIO_SINK", QStringLiteral("valve drop=true ! fakesink"));
    std::thread mend([] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        qputenv("CANTORIX_AUDIO_SINK", "fakesink sync=true");
    });
    QString error;
    const bool ok = player.SetFileName(wav.path, &error);
    mend.join();
    EXPECT_TRUE(ok) << error.toStdString();
    ASSERT_TRUE(play());
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_EQ(recorder.changes, OneEnd);
}

TEST_F(MediaPlayerGstTest, AStartThatIsSlowButMovingIsNotAFailure)
{
    MEDIA_OR_SKIP(wav, "wav");
    // The first buffer takes 6.5 s to reach the sink, longer than a stuck
    // start is given, while the process keeps working as a soundfont load or
    // a starved decoder would.
    ScopedEnv slow("CANTORIX_AUDIO_SINK",
                   QStringLiteral("identity sleep-time=6500000 ! fakesink sync=true"));
    std::atomic<bool> opened{false};
    std::thread busy([&] {
        volatile unsigned long long spin = 0;
        while (!opened.load())
            spin = spin + 1;
    });
    QString error;
    const bool ok = player.SetFileName(wav.path, &error);
    opened = true;
    busy.join();
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(error, QString());
}

TEST_F(MediaPlayerGstTest, AnErrorWhilePlayingReachesPlaybackFailed)
{
    MEDIA_OR_SKIP(wav, "wav");
    // The preroll writes nothing; the first buffer rendered while playing
    // fails on the full device.
    ScopedEnv full("CANTORIX_AUDIO_SINK",
                   QStringLiteral("filesink location=/dev/full buffer-mode=unbuffered"));
    ASSERT_TRUE(open(wav.path));
    ASSERT_TRUE(play());
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_TRUE(recorder.changes.empty());
    ASSERT_EQ(recorder.failures.size(), 1);
    EXPECT_FALSE(recorder.failures.first().trimmed().isEmpty());
}

} // namespace
