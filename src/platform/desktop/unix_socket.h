#pragma once
// Plain Unix domain stream sockets, with nothing but the C library: the
// instance channel needs a few calls of them, and they cost the program no
// networking library at start.
//
// An address is a file path, or an abstract name (given without its leading
// NUL) when abstract is true. Every socket made here is close-on-exec and
// non-blocking. Functions that return a descriptor return -1 on failure with
// errno set; the caller owns the descriptor (UniqueFd closes it). Any thread.

#include <QByteArray>
#include <QDeadlineTimer>

namespace UnixSocket {

// Owns one descriptor; -1 is "none".
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.Release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

// Whether address fits a socket address (a path's bytes, or the name after
// the abstract NUL).
bool Fits(const QByteArray &address);

// A socket bound to address and listening. EADDRINUSE when the address is
// taken (a live socket, or a file left by a dead one).
int Listen(const QByteArray &address, bool abstract);

// A socket bound to address and nothing more: binding an abstract name holds
// it until the descriptor is closed.
int Bind(const QByteArray &address, bool abstract);

// A connected socket, or -1 when the connection is not made before the
// deadline (ETIMEDOUT) or is refused (ECONNREFUSED, ENOENT for no such file).
int Connect(const QByteArray &address, bool abstract, QDeadlineTimer deadline);

// The next connection waiting on a listening socket (non-blocking), or -1
// (EAGAIN when none waits).
int Accept(int listening);

// Writes all of bytes before the deadline; false when the peer went away or
// the time ran out. Never raises SIGPIPE.
bool WriteAll(int fd, const QByteArray &bytes, QDeadlineTimer deadline);

// One byte read before the deadline into *byte; false at the end of the
// stream, on an error or when the time ran out.
bool ReadByte(int fd, char *byte, QDeadlineTimer deadline);

// Whether the peer of a connected socket runs as this process's user.
bool PeerIsUs(int fd);

} // namespace UnixSocket
