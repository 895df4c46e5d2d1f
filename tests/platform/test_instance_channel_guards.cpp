// What the running player's end of the instance channel refuses: malformed
// requests, silent connections, a flood of them, and another user on either
// end.

#include "instance_channel_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <cstddef>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace InstanceChannelTest;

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

} // namespace
