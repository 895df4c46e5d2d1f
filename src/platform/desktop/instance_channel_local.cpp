#include "instance_channel_local.h"

#include "unix_socket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qint64 HeaderBytes = 4;
// Normally a lock is held for a few milliseconds; a start that cannot get it
// in this time goes on without it rather than fail to reach a healthy player.
constexpr int LockWaitMs = 1000;
constexpr int LockPollMs = 5;
constexpr int ProbeTimeoutMs = 500;
constexpr int MaxNameLength = 64;

QString applicationPart(const QString &name)
{
    QString part = name.isEmpty() ? QCoreApplication::applicationName() : name;
    if (part.isEmpty())
        part = QStringLiteral("cantorix");
    part.truncate(MaxNameLength);
    for (QChar &c : part) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        if (!plain)
            c = u'_';
    }
    // It names a folder: never "." or "..".
    if (part.startsWith(u'.'))
        part[0] = u'_';
    return part;
}

// $XDG_RUNTIME_DIR/<app>, made private, or empty when the runtime folder is
// missing or not safely ours. A folder someone else can write to could have
// our socket replaced under us.
QString privateRuntimeFolder(const QString &app)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.startsWith('/') || QFile::encodeName(QFile::decodeName(runtime)) != runtime)
        return QString();
    struct stat info = {};
    if (::stat(runtime.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return QString();

    const QByteArray folder = runtime + '/' + QFile::encodeName(app);
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return QString();
    if ((info.st_mode & 077) != 0 && ::chmod(folder.constData(), 0700) != 0)
        return QString();
    return QFile::decodeName(folder);
}

QByteArray frameFor(const QString &commandText)
{
    const QByteArray payload = commandText.toUtf8();
    QByteArray frame(HeaderBytes, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

// Strict UTF-8 (no overlong forms, surrogates or truncated sequences) and no
// NUL. A leading byte-order mark is kept: the text is handed on as sent.
bool decodeRequest(QByteArrayView payload, QString *text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    *text = decoder.decode(payload);
    return !decoder.hasError() && !text->contains(QChar(u'\0'));
}

bool handOver(const QString &address, bool abstract, const QByteArray &frame,
              const QDeadlineTimer &deadline)
{
    const UnixSocket::UniqueFd socket(
        UnixSocket::Connect(QFile::encodeName(address), abstract, deadline));
    // Whoever holds an abstract name might be another user: never tell them
    // what this user opens.
    if (!socket.IsValid() || !UnixSocket::PeerIsUs(socket.Get()))
        return false;
    char answer = 0;
    return UnixSocket::WriteAll(socket.Get(), frame, deadline) &&
           UnixSocket::ReadByte(socket.Get(), &answer, deadline) &&
           answer == InstanceChannelLocal::Ack;
}

enum class Probe
{
    Live,    // something accepted the connection: never replace it
    Dead,    // refused, or gone: a socket file left by a player that died
    Unknown, // busy or odd: treated as live
};

Probe probe(const QString &address, bool abstract)
{
    const UnixSocket::UniqueFd socket(
        UnixSocket::Connect(QFile::encodeName(address), abstract, QDeadlineTimer(ProbeTimeoutMs)));
    if (socket.IsValid())
        return Probe::Live;
    return errno == ECONNREFUSED || errno == ENOENT ? Probe::Dead : Probe::Unknown;
}

bool removeStaleSocket(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(encoded.constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISSOCK(info.st_mode) && ::unlink(encoded.constData()) == 0;
}

} // namespace

// The advisory lock that makes "try the running player, else listen" one step
// among simultaneous starts. With a socket file it is flock() on a file beside
// it; with an abstract name it is a second abstract name, held while bound.
// Either way the system drops it when the process dies.
class InstanceChannelLocal::StartLock
{
public:
    StartLock(QByteArray address, bool abstract)
        : m_address(std::move(address)), m_abstract(abstract)
    {}
    ~StartLock() { Release(); }
    StartLock(const StartLock &) = delete;
    StartLock &operator=(const StartLock &) = delete;

    bool IsHeld() const { return m_fd >= 0; }

    // True when held on return (also when it already was).
    bool Acquire(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            switch (tryOnce()) {
            case Attempt::Held:
                return true;
            case Attempt::Failed:
                return false;
            case Attempt::Busy:
                break;
            }
            if (deadline.hasExpired())
                return false;
            QThread::msleep(LockPollMs);
        }
    }

    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    enum class Attempt
    {
        Held,
        Busy,
        Failed
    };

    Attempt tryOnce()
    {
        if (m_fd >= 0)
            return Attempt::Held;
        return m_abstract ? tryBind() : tryFlock();
    }

    Attempt tryFlock()
    {
        const int fd =
            ::open(m_address.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Attempt::Failed;
        int result;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            m_fd = fd;
            return Attempt::Held;
        }
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Attempt::Busy : Attempt::Failed;
    }

    Attempt tryBind()
    {
        const int fd = UnixSocket::Bind(m_address, true);
        if (fd >= 0) {
            m_fd = fd;
            return Attempt::Held;
        }
        return errno == EADDRINUSE ? Attempt::Busy : Attempt::Failed;
    }

    QByteArray m_address;
    bool m_abstract;
    int m_fd = -1;
};

InstanceChannelLocal::InstanceChannelLocal(const QString &name, QObject *parent) : QObject(parent)
{
    const QString app = applicationPart(name);
    const QString base = app + u'-' + QString::number(::geteuid());
    const QString folder = privateRuntimeFolder(app);
    const QString socketPath = folder + u'/' + base + QStringLiteral(".socket");
    if (!folder.isEmpty() && UnixSocket::Fits(QFile::encodeName(socketPath))) {
        m_address = socketPath;
        m_abstract = false;
        m_lock = std::make_unique<StartLock>(
            QFile::encodeName(folder + u'/' + base + QStringLiteral(".lock")), false);
    } else {
        m_address = base;
        m_abstract = true;
        m_lock =
            std::make_unique<StartLock>(QFile::encodeName(base + QStringLiteral(".lock")), true);
    }
}

InstanceChannelLocal::~InstanceChannelLocal()
{
    if (IsListening()) {
        // Closing removes the socket file; under the lock, so that a start
        // that found this socket dead and bound a new one keeps it.
        m_lock->Acquire(LockWaitMs);
        closeServer();
    }
    m_lock->Release();
    // Its connections go now, while their handlers can still run safely.
    m_connections.clear();
}

bool InstanceChannelLocal::IsListening() const
{
    return m_serverFd >= 0;
}

bool InstanceChannelLocal::SendToRunning(const QString &commandText)
{
    // The running player itself could only time out waiting for its own answer.
    if (IsListening())
        return false;
    const QDeadlineTimer deadline(SendBudgetMs);
    m_lock->Acquire(LockWaitMs);
    if (handOver(m_address, m_abstract, frameFor(commandText), deadline)) {
        m_lock->Release();
        return true;
    }
    // Kept until Listen(): no other start may decide before this one listens.
    return false;
}

bool InstanceChannelLocal::Listen(Listener *listener)
{
    m_listener = listener;
    if (IsListening())
        return true;
    m_lock->Acquire(LockWaitMs);
    const bool listening = openServer();
    m_lock->Release();
    if (!listening) {
        qWarning("cantorix: another player holds %s or it cannot be opened; this one will not "
                 "receive files from later starts",
                 qUtf8Printable(m_address));
    }
    return listening;
}

bool InstanceChannelLocal::openServer()
{
    const QByteArray address = QFile::encodeName(m_address);
    // Never bound over an existing name: a live player's socket is not
    // replaced.
    UnixSocket::UniqueFd server(UnixSocket::Listen(address, m_abstract));
    if (!server.IsValid()) {
        if (errno != EADDRINUSE)
            return false;
        if (probe(m_address, m_abstract) != Probe::Dead)
            return false;
        // Removing a dead player's socket is safe only under the lock: another
        // start could be doing the same and already listening on a new one.
        // Abstract names vanish with their process; a dead one cannot linger.
        if (m_abstract || !m_lock->IsHeld() || !removeStaleSocket(m_address))
            return false;
        server.Reset(UnixSocket::Listen(address, m_abstract));
        if (!server.IsValid())
            return false;
    }
    if (!m_abstract)
        ::chmod(address.constData(), 0600); // the folder is 0700 anyway
    m_serverFd = server.Release();
    m_acceptNotifier = new QSocketNotifier(m_serverFd, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this,
            &InstanceChannelLocal::takePendingConnections);
    return true;
}

void InstanceChannelLocal::closeServer()
{
    delete m_acceptNotifier;
    m_acceptNotifier = nullptr;
    ::close(m_serverFd);
    m_serverFd = -1;
    if (!m_abstract)
        ::unlink(QFile::encodeName(m_address).constData());
}

// One accepted connection: the bytes received so far, and the clock that
// drops it when the request does not come in time.
class InstanceChannelLocal::Connection
{
public:
    explicit Connection(int fd) : Socket(fd) {}
    ~Connection()
    {
        // Deleted later: this may run inside their own signals.
        if (Reader) {
            Reader->setEnabled(false);
            Reader->deleteLater();
        }
        if (Idle) {
            Idle->stop();
            Idle->deleteLater();
        }
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    UnixSocket::UniqueFd Socket;
    QSocketNotifier *Reader = nullptr;
    QTimer *Idle = nullptr;
    QByteArray Received;
};

void InstanceChannelLocal::takePendingConnections()
{
    for (int taken = 0; taken < AcceptsPerWakeUp; ++taken) {
        UnixSocket::UniqueFd socket(UnixSocket::Accept(m_serverFd));
        if (!socket.IsValid())
            return;
        if (!UnixSocket::PeerIsUs(socket.Get()))
            continue;
        const int fd = socket.Get();
        auto connection = std::make_unique<Connection>(socket.Release());
        connection->Reader = new QSocketNotifier(fd, QSocketNotifier::Read);
        connect(connection->Reader, &QSocketNotifier::activated, this,
                [this, fd] { readRequest(fd); });
        // A peer that sends nothing, or too slowly, is dropped: it must not
        // hold resources, and it never blocks other connections meanwhile.
        connection->Idle = new QTimer;
        connection->Idle->setSingleShot(true);
        connect(connection->Idle, &QTimer::timeout, this, [this, fd] {
            // After a busy spell of the main thread the request may be waiting
            // unread while this timer fires first: read before judging.
            readRequest(fd);
            dropConnection(fd);
        });
        connection->Idle->start(IdleTimeoutMs);
        m_connections[fd] = std::move(connection);
    }
}

InstanceChannelLocal::Received InstanceChannelLocal::DecodeRequest(QByteArrayView received,
                                                                   QString *commandText)
{
    if (received.size() < HeaderBytes)
        return Received::Incomplete;
    const quint32 length = qFromBigEndian<quint32>(received.data());
    if (length > quint32(MaxRequestBytes))
        return Received::Refused;
    if (received.size() < HeaderBytes + qint64(length))
        return Received::Incomplete;
    if (!decodeRequest(received.sliced(HeaderBytes, qsizetype(length)), commandText))
        return Received::Refused;
    return Received::Request;
}

void InstanceChannelLocal::readRequest(int fd)
{
    const auto found = m_connections.find(fd);
    if (found == m_connections.end())
        return;
    Connection &connection = *found->second;
    // Never more than one whole request: a longer header is refused below.
    char buffer[4096];
    for (;;) {
        const qint64 room = HeaderBytes + MaxRequestBytes - connection.Received.size();
        if (room <= 0)
            break;
        const ssize_t n = ::read(fd, buffer, size_t(qMin(room, qint64(sizeof(buffer)))));
        if (n > 0) {
            connection.Received.append(buffer, qsizetype(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        // The end of the stream or an error: no more bytes can come.
        QString ignored;
        if (DecodeRequest(connection.Received, &ignored) != Received::Request) {
            dropConnection(fd);
            return;
        }
        break;
    }

    QString commandText;
    const Received state = DecodeRequest(connection.Received, &commandText);
    if (state == Received::Incomplete)
        return;
    if (state == Received::Refused) {
        dropConnection(fd);
        return;
    }
    // The write fails when the sender has already given up; it then goes on
    // as a player of its own, and taking the text too would open it twice.
    const char ack = Ack;
    const bool answered = ::send(fd, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
    dropConnection(fd);
    if (answered) {
        QMetaObject::invokeMethod(
            this, [this, commandText] { deliver(commandText); }, Qt::QueuedConnection);
    }
}

void InstanceChannelLocal::dropConnection(int fd)
{
    m_connections.erase(fd);
}

void InstanceChannelLocal::deliver(const QString &commandText)
{
    if (m_listener)
        m_listener->LinkExecute(commandText);
}
