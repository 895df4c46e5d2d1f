// The GStreamer media player on real files of every playable type: the whole
// sound to the end, pause and resume, stop, replacing a file, its length and
// place, seeking and tags. The sink is a fakesink or filesink that keeps real
// time (CANTORIX_AUDIO_SINK).

#include "media_player_gst_fixture.h"

#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <string>

namespace {

using namespace GstPlayerTest;

class PlayableType : public MediaPlayerGstTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(PlayableType, PlaysItsWholeSoundToTheEndAndReportsTheEndOnce)
{
    const TestMedia::Made file = media(QLatin1String(GetParam()));
    if (!file.missingTool.isEmpty())
        GTEST_SKIP() << file.missingTool.toStdString() << " is not installed";
    ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();

    const QString raw = scratch.filePath(QStringLiteral("out.raw"));
    ScopedEnv recording("CANTORIX_AUDIO_SINK", recordingSink(raw));
    ASSERT_TRUE(open(file.path));
    ASSERT_TRUE(play());
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_EQ(recorder.changes, OneEnd);
    EXPECT_EQ(recorder.failures, QStringList());

    // The whole tone (or tune) came out, not a fragment and not silence:
    // a MIDI file without a soundfont, for one, would be silent.
    const Recording heard = readRecording(raw);
    EXPECT_GT(heard.seconds, 0.8 * ToneSeconds);
    EXPECT_LT(heard.seconds, 1.3 * ToneSeconds);
    EXPECT_GT(heard.peak, 100);
}

INSTANTIATE_TEST_SUITE_P(EveryType, PlayableType,
                         ::testing::Values("mp3", "mp2", "wav", "aif", "aiff", "aifc", "au", "snd",
                                           "mid", "midi", "rmi", "wma", "flac", "ogg", "oga",
                                           "opus", "m4a", "aac", "wv"),
                         [](const ::testing::TestParamInfo<const char *> &type) {
                             return std::string(type.param);
                         });

TEST_F(MediaPlayerGstTest, PauseHoldsAndResumeGoesOnFromTheSamePlace)
{
    MEDIA_OR_SKIP(wav, "wav");
    const QString raw = scratch.filePath(QStringLiteral("out.raw"));
    ScopedEnv recording("CANTORIX_AUDIO_SINK", recordingSink(raw));
    ASSERT_TRUE(open(wav.path));
    ASSERT_TRUE(play());
    QTest::qWait(250);
    player.Pause();
    // Held for longer than the whole file: no end may come.
    QTest::qWait(int(ToneSeconds * 1000) + 500);
    EXPECT_FALSE(recorder.heard());

    ASSERT_TRUE(play());
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_EQ(recorder.changes, OneEnd);
    // Resumed where it stopped: neither restarted (about 0.75 s) nor skipped.
    const Recording heard = readRecording(raw);
    EXPECT_NEAR(heard.seconds, ToneSeconds, 0.1);
}

TEST_F(MediaPlayerGstTest, StopDropsAnEndAlreadyQueuedAndPlayStartsOver)
{
    MEDIA_OR_SKIP(wav, "wav");
    ASSERT_TRUE(open(wav.path));
    ASSERT_TRUE(play());
    // The event loop stays away until the file has ended, so its end is
    // waiting in the queue when Stop comes.
    QThread::msleep(PastTheEndMs);
    player.Stop();
    settle();
    EXPECT_FALSE(recorder.heard());

    ASSERT_TRUE(play());
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_EQ(recorder.changes, OneEnd);
}

TEST_F(MediaPlayerGstTest, ReplacingAFileDropsTheOldFilesEnd)
{
    MEDIA_OR_SKIP(wav, "wav");
    MEDIA_OR_SKIP(mid, "mid");
    ASSERT_TRUE(open(wav.path));
    ASSERT_TRUE(play());
    QThread::msleep(PastTheEndMs);
    ASSERT_TRUE(open(mid.path));
    settle();
    EXPECT_FALSE(recorder.heard());

    ASSERT_TRUE(play());
    ASSERT_TRUE(waitForReport());
    settle();
    EXPECT_EQ(recorder.changes, OneEnd);
}

TEST_F(MediaPlayerGstTest, ReportsTheLengthHowFarTheFileHasPlayedAndSeeksInIt)
{
    for (const char *type : {"wav", "mp3", "ogg", "flac"}) {
        SCOPED_TRACE(type);
        const TestMedia::Made file = media(QLatin1String(type));
        if (!file.missingTool.isEmpty())
            continue;
        ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
        EXPECT_EQ(player.Position(), -1) << "nothing is open";

        ASSERT_TRUE(open(file.path));
        const qint64 length = player.Duration();
        EXPECT_NEAR(double(length), ToneSeconds * 1e6, 0.05e6);
        EXPECT_EQ(player.Position(), 0);

        ASSERT_TRUE(play());
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.Position() > 0; }, EndLimitMs));
        player.Pause();
        QTest::qWait(100);
        const qint64 held = player.Position();
        EXPECT_GT(held, 0);
        EXPECT_LE(held, length);
        QTest::qWait(300);
        EXPECT_EQ(player.Position(), held) << "a paused file keeps its place";

        // A file can seek; paused, it moves and stays there.
        EXPECT_TRUE(player.CanSeek());
        ASSERT_TRUE(player.SeekTo(length / 2));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(player.Position() - length / 2) < 200'000; }, 2000))
            << player.Position();

        player.Stop();
        EXPECT_FALSE(player.CanSeek());
        EXPECT_EQ(player.Position(), -1);
        EXPECT_EQ(player.Duration(), -1);
    }
}

TEST_F(MediaPlayerGstTest, ReadsTheTitleArtistAndAlbumTagsWhenOpened)
{
    MEDIA_OR_SKIP(wav, "wav");
    const MediaTags tagged{QStringLiteral("Canción del Mar"), QStringLiteral("Ana Pérez"),
                           QStringLiteral("Demo Tapes"), QString()};
    struct TagCase
    {
        const char *extension;
        const char *encoder; // gst-launch elements after the tag injection
    };
    const TagCase cases[] = {
        {"ogg", "vorbisenc ! oggmux"},
        {"flac", "flacenc"},
        {"mp3", "lamemp3enc ! id3v2mux"},
    };
    for (const TagCase &c : cases) {
        SCOPED_TRACE(c.extension);
        const QString path =
            scratch.filePath(QStringLiteral("tagged.") + QLatin1String(c.extension));
        QProcess launch;
        QStringList arguments = {QStringLiteral("-q"),
                                 QStringLiteral("filesrc"),
                                 QStringLiteral("location=") + wav.path,
                                 QStringLiteral("!"),
                                 QStringLiteral("wavparse"),
                                 QStringLiteral("!"),
                                 QStringLiteral("audioconvert"),
                                 QStringLiteral("!"),
                                 QStringLiteral("taginject"),
                                 QStringLiteral("tags=\"title=\\\"%1\\\",artist=\\\"%2\\\","
                                                "album=\\\"%3\\\"\"")
                                     .arg(tagged.Title, tagged.Artist, tagged.Album),
                                 QStringLiteral("!")};
        arguments << QString::fromLatin1(c.encoder).split(QLatin1Char(' '));
        arguments << QStringLiteral("!") << QStringLiteral("filesink")
                  << QStringLiteral("location=") + path;
        launch.start(QStringLiteral("gst-launch-1.0"), arguments);
        if (!launch.waitForStarted(5000))
            GTEST_SKIP() << "gst-launch-1.0 is not installed";
        ASSERT_TRUE(launch.waitForFinished(30000));
        ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();

        ASSERT_TRUE(open(path));
        EXPECT_EQ(player.Tags(), tagged);
        ASSERT_TRUE(play());
        EXPECT_EQ(player.Tags(), tagged) << "playing keeps them";
        player.Stop();
        EXPECT_EQ(player.Tags(), MediaTags{}) << "a stopped file is no longer described";
    }

    // A file without tags has none, and nothing is left from the one before.
    ASSERT_TRUE(open(wav.path));
    EXPECT_EQ(player.Tags(), MediaTags{});
}

} // namespace
