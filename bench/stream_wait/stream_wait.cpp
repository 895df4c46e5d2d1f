// What the window's thread waits for while items open, how soon a stream
// sounds, and what a stopped stream costs afterwards, through the player's
// own sound engine (MediaPlayerThread over MediaPlayerGst) in this process:
//
//   stream_wait RUNS TONE.mp3 [--pulse-pid PID]
//
// 1. The longest the main thread went without running its event loop (a
//    5 ms timer's worst lateness) while an item opened, played for a moment
//    and stopped: a local file, a stream from a station on loopback, the
//    local file with the sound server stopped (SIGSTOP; with --pulse-pid),
//    and a station that takes the connection and never answers (Stop after
//    2 s). Target: at most 50 ms, the worst of RUNS runs.
// 2. From the open to the first sound of the station's stream, beside
//    gst-play-1.0 on the same stream, both into a filesink that keeps real
//    time (the first byte written is the first sound). Target: at most 1.2
//    times gst-play-1.0's, medians of RUNS runs.
// 3. Wake-ups of the whole process in the 5 s from 1 s after a stream was
//    stopped (context switches of all its threads). Target: 0.
//
// Exit status: 0 when every target is met, 1 when one is missed, 2 when
// something could not be measured.

#include "loopback_radio.h"
#include "media_player_gst.h"
#include "media_player_thread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 StallTargetMs = 50;
constexpr double FirstSoundTarget = 1.2;
constexpr int TickMs = 5;

class Quiet : public MediaPlayer::Listener
{
public:
    void PlayStateChange(int, int) override {}
    void PlaybackFailed(const QString &) override {}
};

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The worst lateness of a 5 ms timer on this thread while during() runs.
qint64 longestStall(const std::function<void()> &during)
{
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest = std::max(longest, since.restart() - TickMs); });
    ticker.start(TickMs);
    since.start();
    during();
    longest = std::max(longest, since.elapsed() - TickMs);
    return std::max<qint64>(longest, 0);
}

// Opens, plays for playMs (or, with stopAfterMs, has Stop() overtake the
// open after that long), and stops.
void openPlayStop(MediaPlayer &player, const QString &item, int playMs, int stopAfterMs = 0)
{
    if (stopAfterMs > 0)
        QTimer::singleShot(stopAfterMs, [&player] { player.Stop(); });
    QString error;
    if (player.SetFileName(item, &error) && player.Play(&error))
        wait(playMs);
    player.Stop();
}

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

QString fileSink(const QString &path)
{
    return QStringLiteral("filesink sync=true location=\"%1\"").arg(path);
}

bool grows(const QString &path)
{
    return QFileInfo(path).size() > 0;
}

// From the open to the first byte in the sink's file, in ms; -1 on failure.
qint64 ourFirstSound(const QString &url, const QString &out)
{
    QFile::remove(out);
    qputenv("CANTORIX_AUDIO_SINK", fileSink(out).toUtf8());
    MediaPlayerThread player([] { return std::make_unique<MediaPlayerGst>(); });
    Quiet quiet;
    player.SetListener(&quiet);
    QElapsedTimer clock;
    clock.start();
    QString error;
    if (!player.SetFileName(url, &error) || !player.Play(&error))
        return -1;
    while (!grows(out) && clock.elapsed() < 20000)
        wait(2);
    const qint64 ms = grows(out) ? clock.elapsed() : -1;
    player.Stop();
    qunsetenv("CANTORIX_AUDIO_SINK");
    return ms;
}

qint64 gstPlayFirstSound(const QString &url, const QString &out)
{
    QFile::remove(out);
    QProcess play;
    QElapsedTimer clock;
    clock.start();
    play.start(QStringLiteral("gst-play-1.0"),
               {QStringLiteral("--no-interactive"), QStringLiteral("-q"),
                QStringLiteral("--audiosink=") + fileSink(out), url});
    while (!grows(out) && clock.elapsed() < 20000 && play.state() != QProcess::NotRunning)
        wait(2);
    const qint64 ms = grows(out) ? clock.elapsed() : -1;
    play.kill();
    play.waitForFinished();
    return ms;
}

// Context switches of every thread of this process so far but the calling
// one (which measures) and the loopback station's.
long long wakeUps()
{
    long long total = 0;
    const QString self = QString::number(::gettid());
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (task == self || !comm.open(QIODevice::ReadOnly) ||
            comm.readAll().trimmed() == "loopback-radio")
            continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return total;
}

bool row(const char *label, qint64 value, const QString &target, bool met)
{
    std::printf("%-58s %8lld   %s  %s\n", label, static_cast<long long>(value), qPrintable(target),
                met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: stream_wait RUNS TONE.mp3 [--pulse-pid PID]\n");
        return 2;
    }
    const int runs = std::max(1, args.at(1).toInt());
    const QString tone = args.at(2);
    const qint64 pulsePid =
        args.indexOf(QStringLiteral("--pulse-pid")) > 0
            ? args.value(args.indexOf(QStringLiteral("--pulse-pid")) + 1).toLongLong()
            : 0;
    QFile toneFile(tone);
    if (!toneFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "stream_wait: cannot read %s\n", qPrintable(tone));
        return 2;
    }
    LoopbackRadio radio(toneFile.readAll(), 16000);
    if (!radio.Start()) {
        std::fprintf(stderr, "stream_wait: no loopback station\n");
        return 2;
    }
    const QString live = radio.Url("/live.mp3");

    bool met = true;
    std::printf("The window's thread while items open (worst of %d runs; ms)\n", runs);
    {
        MediaPlayerThread player([] { return std::make_unique<MediaPlayerGst>(); });
        Quiet quiet;
        player.SetListener(&quiet);
        struct Case
        {
            const char *label;
            std::function<void()> run;
        };
        const std::vector<Case> cases = {
            {"  longest block: local file", [&] { openPlayStop(player, tone, 500); }},
            {"  longest block: stream", [&] { openPlayStop(player, live, 500); }},
            {"  longest block: sound server stopped",
             [&] {
                 if (pulsePid > 0)
                     ::kill(pid_t(pulsePid), SIGSTOP);
                 openPlayStop(player, tone, 500, 3000);
                 if (pulsePid > 0)
                     ::kill(pid_t(pulsePid), SIGCONT);
             }},
            {"  longest block: server that never answers",
             [&] { openPlayStop(player, radio.Url("/hang"), 500, 2000); }},
        };
        const QString target = QStringLiteral("target <= %1").arg(StallTargetMs);
        for (const Case &c : cases) {
            if (!pulsePid && QByteArray(c.label).contains("stopped"))
                continue;
            qint64 worst = 0;
            for (int i = 0; i < runs; ++i)
                worst = std::max(worst, longestStall(c.run));
            met = row(c.label, worst, target, worst <= StallTargetMs) && met;
        }
    }

    QTemporaryDir folder;
    std::vector<qint64> ours;
    std::vector<qint64> theirs;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(ourFirstSound(live, folder.filePath(QStringLiteral("ours.raw"))));
        theirs.push_back(gstPlayFirstSound(live, folder.filePath(QStringLiteral("theirs.raw"))));
    }
    const qint64 ourMs = median(ours);
    const qint64 theirMs = median(theirs);
    std::printf("\nFirst sound of the stream (median of %d runs; ms)\n", runs);
    row("  gst-play-1.0", theirMs, QStringLiteral("(reference)"), theirMs > 0);
    const bool soundMet = ourMs > 0 && theirMs > 0 && ourMs <= FirstSoundTarget * theirMs;
    met = row("  Cantorix's sound engine", ourMs,
              QStringLiteral("target <= %1 x gst-play-1.0 (%2 x)")
                  .arg(FirstSoundTarget)
                  .arg(theirMs > 0 ? double(ourMs) / double(theirMs) : 0.0, 0, 'f', 2),
              soundMet) &&
          met;

    std::printf("\nIdle after a stream was stopped\n");
    {
        MediaPlayerThread player([] { return std::make_unique<MediaPlayerGst>(); });
        Quiet quiet;
        player.SetListener(&quiet);
        openPlayStop(player, live, 2000);
        wait(1000);
        const long long before = wakeUps();
        // Sleeps without the event loop: this thread's own waking is not counted.
        QThread::sleep(5);
        const long long woke = wakeUps() - before;
        met =
            row("  wake-ups in 5 s, 1 s after Stop", woke, QStringLiteral("target 0"), woke == 0) &&
            met;
    }
    radio.Stop();
    return met ? 0 : 1;
}
