#include "playlist/mapped_bytes.h"

#include <QFileDevice>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// One guarded range, a whole mapping (it begins on a page boundary). Base is
// null while the slot holds no range; the handler reads the slots of every
// thread, so all of it is lock-free atomics.
struct Guard
{
    std::atomic<bool> taken{false};
    std::atomic<char *> base{nullptr};
    std::atomic<std::size_t> length{0};
    std::atomic<bool> lost{false};
};

constexpr int GuardCount = 8;
std::array<Guard, GuardCount> guards;
std::uintptr_t pageMask = 0; // set before the handler is installed
struct sigaction previous = {};

// Runs on the thread whose read faulted, inside the signal: only
// async-signal-safe work (mmap is, in practice, on Linux).
void OnBus(int Signal, siginfo_t *Info, void *Context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(Info->si_addr);
    for (Guard &guard : guards) {
        char *base = guard.base.load(std::memory_order_acquire);
        const std::size_t length = guard.length.load(std::memory_order_acquire);
        const auto begin = reinterpret_cast<std::uintptr_t>(base);
        if (base == nullptr || address < begin || address - begin >= length)
            continue;
        const std::size_t page = (address & pageMask) - begin;
        const int savedErrno = errno;
        void *zeros = mmap(base + page, length - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        errno = savedErrno;
        if (zeros != MAP_FAILED) {
            guard.lost.store(true, std::memory_order_release);
            return; // the read is made again, and finds zeros
        }
        break;
    }
    // Not a guarded read: whatever was there before decides.
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(Signal, Info, Context);
    } else if (previous.sa_handler == SIG_IGN) {
        sigaction(SIGBUS, &previous, nullptr);
    } else if (previous.sa_handler == SIG_DFL) {
        // Ends the program as the signal would have, once this returns.
        sigaction(SIGBUS, &previous, nullptr);
        raise(SIGBUS);
    } else {
        previous.sa_handler(Signal);
    }
}

bool InstallHandler()
{
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        pageMask = ~(std::uintptr_t(sysconf(_SC_PAGESIZE)) - 1);
        struct sigaction action = {};
        action.sa_sigaction = OnBus;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        installed = sigaction(SIGBUS, &action, &previous) == 0;
    });
    return installed;
}

int TakeSlot()
{
    for (int i = 0; i < GuardCount; ++i) {
        bool expected = false;
        if (guards[i].taken.compare_exchange_strong(expected, true))
            return i;
    }
    return -1;
}

} // namespace

MappedBytes::MappedBytes(QFileDevice &File)
{
    const int descriptor = File.handle();
    const qint64 size = File.size();
    const qint64 from = File.pos();
    if (descriptor < 0 || File.isSequential() || size - from < MinSize ||
        size >= qint64(std::numeric_limits<qsizetype>::max()) || !InstallHandler())
        return;
    m_slot = TakeSlot();
    if (m_slot < 0)
        return;
    void *base = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (base == MAP_FAILED) {
        guards[m_slot].taken.store(false);
        m_slot = -1;
        return;
    }
    m_base = base;
    m_length = qsizetype(size);
    Guard &guard = guards[m_slot];
    guard.lost.store(false, std::memory_order_relaxed);
    guard.length.store(std::size_t(size), std::memory_order_release);
    guard.base.store(static_cast<char *>(base), std::memory_order_release);
    m_bytes = QByteArrayView(static_cast<const char *>(base) + from, qsizetype(size - from));
    File.seek(size);
}

MappedBytes::~MappedBytes()
{
    if (m_slot < 0)
        return;
    Guard &guard = guards[m_slot];
    guard.base.store(nullptr, std::memory_order_release);
    guard.length.store(0, std::memory_order_release);
    munmap(m_base, size_t(m_length));
    guard.taken.store(false, std::memory_order_release);
}

bool MappedBytes::Lost() const
{
    return m_slot >= 0 && guards[m_slot].lost.load(std::memory_order_acquire);
}
