#include "instance_channel_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <sys/stat.h>
#include <utility>

namespace InstanceChannelTest {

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

std::vector<std::string> Utf8(const QStringList &texts)
{
    std::vector<std::string> result;
    for (const QString &text : texts)
        result.push_back(text.toStdString());
    return result;
}

RuntimeDirGuard::RuntimeDirGuard(const QString &path)
    : m_wasSet(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")), m_old(qgetenv("XDG_RUNTIME_DIR"))
{
    if (path.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
}

RuntimeDirGuard::~RuntimeDirGuard()
{
    if (m_wasSet)
        qputenv("XDG_RUNTIME_DIR", m_old);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

std::unique_ptr<Peer> Peer::Start(const QString &name, const QString &text, bool together)
{
    QStringList args{QStringLiteral("start"), name, QString::fromLatin1(text.toUtf8().toHex())};
    if (together)
        args.append(QStringLiteral("together"));
    return std::make_unique<Peer>(args, std::nullopt);
}

std::unique_ptr<Peer> Peer::Raw(const InstanceChannelLocal &channel, const QByteArray &bytes,
                                bool asNobody)
{
    return std::make_unique<Peer>(
        QStringList{QStringLiteral("raw"), channel.Address(),
                    channel.IsAbstract() ? QStringLiteral("1") : QStringLiteral("0")},
        bytes, asNobody);
}

std::unique_ptr<Peer> Peer::Squat(const InstanceChannelLocal &channel)
{
    return std::make_unique<Peer>(
        QStringList{QStringLiteral("squat"), channel.Address(),
                    channel.IsAbstract() ? QStringLiteral("1") : QStringLiteral("0")},
        std::nullopt, true);
}

Peer::Peer(const QStringList &args, std::optional<QByteArray> input, bool asNobody)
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

Peer::~Peer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(SafetyMs);
    }
}

bool Peer::Finish()
{
    return QTest::qWaitFor([this] { return !IsRunning(); }, SafetyMs);
}

void Peer::Kill()
{
    m_process.kill();
    Finish();
}

bool Peer::HasLine(const std::string &line)
{
    const Lines lines = Output();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool Peer::WaitForLine(const std::string &line)
{
    return QTest::qWaitFor([&] { return HasLine(line) || !IsRunning(); }, SafetyMs) &&
           HasLine(line);
}

Lines Peer::Output()
{
    m_output += m_process.readAllStandardOutput();
    Lines lines;
    for (const QByteArray &line : m_output.split('\n'))
        lines.push_back(line.toStdString());
    lines.pop_back(); // the unfinished rest
    return lines;
}

void Recorder::LinkExecute(const QString &commandText)
{
    onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    texts.append(commandText);
    if (during) {
        const std::function<void()> step = std::move(during);
        during = nullptr;
        step();
    }
}

bool Recorder::WaitFor(qsizetype count)
{
    return QTest::qWaitFor([&] { return texts.size() >= count; }, SafetyMs);
}

void InstanceChannelLocalTest::SetUp()
{
    ASSERT_TRUE(QFile::exists(peerProgram()))
        << "instance_peer is missing: tests/CMakeLists.txt must add_subdirectory("
           "platform/instance_peer)";
    ASSERT_TRUE(m_runtime.isValid());
    m_guard = std::make_unique<RuntimeDirGuard>(
        GetParam() == Place::RuntimeFolder ? m_runtime.path() : QString());
    m_name = uniqueName();
}

std::unique_ptr<InstanceChannelLocal> InstanceChannelLocalTest::Listening(Recorder &recorder)
{
    auto channel = std::make_unique<InstanceChannelLocal>(m_name);
    EXPECT_EQ(channel->IsAbstract(), Abstract());
    EXPECT_FALSE(channel->SendToRunning(QStringLiteral("nobody is running")));
    EXPECT_TRUE(channel->Listen(&recorder));
    return channel;
}

void InstanceChannelLocalTest::HandOver(const QString &text)
{
    auto peer = Peer::Start(m_name, text);
    ASSERT_TRUE(peer->Finish());
    EXPECT_EQ(peer->Output(), Lines{"handed"}) << text.toStdString();
    EXPECT_EQ(peer->ExitCode(), 0);
}

void InstanceChannelLocalTest::ExpectDeliveredThenMarker(Recorder &recorder, QStringList expected)
{
    const QString marker = QStringLiteral("marker.ply");
    HandOver(marker);
    expected.append(marker);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.texts.contains(marker); }, SafetyMs));
    EXPECT_EQ(Utf8(recorder.texts), Utf8(expected));
}

void InstanceChannelLocalTest::LeaveDeadPlayer()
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

// Every case of the suite, in whichever file it is, runs in both places.
INSTANTIATE_TEST_SUITE_P(InstanceChannel, InstanceChannelLocalTest,
                         ::testing::Values(Place::RuntimeFolder, Place::AbstractName),
                         [](const ::testing::TestParamInfo<Place> &param) {
                             return param.param == Place::RuntimeFolder ? "RuntimeFolder"
                                                                        : "AbstractName";
                         });

} // namespace InstanceChannelTest
