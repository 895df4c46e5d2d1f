#include "stream_source.h"

#include "playback/now_playing.h"

#include <gio/gio.h>
#include <gst/gst.h>

namespace StreamSource {

namespace {

// How long the second look at a failed connection may take.
constexpr guint ConnectSeconds = 5;

// Sets a property only where the source has it: souphttpsrc has all of
// these, another HTTP source (a plugin of the system's choosing) may not.
void setIfPresent(GstElement *source, const char *name, const GValue *value)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), name))
        g_object_set_property(G_OBJECT(source), name, value);
}

void setBool(GstElement *source, const char *name, gboolean on)
{
    GValue value = G_VALUE_INIT;
    g_value_init(&value, G_TYPE_BOOLEAN);
    g_value_set_boolean(&value, on);
    setIfPresent(source, name, &value);
    g_value_unset(&value);
}

void onSourceSetup(GstElement *, GstElement *source, gpointer)
{
    setBool(source, "ssl-strict", TRUE);
    setBool(source, "ssl-use-system-ca-file", TRUE);
    setBool(source, "iradio-mode", TRUE);
    // No cookies: an empty list replaces whatever a default might hold.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "cookies"))
        g_object_set(source, "cookies", nullptr, nullptr);
}

// Connects to the URL's server as the HTTP source would (TLS checked
// against the system's trust store for https); what failed, or empty.
QString ConnectionProblem(const QString &url)
{
    QByteArray uri = url.trimmed().toUtf8();
    GSocketClient *client = g_socket_client_new();
    g_socket_client_set_timeout(client, ConnectSeconds);
    g_socket_client_set_tls(client, g_str_has_prefix(uri.constData(), "https:") ||
                                        g_str_has_prefix(uri.constData(), "HTTPS:"));
    GError *err = nullptr;
    GSocketConnection *connection =
        g_socket_client_connect_to_uri(client, uri.constData(), 80, nullptr, &err);
    QString problem;
    if (connection)
        g_object_unref(connection);
    else
        problem = err && err->message ? QString::fromUtf8(err->message)
                                      : QStringLiteral("The server could not be reached.");
    g_clear_error(&err);
    g_object_unref(client);
    return problem;
}

} // namespace

QByteArray Uri(const QString &url, QString *reason)
{
    QByteArray uri = url.trimmed().toUtf8();
    if (!gst_uri_is_valid(uri.constData())) {
        *reason = QStringLiteral("The address is not a valid URL.");
        return {};
    }
    return uri;
}

void Prepare(GstElement *playbin)
{
    g_signal_connect(playbin, "source-setup", G_CALLBACK(onSourceSetup), nullptr);
}

QString Explained(GstMessage *errorMessage, const QString &text, const QString &url)
{
    GError *err = nullptr;
    gst_message_parse_error(errorMessage, &err, nullptr);
    const bool flowError =
        err && err->domain == GST_STREAM_ERROR && err->code == GST_STREAM_ERROR_FAILED;
    g_clear_error(&err);
    // The source posts it when its request failed before any data came.
    GstObject *source = GST_MESSAGE_SRC(errorMessage);
    GstElementFactory *factory =
        source && GST_IS_ELEMENT(source) ? gst_element_get_factory(GST_ELEMENT(source)) : nullptr;
    const bool fromHttp =
        factory &&
        g_strcmp0(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)), "souphttpsrc") == 0;
    if (!flowError || !fromHttp)
        return text;
    const QString why = ConnectionProblem(url);
    return why.isEmpty() ? QStringLiteral("The server did not send the stream.") : why;
}

QString NowPlayingIn(GstMessage *tagMessage)
{
    GstTagList *tags = nullptr;
    gst_message_parse_tag(tagMessage, &tags);
    if (!tags)
        return {};
    gchar *title = nullptr;
    gchar *artist = nullptr;
    QString text;
    if (gst_tag_list_get_string(tags, GST_TAG_TITLE, &title)) {
        text = QString::fromUtf8(title);
        if (gst_tag_list_get_string(tags, GST_TAG_ARTIST, &artist) && artist && *artist)
            text = QString::fromUtf8(artist) + QStringLiteral(" - ") + text;
    }
    g_free(title);
    g_free(artist);
    gst_tag_list_unref(tags);
    return NowPlaying::PlainText(text);
}

} // namespace StreamSource
