#pragma once
// StreamReconnect: the wait for a stream that broke off (the station's
// server restarting, the network gone for a moment).
//
// Begin() starts a wait, or goes on with the one under way (keeping its
// first deadline): tryAgain() is called after TryEvery. When that try fails,
// the caller calls Begin() again; when it worked, Cancel(). Once `limit` has
// passed since the wait began, gaveUp() is called instead of another try,
// and the wait is over. Callbacks run from the event loop of the thread that
// made the object, never inside a call of this class. Between waits no timer
// runs.
//
// One thread: the one that made it (the media player's).

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class StreamReconnect
{
public:
    static constexpr std::chrono::milliseconds DefaultLimit{30000};
    static constexpr std::chrono::milliseconds TryEvery{1000};

    StreamReconnect(std::function<void()> tryAgain, std::function<void()> gaveUp,
                    std::chrono::milliseconds limit = DefaultLimit);
    StreamReconnect(const StreamReconnect &) = delete;
    StreamReconnect &operator=(const StreamReconnect &) = delete;

    // reason: why the stream broke, or why the last try failed.
    void Begin(const QString &reason);
    void Cancel();
    bool Waiting() const { return m_waiting; }
    std::chrono::milliseconds Limit() const { return m_limit; }
    QString LastReason() const { return m_lastReason; }

private:
    void due();

    std::function<void()> m_tryAgain;
    std::function<void()> m_gaveUp;
    const std::chrono::milliseconds m_limit;
    QObject m_receiver;
    QTimer m_next;
    QDeadlineTimer m_deadline;
    bool m_waiting = false;
    QString m_lastReason;
};
