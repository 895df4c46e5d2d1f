#include "gst_setup.h"

#include "sound_server_check.h"

#include <gst/gst.h>

#include <malloc.h>

#include <mutex>

bool InitGstreamer(QString *reason)
{
    static std::once_flag once;
    static QString failure;
    std::call_once(once, [] {
        GError *err = nullptr;
        if (!gst_init_check(nullptr, nullptr, &err)) {
            failure = QStringLiteral("GStreamer could not be started: %1")
                          .arg(err ? QString::fromUtf8(err->message) : QStringLiteral("unknown"));
            g_clear_error(&err);
            return;
        }
        // GStreamer runs its streaming threads from GLib's shared pool,
        // which keeps one idle thread for 15 s after the pipeline stops; it
        // would wake the idle player once more when it ends. New threads for
        // the next play cost far less than the pause before it.
        g_thread_pool_set_max_unused_threads(0);
    });
    if (failure.isEmpty())
        return true;
    *reason = failure;
    return false;
}

GstElement *MakeAudioSink(QString *reason)
{
    const QByteArray description = qgetenv("CANTORIX_AUDIO_SINK");
    if (description.trimmed().isEmpty()) {
        // With a sound server, its own sink alone: autoaudiosink would open
        // the card directly while the server is away.
        const bool server = SoundServerCheck::Expected();
        GstElement *sink =
            gst_element_factory_make(server ? "pulsesink" : "autoaudiosink", nullptr);
        if (!sink)
            *reason = server ? QStringLiteral("GStreamer's pulsesink is missing.")
                             : QStringLiteral("GStreamer's autoaudiosink is missing.");
        return sink;
    }
    GError *err = nullptr;
    GstElement *sink = gst_parse_bin_from_description(description.constData(), TRUE, &err);
    if (!sink || err) {
        *reason = QStringLiteral("The audio sink \"%1\" is not valid: %2")
                      .arg(QString::fromLocal8Bit(description),
                           err ? QString::fromUtf8(err->message) : QStringLiteral("unknown"));
        g_clear_error(&err);
        if (sink)
            gst_object_unref(sink);
        return nullptr;
    }
    return sink;
}

bool ReadyDecodersBeforeTheSource(GstElement *playbin)
{
    if (gst_element_set_state(playbin, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
        return false;
    GstIterator *decoders =
        gst_bin_iterate_all_by_element_factory_name(GST_BIN(playbin), "decodebin3");
    if (!decoders)
        return true;
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(decoders, &item) == GST_ITERATOR_OK) {
        gst_element_set_state(GST_ELEMENT(g_value_get_object(&item)), GST_STATE_PAUSED);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(decoders);
    return true;
}

void GiveBackFreedMemory()
{
    malloc_trim(0);
}
