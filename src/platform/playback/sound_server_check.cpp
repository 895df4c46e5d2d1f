#include "sound_server_check.h"

#include "gst_setup.h"

#include <gst/gst.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace SoundServerCheck {

bool AnswersNow()
{
    QString reason;
    if (!InitGstreamer(&reason))
        return false;
    // Shared with the asking thread, which a frozen server may hold past the
    // limit.
    struct Answer
    {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<bool> connected;
    };
    auto answer = std::make_shared<Answer>();
    std::thread([answer] {
        bool connected = false;
        if (GstElement *sink = gst_element_factory_make("pulsesink", nullptr)) {
            gst_object_ref_sink(sink);
            // READY connects to the server and waits for its handshake.
            connected = gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
            gst_element_set_state(sink, GST_STATE_NULL);
            gst_object_unref(sink);
        }
        const std::lock_guard<std::mutex> lock(answer->mutex);
        answer->connected = connected;
        answer->arrived.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(answer->mutex);
    answer->arrived.wait_for(lock, AnswerLimit, [&] { return answer->connected.has_value(); });
    return answer->connected.value_or(false);
}

bool Expected()
{
    static const bool expected = AnswersNow();
    return expected;
}

} // namespace SoundServerCheck
