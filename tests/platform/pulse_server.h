#pragma once
// A PulseAudio server of a test's own, run as the end-to-end tests run it: a
// private HOME and runtime folder, pipe sinks (never module-null-sink, which
// stalls every stream's start) and the native protocol on
// <runtime>/pulse/native, so a server started again after a stop answers at
// the same address. Killed when the object goes. Main thread only.

#include "scoped_env.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

// Whether pulseaudio and pactl are installed.
bool PulseInstalled();

// Every channel's volume of a sink, from pactl's "Volume: front-left: 32768 /
// 50% / ..." line.
std::vector<unsigned> ChannelVolumes(const QString &pactlOutput);

class PulseServer
{
public:
    PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;
    ~PulseServer() { stop(); }

    // Starts the server with these pipe sinks; the first becomes the default.
    // False (with a reason on standard error) when it does not come up.
    bool start(const QStringList &sinks);
    // Kills the server (SIGKILL, as a crash ends it) and waits for its end.
    void stop();
    // Asks the server to quit (pactl exit) and waits for its end; false when
    // it did not.
    bool exit();
    void freeze();
    void thaw();

    // Unloads the module of a pipe sink, or loads one again (made the
    // default); false when pactl failed.
    bool unloadSink(const QString &sink);
    bool loadSink(const QString &sink);

    bool pactl(const QStringList &arguments, QString *output = nullptr);
    std::vector<unsigned> sinkVolumes(const QString &sink);
    // The corked flags of the streams playing to the server, in its order.
    std::vector<bool> streamsCorked();

    QByteArray address() const { return "unix:" + m_runtime.toUtf8() + "/pulse/native"; }
    QString runtime() const { return m_runtime; }
    QByteArray cookie() const { return m_home.toUtf8() + "/.config/pulse/cookie"; }

private:
    QString sinkModule(const QString &sink) const;

    QTemporaryDir m_root;
    QString m_home;
    QString m_runtime;
    QProcessEnvironment m_environment;
    QProcess m_server;
};

// Points this process's libpulse (and GStreamer's pulsesink) at a server
// while it lives.
class PulseClient
{
public:
    explicit PulseClient(const PulseServer &server)
        : m_address("PULSE_SERVER", server.address().constData()),
          // As the program runs under it; without it libpulse makes a
          // runtime folder of its own in /tmp.
          m_runtime("XDG_RUNTIME_DIR", server.runtime().toUtf8().constData()),
          // libpulse makes a cookie file if there is none: keep it out of
          // the HOME of whoever runs the tests.
          m_cookie("PULSE_COOKIE", server.cookie().constData())
    {}

private:
    ScopedEnv m_address;
    ScopedEnv m_runtime;
    ScopedEnv m_cookie;
};
