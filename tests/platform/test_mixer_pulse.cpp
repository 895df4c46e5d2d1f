// The master-volume mixer against a real PulseAudio server of its own (private
// HOME and runtime folder, one or two pipe sinks), and against no server, a
// stale socket and a server frozen with SIGSTOP.

#include "mixer_alsa.h"
#include "mixer_pulse.h"
#include "pulse_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Safety limits only: a server is ready in about 0.1 s.
constexpr int SafetyMs = 20000;
// How long a call may take when the server is absent or frozen: the mixer's
// own limit and some slack for a loaded machine.
constexpr qint64 CallBoundMs = MixerPulse::TimeoutMs + 1500;

// Sets variables of this process for one test and puts them back after.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }
    void set(const char *name, const QByteArray &value)
    {
        save(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        save(name);
        qunsetenv(name);
    }

private:
    void save(const char *name)
    {
        if (m_saved.count(name) == 0)
            m_saved[name] = qEnvironmentVariableIsSet(name)
                                ? std::optional<QByteArray>(qgetenv(name))
                                : std::nullopt;
    }
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

// Stands in for the sound card, so a test sees whether the mixer fell back.
class StandInMixer : public WatchedMixer
{
public:
    bool Open() override
    {
        ++opens;
        return true;
    }
    bool FindMasterVolume(unsigned *maximum) override
    {
        *maximum = 31;
        return true;
    }
    std::optional<unsigned> Read() override { return value; }
    bool Write(unsigned newValue) override
    {
        value = newValue;
        return true;
    }
    bool WaitForChange(int wakeFd) override
    {
        WatchedMixerWait::Readable(wakeFd, -1);
        return false;
    }
    int opens = 0;
    unsigned value = 7;
};

class MixerPulseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!PulseInstalled())
            GTEST_SKIP() << "pulseaudio and pactl are not installed";
    }

    // Starts the server and points this process's libpulse at it.
    void startServer(const QStringList &sinks = {QStringLiteral("cantorix_null")})
    {
        ASSERT_TRUE(server.start(sinks));
        environment.set("PULSE_SERVER", server.address());
        // As the program runs under it; without it libpulse makes a runtime
        // folder of its own in /tmp.
        environment.set("XDG_RUNTIME_DIR", server.runtime().toUtf8());
        // libpulse makes a cookie file if there is none: keep it out of the
        // HOME of whoever runs the tests.
        environment.set("PULSE_COOKIE", server.cookie());
    }

    ScopedEnvironment environment;
    PulseServer server;
};

const QString NullSink = QStringLiteral("cantorix_null");

TEST_F(MixerPulseTest, WrittenValueReachesEveryChannelOfTheDefaultSink)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    MixerPulse mixer(nullptr);
    ASSERT_TRUE(mixer.Open());
    EXPECT_EQ(mixer.ActiveBackend(), MixerPulse::Backend::Server);
    unsigned maximum = 0;
    ASSERT_TRUE(mixer.FindMasterVolume(&maximum));
    EXPECT_EQ(maximum, 65536u);

    // Balance off centre first, so a write that touches one channel shows.
    ASSERT_TRUE(server.pactl({QStringLiteral("set-sink-volume"), NullSink, QStringLiteral("1000"),
                              QStringLiteral("50000")}));
    const struct
    {
        unsigned written;
        unsigned shown;
    } cases[] = {{32768, 32768}, {0, 0}, {1, 1}, {65536, 65536}, {65535, 65535}, {70000, 65536}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_TRUE(mixer.Write(c.written));
        EXPECT_EQ(server.sinkVolumes(NullSink), std::vector<unsigned>(2, c.shown));
        EXPECT_EQ(mixer.Read(), c.shown);
    }
}

TEST_F(MixerPulseTest, ReadsTheLoudestChannelSetByAnotherProgram)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    MixerPulse mixer(nullptr);
    ASSERT_TRUE(mixer.Open());

    const struct
    {
        QStringList set; // as pactl set-sink-volume takes them
        unsigned read;
    } cases[] = {
        {{QStringLiteral("30000")}, 30000},
        {{QStringLiteral("20000"), QStringLiteral("40000")}, 40000},
        {{QStringLiteral("45000"), QStringLiteral("5000")}, 45000},
        {{QStringLiteral("0")}, 0},
        {{QStringLiteral("100000")}, 65536}, // amplified above 100 %
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set.join(QLatin1Char(' ')).toStdString());
        ASSERT_TRUE(server.pactl(QStringList{QStringLiteral("set-sink-volume"), NullSink} + c.set));
        EXPECT_EQ(mixer.Read(), c.read);
    }
}

TEST_F(MixerPulseTest, FollowsTheDefaultSinkWhenTheUserChangesIt)
{
    const QString other = QStringLiteral("cantorix_other");
    ASSERT_NO_FATAL_FAILURE(startServer({NullSink, other}));
    MixerPulse mixer(nullptr);
    ASSERT_TRUE(mixer.Open());
    ASSERT_TRUE(mixer.Write(20000));

    ASSERT_TRUE(server.pactl({QStringLiteral("set-default-sink"), other}));
    ASSERT_TRUE(server.pactl({QStringLiteral("set-sink-volume"), other, QStringLiteral("12345")}));
    EXPECT_EQ(mixer.Read(), 12345u);
    ASSERT_TRUE(mixer.Write(40000));
    EXPECT_EQ(server.sinkVolumes(other), std::vector<unsigned>(2, 40000));
    EXPECT_EQ(server.sinkVolumes(NullSink), std::vector<unsigned>(2, 20000));
}

TEST_F(MixerPulseTest, ServerWithoutSinksHasNoMasterVolume)
{
    ASSERT_NO_FATAL_FAILURE(startServer({}));
    MixerPulse mixer(nullptr);
    ASSERT_TRUE(mixer.Open());
    unsigned maximum = 123;
    EXPECT_FALSE(mixer.FindMasterVolume(&maximum));
    EXPECT_EQ(maximum, 123u);
    EXPECT_EQ(mixer.Read(), std::nullopt);
    EXPECT_FALSE(mixer.Write(1000));
}

TEST_F(MixerPulseTest, WorksAgainOnceTheServerIsBackAndNeverWaitsForItMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const struct
    {
        const char *how;
        bool (*end)(PulseServer &);
    } outages[] = {
        {"killed", [](PulseServer &s) { return s.stop(), true; }},
        {"asked to quit", [](PulseServer &s) { return s.exit(); }},
        {"killed again", [](PulseServer &s) { return s.stop(), true; }},
    };
    MixerPulse mixer(nullptr);
    ASSERT_TRUE(mixer.Open());
    ASSERT_TRUE(mixer.Write(10000));
    unsigned volume = 20000;
    for (const auto &outage : outages) {
        SCOPED_TRACE(outage.how);
        ASSERT_TRUE(outage.end(server));
        // The slider moved while the server is away: each step fails at
        // once, and none leaves the mixer waiting after the server returns.
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(mixer.Write(15000));
        EXPECT_EQ(mixer.Read(), std::nullopt);
        EXPECT_FALSE(mixer.Write(0)); // mute
        EXPECT_LT(elapsed.elapsed(), CallBoundMs);

        ASSERT_TRUE(server.start({NullSink}));
        ASSERT_TRUE(server.pactl(
            {QStringLiteral("set-sink-volume"), NullSink, QString::number(volume + 3456)}));
        EXPECT_EQ(mixer.Read(), volume + 3456);
        EXPECT_TRUE(mixer.Write(volume));
        EXPECT_EQ(server.sinkVolumes(NullSink), std::vector<unsigned>(2, volume));
        EXPECT_TRUE(mixer.Write(0));
        EXPECT_EQ(server.sinkVolumes(NullSink), std::vector<unsigned>(2, 0));
        volume += 10000;
    }
}

TEST_F(MixerPulseTest, FrozenServerAtOpenFailsInTimeWithoutFallingBack)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    server.freeze();
    auto standIn = std::make_unique<StandInMixer>();
    StandInMixer *card = standIn.get();
    MixerPulse mixer(std::move(standIn));

    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(mixer.Open());
    EXPECT_LT(elapsed.elapsed(), CallBoundMs);
    EXPECT_EQ(mixer.ActiveBackend(), MixerPulse::Backend::None);
    EXPECT_EQ(card->opens, 0) << "a hung server is still a server: the card is its";
}

TEST_F(MixerPulseTest, ServerFrozenLaterHoldsUpOneCallThenRecovers)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    MixerPulse mixer(nullptr);
    ASSERT_TRUE(mixer.Open());
    ASSERT_TRUE(mixer.Write(25000));

    server.freeze();
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(mixer.Read(), std::nullopt);
    EXPECT_LT(elapsed.elapsed(), CallBoundMs);
    // A slider drag while the server hangs: each step would otherwise wait
    // the full limit again.
    elapsed.restart();
    unsigned maximum = 0;
    EXPECT_FALSE(mixer.Write(26000));
    EXPECT_FALSE(mixer.Write(27000));
    EXPECT_FALSE(mixer.FindMasterVolume(&maximum));
    EXPECT_LT(elapsed.elapsed(), CallBoundMs);

    server.thaw();
    QElapsedTimer waited;
    waited.start();
    std::optional<unsigned> value;
    while (!(value = mixer.Read()) && !waited.hasExpired(SafetyMs))
        QThread::msleep(200);
    EXPECT_EQ(value, 25000u);
    EXPECT_TRUE(mixer.Write(28000));
    EXPECT_EQ(server.sinkVolumes(NullSink), std::vector<unsigned>(2, 28000));
}

// No server at all: a socket path that does not exist, a socket file left by
// a server that died, and the usual lookup in an empty runtime folder. None of
// these needs pulseaudio installed.
class MixerWithoutServerTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QString runtime = root.path();
        const std::string where = GetParam();
        environment.unset("DISPLAY"); // no server address from the X root window
        environment.set("PULSE_COOKIE", runtime.toUtf8() + "/cookie");
        environment.set("XDG_RUNTIME_DIR", runtime.toUtf8());
        if (where == "missing socket") {
            environment.set("PULSE_SERVER", "unix:" + runtime.toUtf8() + "/pulse/native");
        } else if (where == "stale socket") {
            const QByteArray path = runtime.toUtf8() + "/native";
            ASSERT_NO_FATAL_FAILURE(leaveStaleSocket(path));
            environment.set("PULSE_SERVER", "unix:" + path);
        } else {
            if (QFile::exists(QStringLiteral("/run/pulse/native")))
                GTEST_SKIP() << "a system-wide server runs on this machine";
            environment.unset("PULSE_SERVER");
        }
    }

    static void leaveStaleSocket(const QByteArray &path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        ::close(fd);
        ASSERT_EQ(bound, 0);
        ASSERT_TRUE(QFile::exists(QString::fromUtf8(path)));
    }

    QTemporaryDir root;
    ScopedEnvironment environment;
};

TEST_P(MixerWithoutServerTest, FailsInTimeWhenTheCardCannotStandIn)
{
    for (bool withAlsa : {false, true}) {
        SCOPED_TRACE(withAlsa ? "no such ALSA card" : "no stand-in");
        // Card 99 cannot exist (ALSA counts 32 at most).
        MixerPulse mixer(withAlsa ? std::make_unique<MixerAlsa>(QByteArrayLiteral("hw:99"))
                                  : nullptr);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(mixer.Open());
        EXPECT_LT(elapsed.elapsed(), CallBoundMs);
        EXPECT_EQ(mixer.ActiveBackend(), MixerPulse::Backend::None);
        // Start-up stops asking after a failed Open; later calls still must
        // not touch a connection that is not there.
        unsigned maximum = 0;
        EXPECT_FALSE(mixer.FindMasterVolume(&maximum));
        EXPECT_EQ(mixer.Read(), std::nullopt);
        EXPECT_FALSE(mixer.Write(100));
    }
}

TEST_P(MixerWithoutServerTest, TheCardStandsIn)
{
    auto standIn = std::make_unique<StandInMixer>();
    StandInMixer *card = standIn.get();
    MixerPulse mixer(std::move(standIn));
    ASSERT_TRUE(mixer.Open());
    EXPECT_EQ(mixer.ActiveBackend(), MixerPulse::Backend::Fallback);
    EXPECT_EQ(card->opens, 1);
    unsigned maximum = 0;
    ASSERT_TRUE(mixer.FindMasterVolume(&maximum));
    EXPECT_EQ(maximum, 31u);
    EXPECT_EQ(mixer.Read(), 7u);
    EXPECT_TRUE(mixer.Write(19));
    EXPECT_EQ(card->value, 19u);
}

std::string caseName(const ::testing::TestParamInfo<const char *> &where)
{
    std::string name = where.param;
    for (char &c : name)
        if (c == ' ')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(NoServer, MixerWithoutServerTest,
                         ::testing::Values("missing socket", "stale socket",
                                           "empty runtime folder"),
                         caseName);

TEST(MixerAlsaTest, MissingCardFailsEveryCall)
{
    // Loading ALSA's configuration asks the sound server whether it runs
    // (Debian's pulse hook): keep that client's files in a folder of ours.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    environment.set("PULSE_COOKIE", runtime.path().toUtf8() + "/cookie");
    MixerAlsa mixer(QByteArrayLiteral("hw:99"));
    EXPECT_FALSE(mixer.Open());
    unsigned maximum = 5;
    EXPECT_FALSE(mixer.FindMasterVolume(&maximum));
    EXPECT_EQ(maximum, 5u);
    EXPECT_EQ(mixer.Read(), std::nullopt);
    EXPECT_FALSE(mixer.Write(1));
}

} // namespace
