#include "audio_output_probe.h"

#include "gst_setup.h"

#include <gst/gst.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

bool isFactory(GstElement *element, const char *name)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    return factory &&
           g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), name) == 0;
}

// Calls visit for each element of the bin (recursive: true, all levels) until
// it returns true; true when it did.
template <typename Visit> bool anyElement(GstBin *bin, bool recursive, Visit visit)
{
    GstIterator *it = recursive ? gst_bin_iterate_recurse(bin) : gst_bin_iterate_elements(bin);
    GValue item = G_VALUE_INIT;
    bool found = false;
    for (bool more = true; more && !found;) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK:
            found = visit(GST_ELEMENT(g_value_get_object(&item)));
            g_value_reset(&item);
            break;
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(it);
            break;
        default:
            more = false;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return found;
}

bool autoSinkStandsIn(GstElement *element)
{
    return isFactory(element, "autoaudiosink") &&
           anyElement(GST_BIN(element), false,
                      [](GstElement *child) { return isFactory(child, "fakesink"); });
}

QString errorText(GstMessage *message)
{
    GError *err = nullptr;
    gst_message_parse_error(message, &err, nullptr);
    QString text = err && err->message ? QString::fromUtf8(err->message)
                                       : QStringLiteral("The audio output failed.");
    g_clear_error(&err);
    return text;
}

AudioOutputProbe::Result probeNow()
{
    AudioOutputProbe::Result result;
    if (!InitGstreamer(&result.reason))
        return result;
    GstElement *pipeline = gst_pipeline_new("cantorix-output-probe");
    gst_object_ref_sink(pipeline);
    GstElement *source = gst_element_factory_make("audiotestsrc", nullptr);
    GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement *resample = gst_element_factory_make("audioresample", nullptr);
    GstElement *sink = MakeAudioSink(&result.reason);
    bool made = true;
    for (GstElement *element : {source, convert, resample, sink}) {
        if (element)
            gst_bin_add(GST_BIN(pipeline), element);
        else
            made = false;
    }
    if (!made || !gst_element_link_many(source, convert, resample, sink, nullptr)) {
        if (result.reason.isEmpty())
            result.reason = QStringLiteral("GStreamer's test source is missing.");
        gst_object_unref(pipeline);
        return result;
    }
    // One buffer of silence is enough to preroll, and never heard.
    g_object_set(source, "num-buffers", 1, nullptr);
    gst_util_set_object_arg(G_OBJECT(source), "wave", "silence");

    GstBus *bus = gst_element_get_bus(pipeline);
    const GstStateChangeReturn change = gst_element_set_state(pipeline, GST_STATE_PAUSED);
    GstMessage *message = nullptr;
    if (change == GST_STATE_CHANGE_FAILURE)
        message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    else if (change == GST_STATE_CHANGE_ASYNC)
        message = gst_bus_timed_pop_filtered(
            bus, GstClockTime(std::chrono::nanoseconds(AudioOutputProbe::Limit).count()),
            GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR));
    const bool prerolled = change == GST_STATE_CHANGE_SUCCESS ||
                           change == GST_STATE_CHANGE_NO_PREROLL ||
                           (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE);
    if (prerolled && AudioOutputProbe::PlaysToNothing(sink))
        result.reason = QStringLiteral("No sound device answered.");
    else if (prerolled)
        result.available = true;
    else if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        result.reason = errorText(message);
    else
        result.reason = QStringLiteral("The audio output did not answer.");
    if (message)
        gst_message_unref(message);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    return result;
}

} // namespace

namespace AudioOutputProbe {

bool PlaysToNothing(GstElement *sink)
{
    if (!sink)
        return false;
    if (autoSinkStandsIn(sink))
        return true;
    return GST_IS_BIN(sink) && anyElement(GST_BIN(sink), true, autoSinkStandsIn);
}

void Start(std::function<void(const Result &)> done)
{
    std::thread([done = std::move(done)] { done(probeNow()); }).detach();
}

Result Run()
{
    // Shared with the probe's thread, which may outlive this call.
    struct Answer
    {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<Result> result;
    };
    auto answer = std::make_shared<Answer>();
    Start([answer](const Result &result) {
        const std::lock_guard<std::mutex> lock(answer->mutex);
        answer->result = result;
        answer->arrived.notify_all();
    });
    std::unique_lock<std::mutex> lock(answer->mutex);
    // A little beyond the probe's own limit, so a slow answer still counts.
    if (!answer->arrived.wait_for(lock, Limit + std::chrono::milliseconds(500),
                                  [&] { return answer->result.has_value(); }))
        return {false, QStringLiteral("The audio output did not answer.")};
    return *answer->result;
}

} // namespace AudioOutputProbe
