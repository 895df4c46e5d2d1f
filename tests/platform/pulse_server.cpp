#include "pulse_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

// Safety limit only: a server is ready in about 0.1 s.
constexpr int SafetyMs = 20000;

} // namespace

bool PulseInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
}

std::vector<unsigned> ChannelVolumes(const QString &pactlOutput)
{
    std::vector<unsigned> volumes;
    const QString first = pactlOutput.section(QLatin1Char('\n'), 0, 0);
    static const QRegularExpression value(QStringLiteral(":\\s*(\\d+)\\s*/"));
    for (auto match = value.globalMatch(first); match.hasNext();)
        volumes.push_back(match.next().captured(1).toUInt());
    return volumes;
}

PulseServer::PulseServer()
{
    m_home = m_root.path() + QStringLiteral("/home");
    m_runtime = m_root.path() + QStringLiteral("/runtime");
    for (const QString &dir : {m_home, m_runtime}) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("HOME"), m_home);
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    // No session bus and no display: the server must not start a bus (dbus
    // autolaunch) that would outlive the test.
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                         QStringLiteral("unix:path=") + m_runtime + QStringLiteral("/no-bus"));
    for (const char *name : {"PULSE_SERVER", "DISPLAY", "WAYLAND_DISPLAY"})
        m_environment.remove(QLatin1String(name));
}

QString PulseServer::sinkModule(const QString &sink) const
{
    return QStringLiteral("module-pipe-sink sink_name=%1 file=%2/%1.fifo "
                          "use_system_clock_for_timing=yes")
        .arg(sink, m_runtime);
}

bool PulseServer::start(const QStringList &sinks)
{
    QStringList arguments{QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--system=false"), QStringLiteral("-n")};
    for (const QString &sink : sinks)
        arguments << QStringLiteral("-L") << sinkModule(sink);
    arguments << QStringLiteral("-L") << QStringLiteral("module-native-protocol-unix");
    m_server.setProcessEnvironment(m_environment);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(QStringLiteral("pulseaudio"), arguments);
    if (!m_server.waitForStarted(SafetyMs))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!pactl({QStringLiteral("info")})) {
        if (m_server.state() != QProcess::Running || waited.hasExpired(SafetyMs)) {
            std::fprintf(stderr, "pulseaudio did not come up: %s\n",
                         m_server.readAll().constData());
            return false;
        }
        QThread::msleep(50);
    }
    return sinks.isEmpty() || pactl({QStringLiteral("set-default-sink"), sinks.first()});
}

void PulseServer::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_server.processId()), SIGCONT);
    m_server.kill();
    m_server.waitForFinished(SafetyMs);
}

bool PulseServer::exit()
{
    if (!pactl({QStringLiteral("exit")}))
        return false;
    return m_server.waitForFinished(SafetyMs);
}

void PulseServer::freeze()
{
    ::kill(pid_t(m_server.processId()), SIGSTOP);
}

void PulseServer::thaw()
{
    ::kill(pid_t(m_server.processId()), SIGCONT);
}

bool PulseServer::unloadSink(const QString &sink)
{
    QString modules;
    if (!pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")},
               &modules))
        return false;
    const QString name = QStringLiteral("sink_name=") + sink + u' ';
    for (const QString &line : modules.split(u'\n')) {
        if (line.contains(name))
            return pactl({QStringLiteral("unload-module"), line.section(u'\t', 0, 0)});
    }
    return false;
}

bool PulseServer::loadSink(const QString &sink)
{
    return pactl(QStringList{QStringLiteral("load-module")} +
                 sinkModule(sink).split(u' ', Qt::SkipEmptyParts)) &&
           pactl({QStringLiteral("set-default-sink"), sink});
}

bool PulseServer::pactl(const QStringList &arguments, QString *output)
{
    QProcess tool;
    tool.setProcessEnvironment(m_environment);
    tool.start(QStringLiteral("pactl"), arguments);
    if (!tool.waitForFinished(SafetyMs)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput());
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

std::vector<unsigned> PulseServer::sinkVolumes(const QString &sink)
{
    QString output;
    if (!pactl({QStringLiteral("get-sink-volume"), sink}, &output))
        return {};
    return ChannelVolumes(output);
}

std::vector<bool> PulseServer::streamsCorked()
{
    QString output;
    std::vector<bool> corked;
    if (!pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}, &output))
        return corked;
    static const QRegularExpression flag(QStringLiteral("^\\s*Corked:\\s*(\\w+)"),
                                         QRegularExpression::MultilineOption);
    for (auto match = flag.globalMatch(output); match.hasNext();)
        corked.push_back(match.next().captured(1) == QLatin1String("yes"));
    return corked;
}
