// Starts a program and reports how long it took until its first top-level
// window was mapped, without polling: it sleeps in poll() on the X connection
// (structure events of the root window) and on a pidfd of the program.
//
//   map_watch PROGRAM [ARGS...]
//
// Prints, each on a line of its own as it happens:
//   start <pid> <t0>     the program was forked; t0 is CLOCK_MONOTONIC in
//                        seconds, taken just before the fork
//   mapped <seconds>     its first managed top-level window was mapped, in
//                        seconds since t0
//   exited <status>      the program ended before any window of it was mapped
// The program's standard output goes to map_watch's standard error.
// After "mapped" it leaves the display alone and waits for the program, so
// the program stays its child; the exit status is the program's (128 + signal
// when a signal ended it).
//
// A window is the program's when its _NET_WM_PID is the program's pid. Under
// a reparenting window manager the client is first reparented into a frame
// and the frame is mapped on the root; without one the client itself is
// mapped on the root. Override-redirect windows (menus, tooltips) and windows
// reparented into something other than a frame of the root (tray icons) do
// not count.

#include <xcb/xcb.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <set>

namespace {

double Now()
{
    timespec ts = {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr),
        &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window's _NET_WM_PID, or -1.
long WindowPid(xcb_connection_t *c, xcb_window_t window, xcb_atom_t pidAtom)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return -1;
    return long(*static_cast<const uint32_t *>(xcb_get_property_value(reply.get())));
}

int ExitCode(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}

int WaitChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return 1;
    }
    return ExitCode(status);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: map_watch PROGRAM [ARGS...]\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "map_watch: cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so the selection is in force before the program starts.
    if (std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(
            xcb_request_check(
                c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask)),
            &free);
        error) {
        std::fprintf(stderr, "map_watch: cannot watch the root window\n");
        return 2;
    }
    const int xFd = xcb_get_file_descriptor(c);
    fcntl(xFd, F_SETFD, FD_CLOEXEC);

    const double t0 = Now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("map_watch: fork");
        return 2;
    }
    if (pid == 0) {
        // Our standard output carries the reports; the program's goes with
        // its errors.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(argv[1], argv + 1);
        std::perror("map_watch: exec");
        _exit(127);
    }
    std::printf("start %d %.6f\n", int(pid), t0);
    std::fflush(stdout);

    const int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    std::set<xcb_window_t> frames; // frames that hold a window of the program
    double mappedAt = -1;
    while (mappedAt < 0) {
        while (xcb_generic_event_t *raw = xcb_poll_for_event(c)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(raw, &free);
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_REPARENT_NOTIFY) {
                const auto *e = reinterpret_cast<const xcb_reparent_notify_event_t *>(raw);
                if (e->event == root && e->parent != root &&
                    WindowPid(c, e->window, pidAtom) == pid)
                    frames.insert(e->parent);
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *e = reinterpret_cast<const xcb_map_notify_event_t *>(raw);
                if (e->event != root || e->override_redirect)
                    continue;
                if (frames.count(e->window) || WindowPid(c, e->window, pidAtom) == pid) {
                    mappedAt = Now() - t0;
                    break;
                }
            }
        }
        if (mappedAt >= 0)
            break;
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "map_watch: lost the display\n");
            break;
        }
        pollfd fds[2] = {{xFd, POLLIN, 0}, {pidFd, POLLIN, 0}};
        const int count = pidFd >= 0 ? 2 : 1;
        if (poll(fds, nfds_t(count), -1) < 0 && errno != EINTR)
            break;
        if (count == 2 && (fds[1].revents & POLLIN)) {
            const int code = WaitChild(pid);
            std::printf("exited %d\n", code);
            return code == 0 ? 1 : code;
        }
    }
    if (mappedAt >= 0)
        std::printf("mapped %.6f\n", mappedAt);
    std::fflush(stdout);
    xcb_disconnect(c);
    if (pidFd >= 0)
        close(pidFd);
    return WaitChild(pid);
}
