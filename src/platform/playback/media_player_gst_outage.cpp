// MediaPlayerGst when the item's output or source goes away: the sound
// output lost (waited for, the item opened again once it is back) and a
// stream that broke off (connected again), each up to its limit.

#include "media_player_gst.h"

#include "audio_output_probe.h"

#include <QFileInfo>

#include <cstdio>

bool MediaPlayerGst::outputGone(bool sinkFailed, QString *reason)
{
    // The sink's own error is the output's, unless the file already came
    // back once and fails the same way: a sink that opens but cannot play
    // (a full disk under a filesink) is no outage.
    if (sinkFailed && !m_recovered)
        return true;
    const AudioOutputProbe::Result probe = AudioOutputProbe::Run();
    if (probe.available)
        return false;
    *reason = probe.reason;
    return true;
}

void MediaPlayerGst::awaitOutput(const QString &reason)
{
    if (!m_outputWatch.Waiting())
        std::fprintf(stderr, "cantorix: the sound output is gone (%s); waiting up to %d s for it\n",
                     qPrintable(reason), int(m_outputWatch.Limit().count() / 1000));
    m_outputWatch.Await();
}

void MediaPlayerGst::outputBack()
{
    m_callInterrupts = m_interrupts.load();
    QString reason;
    Outcome outcome = open(&reason);
    if (outcome == Outcome::Done) {
        m_recovered = true;
        if (m_playWanted)
            outcome = start(&reason);
    }
    if (outcome == Outcome::NoOutput) {
        m_outputWatch.Await();
        return;
    }
    m_outputWatch.Cancel();
    const char *what = outcome == Outcome::Failed ? "could not start"
                       : m_playWanted             ? "playing"
                                                  : "opened";
    std::fprintf(stderr, "cantorix: the sound output is back; %s %s again\n", what,
                 qPrintable(QFileInfo(m_path).fileName()));
    if (outcome == Outcome::Failed && m_listener)
        m_listener->PlaybackFailed(reason);
}

void MediaPlayerGst::giveUp(const char *what, int seconds, const QString &lastReason,
                            const QString &failure)
{
    release();
    m_playWanted = false;
    std::fprintf(stderr, "cantorix: %s did not come back within %d s (%s)\n", what, seconds,
                 qPrintable(lastReason));
    if (m_listener)
        m_listener->PlaybackFailed(failure);
}

void MediaPlayerGst::outputGaveUp()
{
    const int seconds = int(m_outputWatch.Limit().count() / 1000);
    giveUp("the sound output", seconds, m_outputWatch.LastReason(),
           QStringLiteral("No sound output has been available for %1 seconds.").arg(seconds));
}

void MediaPlayerGst::streamBroke(const QString &reason)
{
    release();
    if (!m_reconnect.Waiting())
        std::fprintf(stderr,
                     "cantorix: the stream broke off (%s); connecting again for up to %d s\n",
                     qPrintable(reason), int(m_reconnect.Limit().count() / 1000));
    m_reconnect.Begin(reason);
}

void MediaPlayerGst::reconnect()
{
    m_callInterrupts = m_interrupts.load();
    QString reason;
    Outcome outcome = open(&reason);
    if (outcome == Outcome::Done && m_playWanted)
        outcome = start(&reason);
    if (outcome == Outcome::NoOutput) {
        m_reconnect.Cancel();
        awaitOutput(reason);
        return;
    }
    if (outcome == Outcome::Failed) {
        release();
        m_reconnect.Begin(reason);
        return;
    }
    m_reconnect.Cancel();
    std::fprintf(stderr, "cantorix: the stream is back\n");
}

void MediaPlayerGst::reconnectGaveUp()
{
    const int seconds = int(m_reconnect.Limit().count() / 1000);
    giveUp("the stream", seconds, m_reconnect.LastReason(),
           QStringLiteral("The stream broke off and did not come back within %1 seconds: %2")
               .arg(seconds)
               .arg(m_reconnect.LastReason()));
}
