// The GStreamer media player through a private PulseAudio server whose pipe
// sink the test reads.

#include "media_player_gst_fixture.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace GstPlayerTest;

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
