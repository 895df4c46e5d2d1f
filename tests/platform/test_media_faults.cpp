// The GStreamer media player on files that are not what their names say:
// random bytes under every playable extension, tones cut at half, an empty
// MIDI file. Each one either fails to open or to start with a reason, or ends
// or fails on its own; none crashes or hangs, and the player plays the next
// good file as usual.

#include "media_player_gst.h"
#include "scoped_env.h"
#include "test_media.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Safety limit only: far above the player's own 5 s bound for getting ready
// and the second or so a cut file plays.
constexpr int ReportLimitMs = 15000;

struct Recorder : MediaPlayer::Listener
{
    std::vector<std::pair<int, int>> changes;
    QStringList failures;
    void PlayStateChange(int oldState, int newState) override
    {
        changes.emplace_back(oldState, newState);
    }
    void PlaybackFailed(const QString &reason) override { failures.append(reason); }
    bool heard() const { return !changes.empty() || !failures.isEmpty(); }
    void clear()
    {
        changes.clear();
        failures.clear();
    }
};

// Every extension the player takes: the old ones, then today's types.
const char *const PlayableExtensions[] = {"mp3", "mp2",  "wav",  "aif", "aiff", "aifc", "au",
                                          "snd", "mid",  "midi", "rmi", "wma",  "flac", "ogg",
                                          "oga", "opus", "m4a",  "aac", "wv"};

// The tones cut at half: WAV, MP3 and today's types. The cut lands inside
// real frames of each codec, and an M4A loses its index, which mp4mux
// writes at the end.
const char *const CutExtensions[] = {"wav",  "mp3", "flac", "ogg", "oga",
                                     "opus", "m4a", "aac",  "wv"};

QByteArray noise(quint32 seed, qsizetype size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

QByteArray firstHalf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return bytes.first(bytes.size() / 2);
}

class MediaFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        player.SetListener(&recorder);
    }

    // Opens and plays path. The outcomes that are allowed: opening or
    // starting fails with a reason, or the file reports its end (2 to 0) or a
    // failure before the limit. Anything else, a silent success that never
    // ends included, is a fault.
    void expectFailsOrEnds(const QString &path)
    {
        recorder.clear();
        QString error;
        if (!player.SetFileName(path, &error)) {
            EXPECT_FALSE(error.trimmed().isEmpty()) << "opening failed without a reason";
            return;
        }
        if (!player.Play(&error)) {
            EXPECT_FALSE(error.trimmed().isEmpty()) << "playing failed without a reason";
            return;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.heard(); }, ReportLimitMs))
            << "started, then neither ended nor failed";
        if (recorder.failures.isEmpty()) {
            EXPECT_EQ(recorder.changes, (std::vector<std::pair<int, int>>{{2, 0}}));
        } else {
            EXPECT_FALSE(recorder.failures.first().trimmed().isEmpty());
        }
        player.Stop();
    }

    ScopedEnv sink{"CANTORIX_AUDIO_SINK", QStringLiteral("fakesink sync=true")};
    QTemporaryDir scratch;
    Recorder recorder;
    MediaPlayerGst player;
};

TEST_F(MediaFaults, RandomBytesUnderEveryPlayableExtension)
{
    quint32 seed = 7;
    for (const char *extension : PlayableExtensions) {
        for (const qsizetype size : {qsizetype(64), qsizetype(48 * 1024)}) {
            const QString path =
                QDir(scratch.path())
                    .filePath(QStringLiteral("noise%1.%2").arg(size).arg(QLatin1String(extension)));
            SCOPED_TRACE(path.toStdString());
            ASSERT_TRUE(TestMedia::writeFile(path, noise(seed++, size)));
            expectFailsOrEnds(path);
        }
    }
}

TEST_F(MediaFaults, FilesCutAtHalfAndAnEmptyMidiFile)
{
    const QDir dir(scratch.path());
    QStringList paths;
    for (const char *extension : CutExtensions) {
        const QString folder = dir.filePath(QLatin1String(extension));
        ASSERT_TRUE(QDir().mkpath(folder));
        const TestMedia::Made tone = TestMedia::makeTone(folder, QLatin1String(extension), 1.0);
        if (!tone.missingTool.isEmpty()) {
            std::fprintf(stderr, "no cut %s: %s is not installed\n", extension,
                         qPrintable(tone.missingTool));
            continue;
        }
        ASSERT_TRUE(tone.error.isEmpty()) << tone.error.toStdString();
        const QString cut = dir.filePath(QStringLiteral("cut.") + QLatin1String(extension));
        ASSERT_TRUE(TestMedia::writeFile(cut, firstHalf(tone.path)));
        paths << cut;
    }
    const QString empty = dir.filePath(QStringLiteral("empty.mid"));
    ASSERT_TRUE(TestMedia::writeFile(empty, {}));
    paths << empty;

    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        expectFailsOrEnds(path);
    }
}

TEST_F(MediaFaults, AGoodFilePlaysToItsEndAfterTheBadOnes)
{
    const QDir dir(scratch.path());
    for (const char *name : {"a.mp3", "b.wav", "c.mid", "d.wma", "e.flac", "f.opus", "g.m4a"}) {
        const QString path = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(TestMedia::writeFile(path, noise(99, 4096)));
        expectFailsOrEnds(path);
    }
    ASSERT_TRUE(
        TestMedia::writeFile(dir.filePath(QStringLiteral("good.wav")), TestMedia::wavTone(0.3)));
    recorder.clear();
    QString error;
    ASSERT_TRUE(player.SetFileName(dir.filePath(QStringLiteral("good.wav")), &error))
        << error.toStdString();
    ASSERT_TRUE(player.Play(&error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.heard(); }, ReportLimitMs));
    EXPECT_TRUE(recorder.failures.isEmpty());
    EXPECT_EQ(recorder.changes, (std::vector<std::pair<int, int>>{{2, 0}}));
}

} // namespace
