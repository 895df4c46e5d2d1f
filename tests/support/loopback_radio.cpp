#include "loopback_radio.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr qint64 BurstBytes = 65536;

bool sendAll(int socket, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

bool sendAll(int socket, const QByteArray &bytes)
{
    return sendAll(socket, bytes.constData(), bytes.size());
}

// The request's head, up to the blank line; empty when the peer closed first.
QByteArray readHead(int socket)
{
    QByteArray head;
    char buffer[1024];
    while (!head.contains("\r\n\r\n") && head.size() < 65536) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return {};
        head.append(buffer, got);
    }
    return head;
}

QByteArray page(const char *status, const QByteArray &extra = {})
{
    const QByteArray body = QByteArray("<html><body><h1>") + status + "</h1></body></html>\n";
    return QByteArray("HTTP/1.0 ") + status +
           "\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" + body;
}

} // namespace

LoopbackRadio::LoopbackRadio(QByteArray mp3, int bytesPerSecond)
    : m_mp3(std::move(mp3)), m_bytesPerSecond(std::max(bytesPerSecond, 1000))
{}

LoopbackRadio::~LoopbackRadio()
{
    Stop();
}

QString LoopbackRadio::Url(const char *path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
}

bool LoopbackRadio::Start()
{
    Stop();
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return false;
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_listener = listener;
    m_running = true;
    m_acceptor = std::thread([this, listener] { acceptLoop(listener); });
    return true;
}

void LoopbackRadio::Stop()
{
    if (!m_running.exchange(false))
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ::shutdown(m_listener, SHUT_RDWR);
        for (const int client : m_clients)
            ::shutdown(client, SHUT_RDWR);
    }
    m_acceptor.join();
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const int client : m_clients)
        ::close(client);
    m_clients.clear();
    ::close(m_listener);
    m_listener = -1;
}

void LoopbackRadio::SetTitle(const QString &title)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_title = title;
}

void LoopbackRadio::acceptLoop(int listener)
{
    // Named, so a measure of the process can leave the station out.
    pthread_setname_np(pthread_self(), "loopback-radio");
    while (m_running) {
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running) {
            ::close(client);
            return;
        }
        m_clients.push_back(client);
        m_workers.emplace_back([this, client] { serve(client); });
    }
}

void LoopbackRadio::serve(int client)
{
    pthread_setname_np(pthread_self(), "loopback-radio");
    const QByteArray head = readHead(client);
    const qsizetype space = head.indexOf(' ');
    const QByteArray path = head.mid(space + 1, head.indexOf(' ', space + 1) - space - 1);
    if (path == "/live.mp3") {
        stream(client, head.toLower().contains("icy-metadata: 1"));
    } else if (path == "/500") {
        sendAll(client, page("500 Internal Server Error"));
    } else if (path == "/page.html") {
        sendAll(client, page("200 OK"));
    } else if (path == "/loop") {
        sendAll(client, page("302 Found", "Location: /loop\r\n"));
    } else if (path == "/hang") {
        char byte = 0;
        // Until the player or Stop() closes the connection.
        while (::recv(client, &byte, 1, 0) > 0) {
        }
    } else {
        sendAll(client, page("404 Not Found"));
    }
    ::shutdown(client, SHUT_WR);
}

QByteArray LoopbackRadio::metadata()
{
    QString title;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_title == m_sentTitle)
            return QByteArray(1, '\0');
        title = m_sentTitle = m_title;
    }
    QByteArray text = "StreamTitle='" + title.toUtf8() + "';";
    const qsizetype blocks = std::min<qsizetype>((text.size() + 15) / 16, 255);
    text = text.leftJustified(blocks * 16, '\0', true);
    return char(blocks) + text;
}

void LoopbackRadio::stream(int client, bool icy)
{
    ++m_liveConnections;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_sentTitle.clear();
    }
    QByteArray head = "ICY 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: Loopback Radio\r\n";
    if (icy)
        head += "icy-metaint: " + QByteArray::number(MetaInterval) + "\r\n";
    if (!sendAll(client, head + "\r\n") || m_mp3.isEmpty())
        return;
    // Sent in pieces of MetaInterval bytes, paced to the bitrate after a
    // first burst sent at once, as Icecast's 64 KiB burst on connect.
    const auto started = std::chrono::steady_clock::now();
    qint64 sent = 0;
    qsizetype at = 0;
    while (m_running) {
        QByteArray piece;
        while (piece.size() < MetaInterval) {
            const qsizetype take = std::min(MetaInterval - piece.size(), m_mp3.size() - at);
            piece.append(m_mp3.constData() + at, take);
            at = (at + take) % m_mp3.size();
        }
        if (icy)
            piece += metadata();
        if (!sendAll(client, piece))
            return;
        sent += MetaInterval;
        const auto due =
            started + std::chrono::milliseconds(std::max<qint64>(0, sent - BurstBytes) * 1000 /
                                                m_bytesPerSecond);
        std::this_thread::sleep_until(due);
    }
}
