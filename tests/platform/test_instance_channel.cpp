// The instance channel between real processes: later starts hand their texts
// to the running player, and exactly one of several simultaneous starts, after
// a dead or beside a hung player, becomes it.

#include "instance_channel_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace InstanceChannelTest;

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

} // namespace
