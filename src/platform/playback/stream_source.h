#pragma once
// What the media player does differently for a stream (an http:// or
// https:// URL): how its source is set up, and how the station's title is
// read from the tags it sends.
//
// Engine-thread helpers of MediaPlayerGst; the tag reader runs on whichever
// thread hands it a message.

#include <QString>

typedef struct _GstElement GstElement; // NOLINT(bugprone-reserved-identifier,modernize-use-using)
typedef struct _GstMessage GstMessage; // NOLINT(bugprone-reserved-identifier,modernize-use-using)

namespace StreamSource {

// The URI GStreamer is given for a stream entry: the URL as written, blanks
// around it trimmed. Empty, with the reason, when GStreamer would not take it
// as a URI.
QByteArray Uri(const QString &url, QString *reason);

// Sets up every HTTP source the playbin makes for the stream: certificates
// checked against the system's trust store (a self-signed, expired or
// wrongly named one fails the stream), no cookies, and the station's
// now-playing metadata asked for (ICY). Proxies come from the environment,
// as GLib has them.
void Prepare(GstElement *playbin);

// The reason a stream's error gives a person. GStreamer's HTTP source says
// only "Internal data stream error." when its request failed before any data
// came (nothing listening, a certificate refused); for that error the server
// is asked once more, by GIO with the same checks and at most a few seconds,
// and what went wrong there is the reason ("Could not connect to …:
// Connection refused", "Unacceptable TLS certificate"). Other errors keep
// their text. May wait on the network: the player's thread only.
QString Explained(GstMessage *errorMessage, const QString &text, const QString &url);

// The station's now-playing title in a tag message: the title tag, with the
// artist tag before it ("Artist - Title") when the message has both, made
// plain text (NowPlaying::PlainText). Empty when the message has no title.
QString NowPlayingIn(GstMessage *tagMessage);

} // namespace StreamSource
