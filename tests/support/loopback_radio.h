#pragma once
// LoopbackRadio: a small HTTP server on 127.0.0.1 for the stream tests,
// standing in for a station and for the ways a station goes wrong.
//
// Paths it answers:
//   /live.mp3  the given MP3 bytes over and over, at about real time (the
//              bitrate given), as an endless stream with no length; a client
//              that sends "Icy-MetaData: 1" gets ICY metadata every
//              MetaInterval bytes with the title set by SetTitle()
//   /404, /500 that status, with a small HTML body
//   /page.html an HTML page (200, text/html)
//   /loop      a redirect to itself, for ever
//   /hang      reads the request and never answers
// Anything else is 404.
//
// Stop() closes the listening socket and every connection (a station whose
// server went away); Start() listens again on the same port.
//
// The server runs on threads of its own, named "loopback-radio"; every
// public call is safe from the test's thread. Nothing leaves the machine.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LoopbackRadio
{
public:
    static constexpr int MetaInterval = 4096;

    // mp3: the bytes the stream repeats; bytesPerSecond: how fast it sends.
    LoopbackRadio(QByteArray mp3, int bytesPerSecond);
    ~LoopbackRadio();
    LoopbackRadio(const LoopbackRadio &) = delete;
    LoopbackRadio &operator=(const LoopbackRadio &) = delete;

    // Listens (again) on the port of the first start; false when it cannot.
    bool Start();
    void Stop();
    quint16 Port() const { return m_port; }
    QString Url(const char *path) const;

    void SetTitle(const QString &title);
    // Connections to /live.mp3 accepted so far.
    int LiveConnections() const { return m_liveConnections.load(); }

private:
    void acceptLoop(int listener);
    void serve(int client);
    void stream(int client, bool icy);
    QByteArray metadata();

    const QByteArray m_mp3;
    const int m_bytesPerSecond;
    quint16 m_port = 0;
    std::mutex m_mutex;
    int m_listener = -1;
    std::vector<int> m_clients;
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_liveConnections{0};
    QString m_title;
    QString m_sentTitle;
};
