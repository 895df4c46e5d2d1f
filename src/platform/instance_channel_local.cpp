#include "instance_channel_local.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QVariant>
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
constexpr char HandledProperty[] = "cantorixHandled";

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(
        qBound(qint64(0), deadline.remainingTime(), qint64(InstanceChannelLocal::SendBudgetMs)));
}

// The user the other end of a connected Unix socket ran as when it connected
// (or listened). Abstract names are open to every user, so this check is the
// only thing that keeps two users' players apart there.
bool peerIsUs(qintptr socketDescriptor)
{
    ucred cred{};
    socklen_t length = sizeof(cred);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return length == sizeof(cred) && cred.uid == ::geteuid();
}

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

bool fitsSocketAddress(const QString &path)
{
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un{}.sun_path));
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
    QLocalSocket socket;
    if (abstract)
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(address);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return false;
    // Whoever holds an abstract name might be another user: never tell them
    // what this user opens.
    if (!peerIsUs(socket.socketDescriptor()))
        return false;
    socket.write(frame);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(deadline)))
            return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(remainingMs(deadline)))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == InstanceChannelLocal::Ack;
}

enum class Probe
{
    Live,    // something accepted the connection: never replace it
    Dead,    // refused, or gone: a socket file left by a player that died
    Unknown, // busy or odd: treated as live
};

Probe probe(const QString &address, bool abstract)
{
    QLocalSocket socket;
    if (abstract)
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(address);
    if (socket.waitForConnected(ProbeTimeoutMs))
        return Probe::Live;
    switch (socket.error()) {
    case QLocalSocket::ConnectionRefusedError:
    case QLocalSocket::ServerNotFoundError:
        return Probe::Dead;
    default:
        return Probe::Unknown;
    }
}

bool removeStaleSocket(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(encoded.constData(), &info) != 0)
        return errno == ENOENT;
    return S_ISSOCK(info.st_mode) && ::unlink(encoded.constData()) == 0;
}

class PeerCheckedServer : public QLocalServer
{
public:
    using QLocalServer::QLocalServer;

protected:
    void incomingConnection(quintptr socketDescriptor) override
    {
        if (!peerIsUs(qintptr(socketDescriptor))) {
            ::close(int(socketDescriptor));
            return;
        }
        QLocalServer::incomingConnection(socketDescriptor);
    }
};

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
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_address.size() + 1 > qsizetype(sizeof(address.sun_path)))
            return Attempt::Failed;
        std::memcpy(address.sun_path + 1, m_address.constData(), size_t(m_address.size()));
        const auto length =
            socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(m_address.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Attempt::Failed;
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0) {
            m_fd = fd;
            return Attempt::Held;
        }
        const bool busy = errno == EADDRINUSE;
        ::close(fd);
        return busy ? Attempt::Busy : Attempt::Failed;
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
    if (!folder.isEmpty() && fitsSocketAddress(socketPath)) {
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

    m_server = new PeerCheckedServer(this);
    // Never an access option: those make Qt rename a fresh socket over the
    // name, which would replace a live player's socket.
    m_server->setSocketOptions(m_abstract ? QLocalServer::AbstractNamespaceOption
                                          : QLocalServer::NoOptions);
    connect(m_server, &QLocalServer::newConnection, this,
            &InstanceChannelLocal::takePendingConnections);
}

InstanceChannelLocal::~InstanceChannelLocal()
{
    if (m_server->isListening()) {
        // Closing removes the socket file; under the lock, so that a start
        // that found this socket dead and bound a new one keeps it.
        m_lock->Acquire(LockWaitMs);
        m_server->close();
    }
    m_lock->Release();
    // Its connections go now, while their handlers can still run safely.
    delete m_server;
}

bool InstanceChannelLocal::IsListening() const
{
    return m_server->isListening();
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
    if (!m_server->listen(m_address)) {
        if (m_server->serverError() != QAbstractSocket::AddressInUseError)
            return false;
        if (probe(m_address, m_abstract) != Probe::Dead)
            return false;
        // Removing a dead player's socket is safe only under the lock: another
        // start could be doing the same and already listening on a new one.
        // Abstract names vanish with their process; a dead one cannot linger.
        if (m_abstract || !m_lock->IsHeld() || !removeStaleSocket(m_address))
            return false;
        if (!m_server->listen(m_address))
            return false;
    }
    if (!m_abstract)
        ::chmod(QFile::encodeName(m_address).constData(), 0600); // the folder is 0700 anyway
    return true;
}

void InstanceChannelLocal::takePendingConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setReadBufferSize(HeaderBytes + MaxRequestBytes);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A peer that sends nothing, or too slowly, is dropped: it must not
        // hold resources, and it never blocks other connections meanwhile.
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, socket] {
            // After a busy spell of the main thread the request may be waiting
            // unread while this timer fires first: read before judging.
            socket->waitForReadyRead(0);
            if (!socket->property(HandledProperty).toBool())
                dropConnection(socket);
        });
        timer->start(IdleTimeoutMs);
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

void InstanceChannelLocal::readRequest(QLocalSocket *socket)
{
    if (socket->property(HandledProperty).toBool())
        return;
    // The header alone until it says the whole frame is here, so a request
    // that arrives in many pieces is not copied again for each.
    const QByteArray header = socket->peek(HeaderBytes);
    QString commandText;
    Received state = DecodeRequest(header, &commandText);
    if (state == Received::Incomplete && header.size() == HeaderBytes) {
        const qint64 frame = HeaderBytes + qFromBigEndian<quint32>(header.constData());
        if (socket->bytesAvailable() < frame)
            return;
        state = DecodeRequest(socket->read(frame), &commandText);
    }
    if (state == Received::Incomplete)
        return;
    if (state == Received::Refused) {
        dropConnection(socket);
        return;
    }

    socket->setProperty(HandledProperty, true);
    socket->putChar(Ack);
    // The write fails when the sender has already given up; it then goes on
    // as a player of its own, and taking the text too would open it twice.
    const bool answered = socket->flush() && socket->bytesToWrite() == 0;
    socket->disconnectFromServer();
    if (answered) {
        QMetaObject::invokeMethod(
            this, [this, commandText] { deliver(commandText); }, Qt::QueuedConnection);
    }
}

void InstanceChannelLocal::dropConnection(QLocalSocket *socket)
{
    socket->setProperty(HandledProperty, true);
    socket->abort();
    socket->deleteLater();
}

void InstanceChannelLocal::deliver(const QString &commandText)
{
    if (m_listener)
        m_listener->LinkExecute(commandText);
}
