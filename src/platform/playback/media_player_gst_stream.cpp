// MediaPlayerGst's notes of a stream while it plays: how full its buffer
// is (the pipeline held in PAUSED while it refills) and the station's title.

#include "media_player_gst.h"

#include "stream_source.h"

#include <gst/gst.h>

namespace {

// Fills the fields still empty from a tag message; the first element to
// name a field wins (a container's tags come before the sink's merged ones).
void mergeTags(GstMessage *message, MediaTags *into)
{
    GstTagList *tags = nullptr;
    gst_message_parse_tag(message, &tags);
    if (!tags)
        return;
    const auto take = [tags](const char *tag, QString *field) {
        gchar *value = nullptr;
        if (field->isEmpty() && gst_tag_list_get_string(tags, tag, &value))
            *field = QString::fromUtf8(value).trimmed();
        g_free(value);
    };
    take(GST_TAG_TITLE, &into->Title);
    take(GST_TAG_ARTIST, &into->Artist);
    take(GST_TAG_ALBUM, &into->Album);
    gst_tag_list_unref(tags);
}

} // namespace

void MediaPlayerGst::note(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_BUFFERING:
        gst_message_parse_buffering(message, &m_bufferPercent);
        break;
    case GST_MESSAGE_TAG: {
        // A station's tags name what plays now, not the stream: they go to
        // NowPlaying alone, the latest one winning.
        const QString nowPlaying = m_stream ? StreamSource::NowPlayingIn(message) : QString();
        const std::lock_guard<std::mutex> lock(m_publishMutex);
        if (!m_stream)
            mergeTags(message, &m_tags);
        else if (!nowPlaying.isEmpty())
            m_tags.NowPlaying = nowPlaying;
        break;
    }
    default:
        break;
    }
}

void MediaPlayerGst::buffered(quint64 serial, int percent)
{
    if (serial != m_serial.load() || !m_pipeline || m_halted)
        return;
    m_bufferPercent = percent;
    if (!m_playing)
        return;
    if (percent < 100 && !m_buffering) {
        m_buffering = true;
        gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    } else if (percent >= 100 && m_buffering) {
        m_buffering = false;
        gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    }
}

void MediaPlayerGst::retitled(quint64 serial, const QString &nowPlaying)
{
    if (serial != m_serial.load() || !m_pipeline)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_publishMutex);
        if (m_tags.NowPlaying == nowPlaying)
            return;
        m_tags.NowPlaying = nowPlaying;
    }
    if (m_listener)
        m_listener->TagsChanged();
}
