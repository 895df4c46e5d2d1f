#include "session_end_watch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <X11/ICE/ICElib.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the loop.
std::array<int, 2> g_pipe{-1, -1};

// Never readable: the read end of a pipe whose write end stays open. A dead
// session manager connection's descriptor is replaced by it, so the notifier
// Qt keeps on that descriptor never fires again.
std::array<int, 2> g_quiet{-1, -1};

// The end for the loop to read; 0 stands for the session manager's loss.
void PostEnd(unsigned char byte)
{
    // A full pipe already holds an end for the loop to read.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

// libICE's handler for a broken connection (the session manager is gone).
// Its default ends the process; returning leaves the connection marked dead.
extern "C" void OnIceConnectionLost(IceConn connection)
{
    if (g_quiet[0] >= 0)
        ::dup2(g_quiet[0], IceConnectionNumber(connection));
    std::fputs("cantorix: the session manager has gone; ending as at the end of a session\n",
               stderr);
    PostEnd(0);
}

// Signals received, and when the orderly end last moved on (monotonic ms);
// both are read and written in the handler, so lock-free.
std::atomic<int> g_received{0};
std::atomic<long long> g_progressMs{0};
static_assert(std::atomic<long long>::is_always_lock_free);

long long NowMs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

extern "C" void OnSignal(int number)
{
    const int saved = errno;
    const long long now = NowMs();
    if (g_received.fetch_add(1) == 0) {
        g_progressMs = now;
        PostEnd(static_cast<unsigned char>(number));
    } else if (now - g_progressMs.load() > SessionEndWatch::HungEndMs) {
        // The orderly end hangs: the signal's own action ends the process.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
        ::raise(number);
    }
    errno = saved;
}

} // namespace

SessionEndWatch::SessionEndWatch(QObject *parent) : QObject(parent)
{
    g_received = 0;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe.data()) != 0) {
        std::perror("cantorix: no pipe for the end signals");
        g_pipe = {-1, -1};
    } else {
        m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SessionEndWatch::ReadSignal);
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int number : kSignals)
            ::sigaction(number, &action, nullptr);
        if (::pipe2(g_quiet.data(), O_CLOEXEC) == 0)
            IceSetIOErrorHandler(OnIceConnectionLost);
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, &SessionEndWatch::CommitData,
                Qt::DirectConnection);
        app->installEventFilter(this);
    }
}

bool SessionEndWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
        Q_EMIT endNow();
    return QObject::eventFilter(watched, event);
}

SessionEndWatch::~SessionEndWatch()
{
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
    // Back to libICE's default.
    IceSetIOErrorHandler(nullptr);
    for (int &fd : g_quiet) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SessionEndWatch::NoteProgress()
{
    g_progressMs = NowMs();
}

void SessionEndWatch::ReadSignal()
{
    unsigned char byte = 0;
    while (::read(g_pipe[1], &byte, 1) == 1) {
        m_lastSignal = byte;
        Q_EMIT endNow();
    }
}

void SessionEndWatch::CommitData(QSessionManager &manager)
{
    if (!m_save)
        return;
    // Asking for leave to interact waits for the manager's answer.
    const bool mayAsk = manager.allowsInteraction();
    if (!m_save(mayAsk))
        manager.cancel();
}
