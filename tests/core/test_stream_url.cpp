// Which entries are streams, and the host a stream's display name falls back to.

#include "playback/stream_url.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

struct StreamCase
{
    const char16_t *text;
    bool stream;
    const char16_t *host;
};

const StreamCase Cases[] = {
    {u"http://radio.example:8000/live.mp3", true, u"radio.example"},
    {u"HTTPS://Radio.Example/", true, u"Radio.Example"},
    {u"  https://user:pw@radio.example:443/a?b=c  ", true, u"radio.example"},
    {u"http://[::1]:8000/x.ogg", true, u"[::1]"},
    {u"http://radio.example?mount=a", true, u"radio.example"},
    {u"http://", false, u""},
    {u"ftp://radio.example/x.mp3", false, u""},
    {u"mms://radio.example/x", false, u""},
    {u"file:///music/a.mp3", false, u""},
    {u"/home/u/http://x.mp3", false, u""},
    {u"http:/radio.example/x.mp3", false, u""},
    {u"C:\\Music\\a.mp3", false, u""},
};

TEST(StreamUrl, TellsStreamsFromPathsAndOtherSchemes)
{
    for (const StreamCase &c : Cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(StreamUrl::IsStream(text), c.stream) << text.toStdString();
        EXPECT_EQ(StreamUrl::HostOf(text).toString(), QString::fromUtf16(c.host))
            << text.toStdString();
    }
}

} // namespace
