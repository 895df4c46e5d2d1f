#include "bus_hold.h"

#include <gst/gst.h>

#include <chrono>
#include <utility>

BusHold::BusHold(Forward forward) : m_forward(std::move(forward)) {}

BusHold::~BusHold()
{
    for (GstMessage *message : m_kept)
        gst_message_unref(message);
}

void BusHold::Take(GstMessage *message)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_holding) {
            m_kept.push_back(gst_message_ref(message));
            m_arrived.notify_one();
            return;
        }
    }
    m_forward(message);
}

void BusHold::Begin()
{
    const std::lock_guard lock(m_mutex);
    m_holding = true;
}

GstMessage *BusHold::Pop(uint64_t timeoutNs)
{
    std::unique_lock lock(m_mutex);
    if (!m_arrived.wait_for(lock, std::chrono::nanoseconds(timeoutNs),
                            [this] { return !m_kept.empty(); }))
        return nullptr;
    GstMessage *message = m_kept.front();
    m_kept.pop_front();
    return message;
}

void BusHold::End(const std::function<void(GstMessage *)> &handle)
{
    for (;;) {
        std::deque<GstMessage *> batch;
        {
            const std::lock_guard lock(m_mutex);
            if (m_kept.empty()) {
                m_holding = false;
                return;
            }
            batch.swap(m_kept);
        }
        for (GstMessage *message : batch) {
            handle(message);
            gst_message_unref(message);
        }
    }
}
