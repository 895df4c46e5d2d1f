#include "unix_socket.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace UnixSocket {

namespace {

// A socket address as bind and connect take it.
struct Address
{
    sockaddr_un where{};
    socklen_t length = 0;

    const sockaddr *Raw() const { return reinterpret_cast<const sockaddr *>(&where); }
};

// The address of a path or an abstract name; none, with errno ENAMETOOLONG,
// when it does not fit.
std::optional<Address> MakeAddress(const QByteArray &address, bool abstract)
{
    if (!Fits(address)) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    Address made;
    made.where.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0; // the abstract name's leading NUL
    std::memcpy(made.where.sun_path + offset, address.constData(), size_t(address.size()));
    // A path's address includes its terminating NUL; an abstract name's is
    // exactly its bytes.
    made.length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + size_t(address.size()) +
                            (abstract ? 0 : 1));
    return made;
}

int NewSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Waits for events on fd until the deadline; false when they did not come.
bool WaitFor(int fd, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ms = int(qBound(qint64(0), deadline.remainingTime(), qint64(60 * 60 * 1000)));
        const int ready = ::poll(&entry, 1, deadline.isForever() ? -1 : ms);
        if (ready > 0)
            return true;
        if (ready == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR)
            return false;
    }
}

} // namespace

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int UniqueFd::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UniqueFd::Reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool Fits(const QByteArray &address)
{
    // A path needs room for its NUL, an abstract name for the leading one.
    return !address.isEmpty() && address.size() + 1 <= qsizetype(sizeof(sockaddr_un{}.sun_path)) &&
           !address.contains('\0');
}

int Bind(const QByteArray &address, bool abstract)
{
    const std::optional<Address> where = MakeAddress(address, abstract);
    if (!where)
        return -1;
    UniqueFd fd(NewSocket());
    if (!fd.IsValid() || ::bind(fd.Get(), where->Raw(), where->length) != 0)
        return -1;
    return fd.Release();
}

int Listen(const QByteArray &address, bool abstract)
{
    UniqueFd fd(Bind(address, abstract));
    if (!fd.IsValid() || ::listen(fd.Get(), SOMAXCONN) != 0)
        return -1;
    return fd.Release();
}

int Connect(const QByteArray &address, bool abstract, QDeadlineTimer deadline)
{
    const std::optional<Address> where = MakeAddress(address, abstract);
    if (!where)
        return -1;
    UniqueFd fd(NewSocket());
    if (!fd.IsValid())
        return -1;
    // A busy listener's full backlog answers EAGAIN at once on a
    // non-blocking Unix socket: tried again until the deadline.
    for (;;) {
        if (::connect(fd.Get(), where->Raw(), where->length) == 0)
            return fd.Release();
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS) {
            if (!WaitFor(fd.Get(), POLLOUT, deadline))
                return -1;
            int error = 0;
            socklen_t size = sizeof(error);
            if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                return -1;
            if (error != 0) {
                errno = error;
                return -1;
            }
            return fd.Release();
        }
        if (errno != EAGAIN)
            return -1;
        if (deadline.hasExpired()) {
            errno = ETIMEDOUT;
            return -1;
        }
        ::usleep(5000);
    }
}

int Accept(int listening)
{
    for (;;) {
        const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

bool WriteAll(int fd, const QByteArray &bytes, QDeadlineTimer deadline)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && WaitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

bool ReadByte(int fd, char *byte, QDeadlineTimer deadline)
{
    for (;;) {
        const ssize_t n = ::read(fd, byte, 1);
        if (n == 1)
            return true;
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || !WaitFor(fd, POLLIN, deadline))
            return false;
    }
}

bool PeerIsUs(int fd)
{
    ucred cred{};
    socklen_t length = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return length == sizeof(cred) && cred.uid == ::geteuid();
}

} // namespace UnixSocket
