// Prints what the media player costs in CPU time: while nothing plays (it
// should cost nothing and wake nothing) and while it plays one file to its
// end. bench/playback_cost.sh runs it beside gst-launch-1.0.
//
// usage: playback_cost FILE [IDLE_SECONDS]
// The sink is CANTORIX_AUDIO_SINK's, as in the program.

#include "media_player_gst.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

struct Usage
{
    double cpuMs = 0;
    long contextSwitches = 0;
};

Usage usageNow()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_nvcsw + usage.ru_nivcsw};
}

struct EndWaiter : MediaPlayer::Listener
{
    QEventLoop loop;
    QString failure;
    void PlayStateChange(int, int) override { loop.quit(); }
    void PlaybackFailed(const QString &reason) override
    {
        failure = reason;
        loop.quit();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: playback_cost FILE [IDLE_SECONDS]\n");
        return 2;
    }
    const int idleSeconds = args.size() > 2 ? args.at(2).toInt() : 10;

    MediaPlayerGst player;
    EndWaiter waiter;
    player.SetListener(&waiter);

    QElapsedTimer wall;
    wall.start();
    const Usage beforePlay = usageNow();
    QString error;
    if (!player.SetFileName(args.at(1), &error) || !player.Play(&error)) {
        std::fprintf(stderr, "cannot play: %s\n", qUtf8Printable(error));
        return 1;
    }
    waiter.loop.exec();
    if (!waiter.failure.isEmpty()) {
        std::fprintf(stderr, "failed while playing: %s\n", qUtf8Printable(waiter.failure));
        return 1;
    }
    const Usage afterPlay = usageNow();
    const double playedMs = double(wall.elapsed());
    std::printf("cantorix playing: %8.1f ms CPU over %.1f s (%.2f %% of one core), "
                "GStreamer initialisation included\n",
                afterPlay.cpuMs - beforePlay.cpuMs, playedMs / 1000.0,
                100.0 * (afterPlay.cpuMs - beforePlay.cpuMs) / playedMs);

    // The file has ended, so the pipeline is down: idle as in the tray.
    QEventLoop idle;
    QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
    const Usage beforeIdle = usageNow();
    idle.exec();
    const Usage afterIdle = usageNow();
    std::printf("cantorix idle:    %8.1f ms CPU over %d s, %ld context switches\n",
                afterIdle.cpuMs - beforeIdle.cpuMs, idleSeconds,
                afterIdle.contextSwitches - beforeIdle.contextSwitches);
    return 0;
}
