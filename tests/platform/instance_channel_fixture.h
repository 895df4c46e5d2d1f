#pragma once
// Both ends of the instance channel as real processes: instance_peer playing
// later starts, raw clients and another user, a listener that records what it
// is handed, and the fixture that runs each case with the socket in a private
// runtime folder and under an abstract name.

#include "instance_channel_local.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace InstanceChannelTest {

// Safety limits only: every step normally takes milliseconds (or the
// channel's own 1 s and 2 s limits).
inline constexpr int SafetyMs = 20000;

QString peerProgram();
QString uniqueName();
QByteArray frame(quint32 declaredLength, const QByteArray &body);
QByteArray frame(const QByteArray &body);

// Readable failure messages: gtest prints std::string, not QString.
std::vector<std::string> Utf8(const QStringList &texts);

using Lines = std::vector<std::string>;

// Sets or clears XDG_RUNTIME_DIR for this process (and the peers it starts)
// and puts the old value back.
class RuntimeDirGuard
{
public:
    explicit RuntimeDirGuard(const QString &path);
    ~RuntimeDirGuard();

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
                                       bool together = false);
    static std::unique_ptr<Peer> Raw(const InstanceChannelLocal &channel, const QByteArray &bytes,
                                     bool asNobody = false);
    static std::unique_ptr<Peer> Squat(const InstanceChannelLocal &channel);

    // input: written to the peer's standard input, which is then closed; none
    // keeps it open until CloseInput().
    Peer(const QStringList &args, std::optional<QByteArray> input, bool asNobody = false);
    ~Peer();

    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    bool Finish();
    int ExitCode() const { return m_process.exitCode(); }
    void CloseInput() { m_process.closeWriteChannel(); }
    void Go() { m_process.write("\n"); }
    void Kill(); // SIGKILL: no chance to clean up
    QProcess &Process() { return m_process; }

    bool HasLine(const std::string &line);
    bool WaitForLine(const std::string &line);
    // The lines the peer has printed so far.
    Lines Output();

private:
    QProcess m_process;
    QByteArray m_output;
};

class Recorder : public InstanceChannel::Listener
{
public:
    void LinkExecute(const QString &commandText) override;
    bool WaitFor(qsizetype count);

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
    void SetUp() override;
    void TearDown() override { m_guard.reset(); }

    bool Abstract() const { return GetParam() == Place::AbstractName; }

    // Makes this process the running player.
    std::unique_ptr<InstanceChannelLocal> Listening(Recorder &recorder);
    // A later start that must hand its text over.
    void HandOver(const QString &text);
    // Hands over a last text and checks that exactly the expected texts came
    // before it: what was refused was not delivered late either.
    void ExpectDeliveredThenMarker(Recorder &recorder, QStringList expected);
    // A player that listened and was then killed, leaving its socket behind.
    void LeaveDeadPlayer();

    QTemporaryDir m_runtime;
    std::unique_ptr<RuntimeDirGuard> m_guard;
    QString m_name;
};

} // namespace InstanceChannelTest
