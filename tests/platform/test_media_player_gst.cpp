// The GStreamer media player on real files of every playable type. The sink
// is a fakesink or filesink that keeps real time (CANTORIX_AUDIO_SINK), and
// once a private PulseAudio server whose pipe sink the test reads.

#include "media_player_gst.h"
#include "player_recorder.h"
#include "qt_printers.h"
#include "scoped_env.h"
#include "test_media.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr double ToneSeconds = 0.5;
// Safety limit only: a file ends after about ToneSeconds.
constexpr int EndLimitMs = 15000;
// Long enough for a file to have ended with its end queued, unseen, in
// the event queue.
constexpr unsigned long PastTheEndMs = 1500;

// Made once per run, each type in a folder of its own.
TestMedia::Made media(const QString &extension)
{
    static QTemporaryDir folder;
    static std::map<QString, TestMedia::Made> made;
    auto found = made.find(extension);
    if (found == made.end()) {
        const QString sub = folder.path() + u'/' + extension;
        QDir().mkpath(sub);
        found = made.emplace(extension, TestMedia::makeTone(sub, extension, ToneSeconds)).first;
    }
    return found->second;
}

#define MEDIA_OR_SKIP(var, extension)                                                              \
    const TestMedia::Made var = media(QStringLiteral(extension));                                  \
    if (!var.missingTool.isEmpty())                                                                \
        GTEST_SKIP() << var.missingTool.toStdString() << " is not installed";                      \
    ASSERT_TRUE(var.error.isEmpty()) << var.error.toStdString()

// Records what reaches the sink as 8 kHz mono 16-bit samples, in real time.
QString recordingSink(const QString &rawPath)
{
    return QStringLiteral("audioconvert ! audioresample ! "
                          "audio/x-raw,format=S16LE,rate=8000,channels=1 ! "
                          "filesink sync=true location=\"%1\"")
        .arg(rawPath);
}

struct Recording
{
    double seconds = 0;
    int peak = 0;
};

Recording readRecording(const QString &rawPath)
{
    QFile file(rawPath);
    Recording recording;
    if (!file.open(QIODevice::ReadOnly))
        return recording;
    const QByteArray bytes = file.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype count = bytes.size() / 2;
    for (qsizetype i = 0; i < count; ++i)
        recording.peak = qMax(recording.peak, std::abs(int(samples[i])));
    recording.seconds = double(count) / 8000.0;
    return recording;
}

class MediaPlayerGstTest : public ::testing::Test
{
protected:
    void SetUp() override { player.SetListener(&recorder); }

    ::testing::AssertionResult open(const QString &path)
    {
        QString error;
        if (!player.SetFileName(path, &error))
            return ::testing::AssertionFailure() << "SetFileName failed: " << error.toStdString();
        if (!error.isEmpty())
            return ::testing::AssertionFailure()
                   << "a reason with success: " << error.toStdString();
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult play()
    {
        QString error;
        if (!player.Play(&error))
            return ::testing::AssertionFailure() << "Play failed: " << error.toStdString();
        return ::testing::AssertionSuccess();
    }
    bool waitForReport()
    {
        return QTest::qWaitFor([&] { return recorder.heard(); }, EndLimitMs);
    }
    // Gives a second, wrong report the chance to arrive.
    void settle() { QTest::qWait(250); }

    ScopedEnv sink{"CANTORIX_AUDIO_SINK", QStringLiteral("fakesink sync=true")};
    QTemporaryDir scratch;
    Recorder recorder;
    MediaPlayerGst player;
};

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

// A PulseAudio server of the test's own, as the desktop tests run it: a pipe
// sink into a FIFO that the test reads, in a private runtime folder.
class PrivatePulse
{
public:
    ~PrivatePulse()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(3000))
                m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
        if (m_fifo >= 0)
            ::close(m_fifo);
    }

    // Empty when the server is ready, else why not.
    QString start()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("null.fifo"));
        if (!QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner) ||
            ::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
            return QStringLiteral("cannot make the runtime folder");
        // Opened first, so the sink always finds a reader.
        m_fifo = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        if (m_fifo < 0)
            return QStringLiteral("cannot open the FIFO");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--system=false"), QStringLiteral("--log-level=error"),
                        QStringLiteral("-n"), QStringLiteral("-L"),
                        QStringLiteral("module-pipe-sink sink_name=cantorix_null file=%1 "
                                       "use_system_clock_for_timing=yes")
                            .arg(fifo),
                        QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=%1")
                            .arg(socket())});
        if (!m_daemon.waitForStarted(5000))
            return QStringLiteral("pulseaudio did not start");
        const bool ready = QTest::qWaitFor(
            [&] { return m_daemon.state() != QProcess::Running || QFile::exists(socket()); },
            10000);
        if (!ready || m_daemon.state() != QProcess::Running)
            return QStringLiteral("pulseaudio did not come up");
        QProcess pactl;
        QProcessEnvironment client = QProcessEnvironment::systemEnvironment();
        client.insert(QStringLiteral("PULSE_SERVER"), server());
        pactl.setProcessEnvironment(client);
        pactl.start(QStringLiteral("pactl"),
                    {QStringLiteral("set-default-sink"), QStringLiteral("cantorix_null")});
        if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
            return QStringLiteral("pactl set-default-sink failed: ") +
                   QString::fromLocal8Bit(pactl.readAllStandardError());
        return {};
    }

    QString server() const { return QStringLiteral("unix:") + socket(); }

    // Drains the FIFO; true once a sample louder than the sink's idle
    // silence has come through.
    bool heardSound()
    {
        qint16 samples[4096];
        ssize_t got;
        while ((got = ::read(m_fifo, samples, sizeof samples)) > 0) {
            for (ssize_t i = 0; i < got / 2; ++i)
                m_sound = m_sound || std::abs(int(samples[i])) > 1000;
        }
        return m_sound;
    }

private:
    QString socket() const { return m_dir.filePath(QStringLiteral("native")); }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    int m_fifo = -1;
    bool m_sound = false;
};

TEST_F(MediaPlayerGstTest, PlaysThroughARealPulseAudioServer)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "pulseaudio is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        GTEST_SKIP() << "pactl (pulseaudio-utils) is not installed";
    MEDIA_OR_SKIP(wav, "wav");

    PrivatePulse pulse;
    const QString problem = pulse.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    // The default sink, as the program runs it.
    ScopedEnv defaultSink("CANTORIX_AUDIO_SINK", std::nullopt);
    ScopedEnv server("PULSE_SERVER", pulse.server());

    ASSERT_TRUE(open(wav.path));
    ASSERT_TRUE(play());
    bool sound = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sound = pulse.heardSound();
            return recorder.heard();
        },
        EndLimitMs));
    settle();
    sound = pulse.heardSound();
    EXPECT_EQ(recorder.changes, OneEnd);
    EXPECT_EQ(recorder.failures, QStringList());
    EXPECT_TRUE(sound) << "only silence reached the PulseAudio sink";
}

} // namespace

namespace {

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

TEST_F(MediaPlayerGstTest, FileAfterFileLeavesNoDescriptorsBehind)
{
    const TestMedia::Made file = media(QStringLiteral("wav"));
    ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    // The first file starts GStreamer itself; count from the second on.
    ASSERT_TRUE(open(file.path));
    ASSERT_TRUE(play());
    ASSERT_TRUE(waitForReport());
    const int before = OpenDescriptors();
    for (int item = 0; item < 12; ++item) {
        recorder.changes.clear();
        ASSERT_TRUE(open(file.path));
        ASSERT_TRUE(play());
        ASSERT_TRUE(waitForReport());
    }
    QTest::qWait(100);
    EXPECT_LE(OpenDescriptors(), before + 1) << "descriptors left by earlier files";
}

// Threads of this process that are not in `before`, with their names.
QStringList ThreadsSince(const QStringList &before)
{
    QStringList started;
    const QStringList now =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : now) {
        if (before.contains(id))
            continue;
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        const QString name = comm.open(QIODevice::ReadOnly)
                                 ? QString::fromUtf8(comm.readAll()).trimmed()
                                 : QString();
        started << id + u' ' + name;
    }
    return started;
}

TEST_F(MediaPlayerGstTest, AfterStopNoThreadOfThePlayerStaysBehindAndPlayStillWorks)
{
    MEDIA_OR_SKIP(wav, "wav");
    // Earlier files' threads wait half a second in GStreamer's pool before
    // they end; a new pipeline would take them over.
    QTest::qWait(1000);
    const QStringList before =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_TRUE(open(wav.path));
    ASSERT_TRUE(play());
    ASSERT_FALSE(ThreadsSince(before).isEmpty()) << "no streaming thread to watch";
    player.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ThreadsSince(before).isEmpty(); }, 5000))
        << ThreadsSince(before).join(QStringLiteral(", ")).toStdString();
    // GLib would otherwise keep one for 15 s, waiting to be reused.
    EXPECT_EQ(g_thread_pool_get_num_unused_threads(), 0u);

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
