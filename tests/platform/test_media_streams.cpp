// The GStreamer media player on streams from a station on loopback
// (LoopbackRadio): an endless stream plays on, the station's title arrives
// and changes, a server that goes away and comes back is survived, and every
// way a station can be wrong is one failure with a reason, never a hang.

#include "loopback_radio.h"
#include "media_player_gst.h"
#include "player_recorder.h"
#include "qt_printers.h"
#include "scoped_env.h"
#include "test_media.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Safety limits only, far above what each step takes.
constexpr int ReportLimitMs = 20000;
// The stream limit given to the players here, instead of 30 s.
constexpr auto ShortStreamLimit = 4000ms;

struct TitleRecorder : Recorder
{
    int titles = 0;
    void TagsChanged() override { ++titles; }
};

QByteArray mp3Tone()
{
    static QTemporaryDir folder;
    static const TestMedia::Made made =
        TestMedia::makeTone(folder.path(), QStringLiteral("mp3"), 2);
    QFile file(made.path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MediaStreams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (mp3Tone().isEmpty())
            GTEST_SKIP() << "lame is not installed";
        ASSERT_TRUE(radio.Start());
        player.SetListener(&recorder);
    }

    // The player keeps playing for ms: no end, no failure, position moving.
    ::testing::AssertionResult playsOnFor(int ms)
    {
        const qint64 before = player.Position();
        QTest::qWait(ms);
        if (recorder.heard())
            return ::testing::AssertionFailure()
                   << "the stream reported " << recorder.changes.size() << " ends and "
                   << recorder.failures.size() << " failures";
        const qint64 after = player.Position();
        if (after <= before)
            return ::testing::AssertionFailure()
                   << "the position did not move: " << before << " -> " << after;
        return ::testing::AssertionSuccess();
    }

    ScopedEnv sink{"CANTORIX_AUDIO_SINK", QStringLiteral("fakesink sync=true")};
    // 128 kbit/s, lame's default.
    LoopbackRadio radio{mp3Tone(), 16000};
    TitleRecorder recorder;
    MediaPlayerGst player{AudioOutputWatch::DefaultLimit, ShortStreamLimit};
};

TEST_F(MediaStreams, AnEndlessStreamPlaysOnAndItsTitleArrivesAndChanges)
{
    radio.SetTitle(QStringLiteral("Ana P\u00e9rez - Canci\u00f3n\u0007 <b>del</b> Mar"));
    QString error;
    ASSERT_TRUE(player.SetFileName(radio.Url("/live.mp3"), &error)) << error.toStdString();
    ASSERT_TRUE(player.Play(&error)) << error.toStdString();
    // Longer than the tone the station repeats: no false end.
    EXPECT_TRUE(playsOnFor(3000));
    // Plain text: the bell is gone, the markup is left for the views.
    EXPECT_EQ(player.Tags().NowPlaying,
              QStringLiteral("Ana P\u00e9rez - Canci\u00f3n <b>del</b> Mar"));
    EXPECT_FALSE(player.CanSeek());

    const int titlesBefore = recorder.titles;
    radio.SetTitle(QStringLiteral("Next Song"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.titles > titlesBefore; }, ReportLimitMs));
    EXPECT_EQ(player.Tags().NowPlaying, QStringLiteral("Next Song"));
    EXPECT_EQ(radio.LiveConnections(), 1);

    player.Stop();
    EXPECT_EQ(player.Tags(), MediaTags{});
    EXPECT_EQ(player.Position(), -1);
}

TEST_F(MediaStreams, AServerThatGoesAwayAndComesBackIsSurvivedWithoutAReport)
{
    QString error;
    ASSERT_TRUE(player.SetFileName(radio.Url("/live.mp3"), &error)) << error.toStdString();
    ASSERT_TRUE(player.Play(&error)) << error.toStdString();
    ASSERT_TRUE(playsOnFor(1000));

    radio.Stop();
    QTest::qWait(1500);
    ASSERT_TRUE(radio.Start());
    EXPECT_TRUE(QTest::qWaitFor([&] { return radio.LiveConnections() >= 2; }, ReportLimitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.Position() > 0; }, ReportLimitMs));
    EXPECT_TRUE(playsOnFor(1500));
}

TEST_F(MediaStreams, AServerThatStaysAwayIsOneFailureAfterTheLimit)
{
    QString error;
    ASSERT_TRUE(player.SetFileName(radio.Url("/live.mp3"), &error)) << error.toStdString();
    ASSERT_TRUE(player.Play(&error)) << error.toStdString();
    ASSERT_TRUE(playsOnFor(1000));

    QElapsedTimer clock;
    clock.start();
    radio.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.heard(); }, ReportLimitMs));
    EXPECT_GE(clock.elapsed(), std::chrono::milliseconds(ShortStreamLimit).count() - 500);
    QTest::qWait(1500);
    EXPECT_TRUE(recorder.changes.empty());
    ASSERT_EQ(recorder.failures.size(), 1);
    EXPECT_TRUE(recorder.failures.first().startsWith(
        QStringLiteral("The stream broke off and did not come back within 4 seconds")))
        << recorder.failures.first().toStdString();
}

TEST_F(MediaStreams, EveryWrongAnswerFailsTheOpenWithAReason)
{
    // A port where nothing listens: the radio's own, once stopped.
    LoopbackRadio closed(mp3Tone(), 16000);
    ASSERT_TRUE(closed.Start());
    const QString refused = closed.Url("/live.mp3");
    closed.Stop();

    const QString cases[] = {refused,
                             radio.Url("/404"),
                             radio.Url("/500"),
                             radio.Url("/page.html"),
                             radio.Url("/loop"),
                             QStringLiteral("http://exa mple/%%%")};
    for (const QString &url : cases) {
        QString error;
        QElapsedTimer clock;
        clock.start();
        const bool opened = player.SetFileName(url, &error) && player.Play(&error);
        EXPECT_FALSE(opened) << url.toStdString();
        EXPECT_FALSE(error.isEmpty()) << url.toStdString();
        EXPECT_FALSE(error.startsWith(QStringLiteral("Internal data stream error")))
            << url.toStdString() << ": " << error.toStdString();
        // Far from the 5 s a stalled start is given.
        EXPECT_LT(clock.elapsed(), 4000) << url.toStdString() << ": " << error.toStdString();
        player.Stop();
    }
    QTest::qWait(500);
    EXPECT_FALSE(recorder.heard());
}

TEST_F(MediaStreams, AnOpenWaitingOnAServerThatNeverAnswersGivesUpWhenInterrupted)
{
    std::thread interrupter([this] {
        std::this_thread::sleep_for(300ms);
        player.Interrupt();
    });
    QElapsedTimer clock;
    clock.start();
    QString error;
    EXPECT_FALSE(player.SetFileName(radio.Url("/hang"), &error));
    interrupter.join();
    EXPECT_LT(clock.elapsed(), 2000);
    // The interruption is the caller's; the next open is not affected.
    ASSERT_TRUE(player.SetFileName(radio.Url("/live.mp3"), &error)) << error.toStdString();
    ASSERT_TRUE(player.Play(&error)) << error.toStdString();
    EXPECT_TRUE(playsOnFor(1000));
}

TEST_F(MediaStreams, AnHttpsServerWithAnUntrustedCertificateIsRefused)
{
    QTemporaryDir folder;
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    QProcess make;
    make.setWorkingDirectory(folder.path());
    make.start(openssl,
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                QStringLiteral("cert.pem")});
    ASSERT_TRUE(make.waitForFinished(30000) && make.exitCode() == 0)
        << make.readAllStandardError().toStdString();
    ASSERT_TRUE(TestMedia::writeFile(folder.path() + QStringLiteral("/radio.mp3"), mp3Tone()));

    // openssl's own web server hands out the folder's files over TLS.
    LoopbackRadio portSource(mp3Tone(), 16000);
    ASSERT_TRUE(portSource.Start());
    const quint16 port = portSource.Port();
    portSource.Stop();
    QProcess server;
    server.setWorkingDirectory(folder.path());
    server.start(openssl,
                 {QStringLiteral("s_server"), QStringLiteral("-quiet"), QStringLiteral("-accept"),
                  QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-cert"),
                  QStringLiteral("cert.pem"), QStringLiteral("-key"), QStringLiteral("key.pem"),
                  QStringLiteral("-WWW")});
    ASSERT_TRUE(server.waitForStarted());
    QTest::qWait(500);

    QString error;
    EXPECT_FALSE(
        player.SetFileName(QStringLiteral("https://127.0.0.1:%1/radio.mp3").arg(port), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("certificate"), Qt::CaseInsensitive))
        << error.toStdString();
    EXPECT_EQ(player.Position(), -1) << "nothing of the stream may play";
    server.kill();
    server.waitForFinished();
}

} // namespace
