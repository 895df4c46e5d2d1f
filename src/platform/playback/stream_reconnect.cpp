#include "stream_reconnect.h"

#include <utility>

StreamReconnect::StreamReconnect(std::function<void()> tryAgain, std::function<void()> gaveUp,
                                 std::chrono::milliseconds limit)
    : m_tryAgain(std::move(tryAgain)), m_gaveUp(std::move(gaveUp)), m_limit(limit)
{
    m_next.setSingleShot(true);
    QObject::connect(&m_next, &QTimer::timeout, &m_receiver, [this] { due(); });
}

void StreamReconnect::Begin(const QString &reason)
{
    if (!m_waiting) {
        m_waiting = true;
        m_deadline.setRemainingTime(m_limit);
    }
    m_lastReason = reason;
    m_next.start(TryEvery);
}

void StreamReconnect::Cancel()
{
    m_waiting = false;
    m_next.stop();
}

void StreamReconnect::due()
{
    if (!m_waiting)
        return;
    if (m_deadline.hasExpired()) {
        m_waiting = false;
        m_gaveUp();
        return;
    }
    m_tryAgain();
}
