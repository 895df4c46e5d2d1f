// Opens each file given, plays it for a moment and stops it, ROUNDS times
// over, through the player's own MediaPlayerGst, and reports every open that
// took over 1.5 s or failed. An open still running after 3 s gets the
// threads of this process written to DUMPS/open-N.txt by gdb (when gdb is
// installed and DUMPS is given), so a start that hangs shows where each
// thread waits.
//
//   open_loop ROUNDS [--dumps DUMPS] FILE...
//
// Exit status: 0 when every open succeeded within 1.5 s, 1 otherwise.

#include "media_player_gst.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr qint64 SlowMs = 1500;
constexpr auto DumpAfter = std::chrono::seconds(3);
constexpr qint64 PlayMs = 200;

class Quiet : public MediaPlayer::Listener
{
public:
    void PlayStateChange(int, int) override {}
    void PlaybackFailed(const QString &) override {}
};

// Watches the open under way from its own thread; the main thread is inside
// SetFileName() while it matters.
class HangDumper
{
public:
    explicit HangDumper(QString folder) : m_folder(std::move(folder)), m_thread([this] { run(); })
    {}
    ~HangDumper()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    HangDumper(const HangDumper &) = delete;
    HangDumper &operator=(const HangDumper &) = delete;

    void Opening(int number)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_open = number;
        m_changed.notify_all();
    }
    void Opened() { Opening(0); }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_done) {
            m_changed.wait(lock, [this] { return m_done || m_open != 0; });
            const int number = m_open;
            if (m_done ||
                !m_changed.wait_for(lock, DumpAfter, [&] { return m_done || m_open != number; })) {
                if (!m_done)
                    dump(number);
                m_changed.wait(lock, [&] { return m_done || m_open != number; });
            }
        }
    }
    void dump(int number) const
    {
        if (m_folder.isEmpty())
            return;
        const QString command = QStringLiteral("gdb -p %1 -batch -ex 'thread apply all bt' "
                                               "> '%2/open-%3.txt' 2>&1")
                                    .arg(getpid())
                                    .arg(m_folder)
                                    .arg(number);
        std::fprintf(stderr, "open %d: still opening after 3 s; threads in %s/open-%d.txt\n",
                     number, qPrintable(m_folder), number);
        if (std::system(QFile::encodeName(command).constData()) != 0)
            std::fprintf(stderr, "open %d: gdb could not dump the threads\n", number);
    }

    QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_open = 0;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    bool ok = false;
    const int rounds = args.isEmpty() ? 0 : args.takeFirst().toInt(&ok);
    QString dumps;
    if (args.size() >= 2 && args.first() == QLatin1String("--dumps")) {
        dumps = args.at(1);
        args = args.mid(2);
    }
    if (!ok || rounds < 1 || args.isEmpty()) {
        std::fputs("usage: open_loop ROUNDS [--dumps FOLDER] FILE...\n", stderr);
        return 2;
    }

    MediaPlayerGst player;
    Quiet quiet;
    player.SetListener(&quiet);
    HangDumper dumper(dumps);
    int opens = 0;
    int slow = 0;
    int failed = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &path : std::as_const(args)) {
            ++opens;
            dumper.Opening(opens);
            QElapsedTimer took;
            took.start();
            QString error;
            const bool opened = player.SetFileName(path, &error);
            const qint64 ms = took.elapsed();
            dumper.Opened();
            if (!opened) {
                ++failed;
                std::fprintf(stderr, "open %d (%s) failed after %lld ms: %s\n", opens,
                             qPrintable(path), static_cast<long long>(ms), qPrintable(error));
                continue;
            }
            if (ms > SlowMs) {
                ++slow;
                std::fprintf(stderr, "open %d (%s) took %lld ms\n", opens, qPrintable(path),
                             static_cast<long long>(ms));
            }
            if (player.Play(&error)) {
                QElapsedTimer playing;
                playing.start();
                while (playing.elapsed() < PlayMs) {
                    QCoreApplication::processEvents();
                    QThread::msleep(10);
                }
            }
            player.Stop();
        }
    }
    std::printf("open_loop: %d opens, %d slower than %lld ms, %d failed\n", opens, slow, SlowMs,
                failed);
    return slow == 0 && failed == 0 ? 0 : 1;
}
