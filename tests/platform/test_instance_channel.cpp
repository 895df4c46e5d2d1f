// The instance channel between real processes: this test program and
// instance_peer, which plays later starts, dead or simultaneous players,
// hand-made clients and another user. Every case runs with the socket in a
// private runtime folder and under an abstract name.

#include "instance_channel_local.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Safety limits only: every step normally takes milliseconds (or the
// channel's own 1 s and 2 s limits).
constexpr int SafetyMs = 20000;

QString peerProgram()
{
#ifdef CANTORIX_INSTANCE_PEER
    return QStringLiteral(CANTORIX_INSTANCE_PEER);
#else
    return QCoreApplication::applicationDirPath() +
           QStringLiteral("/platform/instance_peer/instance_peer");
#endif
}

QString uniqueName()
{
    static int counter = 0;
    return QStringLiteral("cantorix-test-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

QByteArray frame(quint32 declaredLength, const QByteArray &body)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(declaredLength, bytes.data());
    return bytes + body;
}

QByteArray frame(const QByteArray &body)
{
    return frame(quint32(body.size()), body);
}

// Readable failure messages: gtest prints std::string, not QString.
std::vector<std::string> Utf8(const QStringList &texts)
{
    std::vector<std::string> result;
    for (const QString &text : texts)
        result.push_back(text.toStdString());
    return result;
}

using Lines = std::vector<std::string>;

// Sets or clears XDG_RUNTIME_DIR for this process (and the peers it starts)
// and puts the old value back.
class RuntimeDirGuard
{
public:
    explicit RuntimeDirGuard(const QString &path)
        : m_wasSet(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), m_old(qgetenv("XDG_RUNTIME_DIR"))
    {
        if (path.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
    }
    ~RuntimeDirGuard()
    {
        if (m_wasSet)
            qputenv("XDG_RUNTIME_DIR", m_old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    bool m_wasSet;
    QByteArray m_old;
};

// One run of instance_peer. Waiting runs this process's event loop, so the
// channel under test keeps serving meanwhile.
class Peer
{
public:
    static std::unique_ptr<Peer> Start(const QString &name, const QString &text,
                                       bool together = false)
    {
        QStringList args{QStringLiteral("start"), name, QString::fromLatin1(text.toUtf8().toHex())};
        if (together)
            args.append(QStringLiteral("together"));
        return std::make_unique<Peer>(args, std::nullopt);
    }
    static std::unique_ptr<Peer> Raw(const InstanceChannelLocal &channel, const QByteArray &bytes,
                                     bool asNobody = false)
    {
        return std::make_unique<Peer>(
            QStringList{QStringLiteral("raw"), channel.Address(),
                        channel.IsAbstract() ? QStringLiteral("1") : QStringLiteral("0")},
            bytes, asNobody);
    }
    static std::unique_ptr<Peer> Squat(const InstanceChannelLocal &channel)
    {
        return std::make_unique<Peer>(
            QStringList{QStringLiteral("squat"), channel.Address(),
                        channel.IsAbstract() ? QStringLiteral("1") : QStringLiteral("0")},
            std::nullopt, true);
    }

    // input: written to the peer's standard input, which is then closed; none
    // keeps it open until CloseInput().
    Peer(const QStringList &args, std::optional<QByteArray> input, bool asNobody = false)
    {
        QString program = peerProgram();
        QStringList arguments = args;
        if (asNobody) {
            arguments.prepend(program);
            arguments.prepend(QStringLiteral("--clear-groups"));
            arguments.prepend(QStringLiteral("--regid=nogroup"));
            arguments.prepend(QStringLiteral("--reuid=nobody"));
            program = QStringLiteral("setpriv");
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        if (input) {
            m_process.write(*input);
            m_process.closeWriteChannel();
        }
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(SafetyMs);
        }
    }

    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    bool Finish()
    {
        return QTest::qWaitFor([this] { return !IsRunning(); }, SafetyMs);
    }
    int ExitCode() const { return m_process.exitCode(); }
    void CloseInput() { m_process.closeWriteChannel(); }
    void Go() { m_process.write("\n"); }
    void Kill() // SIGKILL: no chance to clean up
    {
        m_process.kill();
        Finish();
    }
    QProcess &Process() { return m_process; }

    bool HasLine(const std::string &line)
    {
        const Lines lines = Output();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    bool WaitForLine(const std::string &line)
    {
        return QTest::qWaitFor([&] { return HasLine(line) || !IsRunning(); }, SafetyMs) &&
               HasLine(line);
    }
    // The lines the peer has printed so far.
    Lines Output()
    {
        m_output += m_process.readAllStandardOutput();
        Lines lines;
        for (const QByteArray &line : m_output.split('\n'))
            lines.push_back(line.toStdString());
        lines.pop_back(); // the unfinished rest
        return lines;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

class Recorder : public InstanceChannel::Listener
{
public:
    void LinkExecute(const QString &commandText) override
    {
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        texts.append(commandText);
        if (during) {
            const std::function<void()> step = std::move(during);
            during = nullptr;
            step();
        }
    }
    bool WaitFor(qsizetype count)
    {
        return QTest::qWaitFor([&] { return texts.size() >= count; }, SafetyMs);
    }

    QStringList texts;
    bool onMainThread = true;
    std::function<void()> during; // runs once, inside the next LinkExecute
};

enum class Place
{
    RuntimeFolder,
    AbstractName
};

class InstanceChannelLocalTest : public ::testing::TestWithParam<Place>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(peerProgram()))
            << "instance_peer is missing: tests/CMakeLists.txt must add_subdirectory("
               "platform/instance_peer)";
        ASSERT_TRUE(m_runtime.isValid());
        m_guard = std::make_unique<RuntimeDirGuard>(
            GetParam() == Place::RuntimeFolder ? m_runtime.path() : QString());
        m_name = uniqueName();
    }
    void TearDown() override { m_guard.reset(); }

    bool Abstract() const { return GetParam() == Place::AbstractName; }

    // Makes this process the running player.
    std::unique_ptr<InstanceChannelLocal> Listening(Recorder &recorder)
    {
        auto channel = std::make_unique<InstanceChannelLocal>(m_name);
        EXPECT_EQ(channel->IsAbstract(), Abstract());
        EXPECT_FALSE(channel->SendToRunning(QStringLiteral("nobody is running")));
        EXPECT_TRUE(channel->Listen(&recorder));
        return channel;
    }

    // A later start that must hand its text over.
    void HandOver(const QString &text)
    {
        auto peer = Peer::Start(m_name, text);
        ASSERT_TRUE(peer->Finish());
        EXPECT_EQ(peer->Output(), Lines{"handed"}) << text.toStdString();
        EXPECT_EQ(peer->ExitCode(), 0);
    }

    // Hands over a last text and checks that exactly the expected texts came
    // before it: what was refused was not delivered late either.
    void ExpectDeliveredThenMarker(Recorder &recorder, QStringList expected)
    {
        const QString marker = QStringLiteral("marker.ply");
        HandOver(marker);
        expected.append(marker);
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.texts.contains(marker); }, SafetyMs));
        EXPECT_EQ(Utf8(recorder.texts), Utf8(expected));
    }

    // A player that listened and was then killed, leaving its socket behind.
    void LeaveDeadPlayer()
    {
        auto player = Peer::Start(m_name, QStringLiteral("doomed.ply"));
        ASSERT_TRUE(player->WaitForLine("listening"));
        player->Kill();
        if (!Abstract()) {
            InstanceChannelLocal probe(m_name);
            struct stat info = {};
            ASSERT_EQ(::lstat(QFile::encodeName(probe.Address()).constData(), &info), 0);
            ASSERT_TRUE(S_ISSOCK(info.st_mode));
        }
    }

    QTemporaryDir m_runtime;
    std::unique_ptr<RuntimeDirGuard> m_guard;
    QString m_name;
};

TEST_P(InstanceChannelLocalTest, LaterStartsHandTheirTextsToTheRunningPlayerInOrder)
{
    Recorder recorder;
    auto channel = Listening(recorder);
    const QStringList texts = {
        QStringLiteral("\"/home/user/Lists/Rock.ply\""), QStringLiteral("two.ply"),
        QStringLiteral("/M\u00fcsik/\u266a \"quoted\" \\back\\slash.ply"), QString()};

    // The first request's LinkExecute waits in a nested event loop, as a modal
    // box does; the next start is still taken meanwhile, because each text is
    // acknowledged before it is delivered.
    recorder.during = [&] { HandOver(texts[1]); };
    HandOver(texts[0]);
    ASSERT_TRUE(recorder.WaitFor(2));
    HandOver(texts[2]);
    HandOver(texts[3]);
    ASSERT_TRUE(recorder.WaitFor(4));
    EXPECT_EQ(Utf8(recorder.texts), Utf8(texts));
    EXPECT_TRUE(recorder.onMainThread);

    if (!Abstract()) {
        struct stat info = {};
        const QByteArray socketPath = QFile::encodeName(channel->Address());
        ASSERT_EQ(::lstat(socketPath.constData(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const QByteArray folder = QFile::encodeName(QFileInfo(channel->Address()).path());
        ASSERT_EQ(::lstat(folder.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }

    // A player that closes takes its socket with it: the next start listens.
    channel.reset();
    auto next = Peer::Start(m_name, QStringLiteral("after.ply"));
    EXPECT_TRUE(next->WaitForLine("listening"));
}

TEST_P(InstanceChannelLocalTest, DeadPlayersSocketDoesNotBlockANewStart)
{
    LeaveDeadPlayer();
    Recorder recorder;
    auto channel = Listening(recorder);
    HandOver(QStringLiteral("next.ply"));
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(Utf8(recorder.texts), Lines{"next.ply"});
}

TEST_P(InstanceChannelLocalTest, SimultaneousStartsMakeExactlyOneRunningPlayer)
{
    constexpr int Starts = 8;
    for (const bool deadPlayerFirst : {false, true}) {
        SCOPED_TRACE(deadPlayerFirst ? "after a dead player" : "first start");
        m_name = uniqueName();
        if (deadPlayerFirst)
            LeaveDeadPlayer();

        std::vector<std::unique_ptr<Peer>> peers;
        peers.reserve(Starts);
        for (int i = 0; i < Starts; ++i)
            peers.push_back(
                Peer::Start(m_name, QStringLiteral("/lists/start %1.ply").arg(i), true));
        // Every start is loaded and waiting; then all go at once.
        for (auto &peer : peers)
            ASSERT_TRUE(peer->WaitForLine("ready"));
        for (auto &peer : peers)
            peer->Go();

        const auto running = [&] {
            return std::count_if(peers.begin(), peers.end(),
                                 [](auto &p) { return p->IsRunning(); });
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return running() <= 1; }, SafetyMs));
        ASSERT_EQ(running(), 1);

        std::set<std::string> handed;
        Peer *player = nullptr;
        for (int i = 0; i < Starts; ++i) {
            if (peers[i]->IsRunning()) {
                player = peers[i].get();
                continue;
            }
            EXPECT_EQ(peers[i]->Output(), (Lines{"ready", "handed"}));
            handed.insert(QStringLiteral("/lists/start %1.ply").arg(i).toStdString());
        }
        ASSERT_NE(player, nullptr);
        player->CloseInput();
        ASSERT_TRUE(player->Finish());
        Lines lines = player->Output();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "ready");
        EXPECT_EQ(lines[1], "listening");
        std::set<std::string> got;
        for (auto line = lines.begin() + 2; line != lines.end(); ++line) {
            ASSERT_EQ(line->substr(0, 4), "got ");
            got.insert(
                QByteArray::fromHex(QByteArray::fromStdString(line->substr(4))).toStdString());
        }
        EXPECT_EQ(got, handed);
    }
}

// Simultaneous starts above race only now and then; the lock that keeps them
// apart is checked here directly, from outside, as another start would find it.
TEST_P(InstanceChannelLocalTest, StartLockIsHeldFromAFailedSendUntilListening)
{
    InstanceChannelLocal channel(m_name);
    const QByteArray lockName = QFile::encodeName(
        channel.Address().chopped(channel.IsAbstract() ? 0 : 7) + QStringLiteral(".lock"));
    const auto lockIsFree = [&] {
        if (!channel.IsAbstract()) {
            const int fd = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC);
            const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
            return free;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, lockName.constData(), size_t(lockName.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool free =
            ::bind(fd, reinterpret_cast<const sockaddr *>(&address),
                   socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(lockName.size()))) == 0;
        ::close(fd);
        return free;
    };

    ASSERT_FALSE(channel.SendToRunning(QStringLiteral("first.ply")));
    EXPECT_FALSE(lockIsFree());
    Recorder recorder;
    ASSERT_TRUE(channel.Listen(&recorder));
    EXPECT_TRUE(lockIsFree());
    if (!channel.IsAbstract()) {
        struct stat info = {};
        ASSERT_EQ(::lstat(lockName.constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

struct RequestCase
{
    const char *what;
    QByteArray bytes;
    const char *answer; // the raw peer's report
    std::optional<QString> delivered;
};

TEST_P(InstanceChannelLocalTest, RefusesMalformedRequestsAndDeliversNothingOfThem)
{
    const QByteArray largest(InstanceChannelLocal::MaxRequestBytes, 'a');
    const RequestCase cases[] = {
        {"empty text", frame(QByteArray()), "ack", QString()},
        {"largest text", frame(largest), "ack", QString::fromLatin1(largest)},
        {"byte-order mark kept", frame(QByteArray("\xEF\xBB\xBF") + "a.ply"), "ack",
         QStringLiteral("\uFEFFa.ply")},
        {"one byte too long", frame(largest + 'a'), "closed", std::nullopt},
        {"huge length, no text", frame(0xFFFFFFFFu, QByteArray()), "closed", std::nullopt},
        {"broken sequence", frame("a\xC3(b"), "closed", std::nullopt},
        {"overlong slash", frame(QByteArray("\xC0\xAF") + "etc"), "closed", std::nullopt},
        {"encoded surrogate", frame("\xED\xA0\x80"), "closed", std::nullopt},
        {"cut sequence at the end", frame("abc\xE2\x82"), "closed", std::nullopt},
        {"NUL character", frame(QByteArray("a\0b.ply", 7)), "closed", std::nullopt},
        {"text shorter than its length", frame(10, "abc"), "closed", std::nullopt},
        {"header cut short", QByteArray("\0\0", 2), "closed", std::nullopt},
    };

    Recorder recorder;
    auto channel = Listening(recorder);
    QStringList expected;
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto peer = Peer::Raw(*channel, c.bytes);
        ASSERT_TRUE(peer->Finish());
        EXPECT_EQ(peer->Output(), (Lines{"connected", c.answer}));
        if (c.delivered) {
            expected.append(*c.delivered);
            ASSERT_TRUE(recorder.WaitFor(expected.size()));
        }
    }
    ExpectDeliveredThenMarker(recorder, expected);
}

TEST_P(InstanceChannelLocalTest, SilentConnectionsAreDroppedAndHoldUpNoOne)
{
    Recorder recorder;
    auto channel = Listening(recorder);
    std::vector<std::unique_ptr<Peer>> silent;
    // More of them than fit into a start's time limit if each were waited out
    // in turn.
    for (int i = 0; i < 3; ++i) {
        silent.push_back(Peer::Raw(*channel, QByteArray()));
        ASSERT_TRUE(silent.back()->WaitForLine("connected"));
    }
    HandOver(QStringLiteral("meanwhile.ply"));
    for (auto &peer : silent) {
        ASSERT_TRUE(peer->Finish());
        EXPECT_EQ(peer->Output(), (Lines{"connected", "closed"}));
    }
    ExpectDeliveredThenMarker(recorder, {QStringLiteral("meanwhile.ply")});
}

TEST_P(InstanceChannelLocalTest, AFloodOfConnectionsIsTakenAFewAtATime)
{
    Recorder recorder;
    auto channel = Listening(recorder);
    const QByteArray name = QFile::encodeName(channel->Address());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = channel->IsAbstract() ? 1 : 0;
    std::memcpy(address.sun_path + offset, name.constData(), size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(name.size()) +
                                  (channel->IsAbstract() ? 0 : 1));
    constexpr int flood = 3 * InstanceChannelLocal::AcceptsPerWakeUp;
    std::vector<int> clients;
    for (int i = 0; i < flood; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&address), length), 0);
        clients.push_back(fd);
    }
    // One pass of the event loop takes a bounded share, so the window's own
    // events come between; the next passes take the rest.
    QCoreApplication::processEvents();
    EXPECT_GT(channel->OpenConnections(), 0);
    EXPECT_LE(channel->OpenConnections(), InstanceChannelLocal::AcceptsPerWakeUp);
    EXPECT_TRUE(QTest::qWaitFor([&] { return channel->OpenConnections() == flood; }, 2000));
    for (const int fd : clients)
        ::close(fd);
}

TEST_P(InstanceChannelLocalTest, HungPlayerDoesNotHoldUpANewStartNorTakeItsTextLater)
{
    Recorder recorder;
    auto channel = Listening(recorder);

    // This process serves nothing while it blocks here: the running player
    // hangs. The new start gives up, does not replace the live socket, and
    // goes on as a player of its own.
    auto late = Peer::Start(m_name, QStringLiteral("late.ply"));
    ASSERT_TRUE(late->Process().waitForFinished(SafetyMs));
    EXPECT_EQ(late->Output(), Lines{"alone"});
    EXPECT_EQ(late->ExitCode(), 2);

    // Awake again, the player still holds the channel and does not take the
    // abandoned text.
    ExpectDeliveredThenMarker(recorder, {});
}

TEST_P(InstanceChannelLocalTest, AnotherUsersRequestIsNotTaken)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as nobody";
    Recorder recorder;
    auto channel = Listening(recorder);
    auto stranger = Peer::Raw(*channel, frame("/tmp/theirs.ply"), true);
    ASSERT_TRUE(stranger->Finish());
    // Under an abstract name anyone can connect, and is closed unread; the
    // private folder does not even let them reach the socket.
    const Lines expected = Abstract() ? Lines{"connected", "closed"} : Lines{"unreachable"};
    EXPECT_EQ(stranger->Output(), expected);
    ExpectDeliveredThenMarker(recorder, {});
}

TEST_P(InstanceChannelLocalTest, NeverHandsATextToAnotherUsersProcess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as nobody";
    InstanceChannelLocal channel(m_name);
    auto squatter = Peer::Squat(channel);
    Recorder recorder;
    if (Abstract()) {
        // Anyone can take an abstract name first. The start then neither tells
        // them what it opens nor listens itself.
        ASSERT_TRUE(squatter->WaitForLine("listening"));
        EXPECT_FALSE(channel.SendToRunning(QStringLiteral("/home/me/private.ply")));
        EXPECT_FALSE(channel.Listen(&recorder));
        squatter->CloseInput();
        ASSERT_TRUE(squatter->Finish());
        EXPECT_EQ(squatter->Output(), (Lines{"listening", "received 0"}));
    } else {
        // Nobody else can create anything in the private folder.
        ASSERT_TRUE(squatter->Finish());
        EXPECT_EQ(squatter->Output(), Lines{"busy"});
        EXPECT_FALSE(channel.SendToRunning(QStringLiteral("/home/me/private.ply")));
        EXPECT_TRUE(channel.Listen(&recorder));
    }
}

INSTANTIATE_TEST_SUITE_P(InstanceChannel, InstanceChannelLocalTest,
                         ::testing::Values(Place::RuntimeFolder, Place::AbstractName),
                         [](const ::testing::TestParamInfo<Place> &param) {
                             return param.param == Place::RuntimeFolder ? "RuntimeFolder"
                                                                        : "AbstractName";
                         });

TEST(InstanceChannelLocation, UsesTheRuntimeFolderOnlyWhenItIsPrivateAndFits)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto folder = [&](const QString &name, mode_t mode) {
        QString path = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    };
    const QString open = folder(QStringLiteral("open"), 0755);
    const QString longOne = folder(QString(100, u'x'), 0700);
    // Our own folder, left too open: tightened, not given up.
    const QString loose = folder(QStringLiteral("loose"), 0700);
    folder(QStringLiteral("loose/cantorix"), 0755);
    // Our folder's name taken by a link: it could lead anywhere.
    const QString linked = folder(QStringLiteral("linked"), 0700);
    ASSERT_TRUE(QFile::link(folder(QStringLiteral("elsewhere"), 0700),
                            linked + QStringLiteral("/cantorix")));

    const QString uid = QString::number(::geteuid());
    const QString socket = QStringLiteral("/cantorix/cantorix-%1.socket").arg(uid);
    struct Case
    {
        const char *what;
        QString runtime; // null: unset
        QString name;
        QString address; // empty: an abstract name
    };
    const Case cases[] = {
        {"private", root.path(), QStringLiteral("cantorix"), root.path() + socket},
        {"our folder too open", loose, QStringLiteral("cantorix"), loose + socket},
        {"a name cannot leave the folder", root.path(), QStringLiteral("../evil name"),
         root.path() + QStringLiteral("/_._evil_name/_._evil_name-%1.socket").arg(uid)},
        {"unset", QString(), QStringLiteral("cantorix"), QString()},
        {"relative", QStringLiteral("run/user"), QStringLiteral("cantorix"), QString()},
        {"others may enter", open, QStringLiteral("cantorix"), QString()},
        {"our folder is a link", linked, QStringLiteral("cantorix"), QString()},
        {"too long for a socket address", longOne, QStringLiteral("cantorix"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RuntimeDirGuard guard(c.runtime);
        InstanceChannelLocal channel(c.name);
        const QString expected =
            c.address.isEmpty() ? QStringLiteral("cantorix-%1").arg(uid) : c.address;
        EXPECT_EQ(channel.IsAbstract(), c.address.isEmpty());
        EXPECT_EQ(channel.Address().toStdString(), expected.toStdString());
        if (!channel.IsAbstract()) {
            struct stat info = {};
            ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(c.address).path()).constData(), &info),
                      0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
    }
}

} // namespace
