#pragma once
// InstanceChannelLocal: the instance channel on a local (Unix domain) socket
// per user (D9).
//
// Where. The socket is <runtime>/<app>/<app>-<uid>.socket with the lock file
// <app>-<uid>.lock beside it, where <runtime> is $XDG_RUNTIME_DIR and <app> the
// application name (or the name given to the constructor). <runtime> is used
// only when it is an absolute path to a folder of ours that nobody else may
// enter (as the XDG rules require); the folder <app> is made 0700 and the
// socket file 0600. Otherwise (unset, someone else's, too open, or a path too
// long for a socket address) the socket is the abstract name "<app>-<uid>",
// and the lock is the abstract name "<app>-<uid>.lock", held by binding it.
// Abstract names are open to every user, so both ends check that the other
// end runs as our user (SO_PEERCRED) and drop anyone else unread.
//
// Wire format. The sender writes a 4-byte big-endian length, then that many
// bytes of UTF-8; the running player answers the single byte Ack once it has
// taken the text, then closes. A request is refused (closed without an
// answer, nothing delivered) when its length exceeds MaxRequestBytes, its
// bytes are not valid UTF-8, it holds a NUL character, or it is not complete
// within IdleTimeoutMs of being accepted. One request per connection. The
// text is delivered to the listener, queued on the main thread, only after
// the acknowledgement has been written; a sender that gave up before (see
// below) makes that write fail, and its text is then not delivered.
//
// Start-up race. SendToRunning() takes the lock before it tries the running
// player and keeps it when it returns false, until Listen() has opened the
// socket (or failed), so that of several starts at one moment exactly one
// becomes the running player and the others hand their texts to it. Call
// Listen() right after a false SendToRunning(): other starts wait on the lock
// meanwhile. The running player also takes the lock (waiting a second at
// most) to close its socket, because closing removes the socket file, and it
// must not remove the file of a newer player that found this one dead.
//
// A hung running player. SendToRunning() gives up after SendBudgetMs in all
// (lock, connect, write, answer) and returns false; the start then runs as a
// player of its own with its own command line, and Listen() returns false
// because the old player's socket still answers: a live socket is never
// removed or replaced. The old player does not take the abandoned text when it
// wakes up, so the file is not opened twice.
//
// Main thread only. The listener is not owned.

#include "services/instance_channel.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QSocketNotifier;

class InstanceChannelLocal : public QObject, public InstanceChannel
{
    Q_OBJECT

public:
    static constexpr char Ack = 0x06;
    static constexpr int MaxRequestBytes = 64 * 1024;
    static constexpr int IdleTimeoutMs = 1000;
    static constexpr int SendBudgetMs = 2000;
    // Connections taken per wake-up of the event loop: a flood of them (a
    // stranger connecting in a loop under a shared name) never keeps the
    // loop from the window's work; the rest wait for the next pass.
    static constexpr int AcceptsPerWakeUp = 16;

    // name: the application part of the socket's name; empty means the
    // application name ("cantorix" when there is none). Characters outside
    // [A-Za-z0-9._-] become '_'. Tests pass private names. The location is
    // chosen here, from $XDG_RUNTIME_DIR as it is now.
    explicit InstanceChannelLocal(const QString &name = QString(), QObject *parent = nullptr);
    ~InstanceChannelLocal() override;

    // Where the bytes a connection has received so far stand.
    enum class Received
    {
        Incomplete, // more bytes may still make a request
        Refused,    // no more bytes can: the connection is dropped
        Request,    // a whole, valid request starts the bytes
    };
    // Judges received by the wire format above; with Request the text goes
    // to *commandText. Bytes after the request are not looked at. Pure.
    static Received DecodeRequest(QByteArrayView received, QString *commandText);

    bool SendToRunning(const QString &commandText) override;
    bool Listen(Listener *listener) override;

    // The socket's address: a file path, or an abstract name without its
    // leading NUL when IsAbstract().
    QString Address() const { return m_address; }
    bool IsAbstract() const { return m_abstract; }
    bool IsListening() const;
    // Connections taken and not yet answered or dropped.
    int OpenConnections() const { return int(m_connections.size()); }

private:
    class StartLock;
    class Connection;

    bool openServer();
    void closeServer();
    void takePendingConnections();
    void readRequest(int fd);
    void dropConnection(int fd);
    void deliver(const QString &commandText);

    QString m_address;
    bool m_abstract = true;
    std::unique_ptr<StartLock> m_lock;
    int m_serverFd = -1;                                      // owned; -1 while not listening
    QSocketNotifier *m_acceptNotifier = nullptr;              // owned
    std::map<int, std::unique_ptr<Connection>> m_connections; // by descriptor
    Listener *m_listener = nullptr;
};
