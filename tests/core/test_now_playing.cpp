// A station's title: made plain text, and split into artist and title.

#include "playback/now_playing.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(NowPlaying, AStationsTitleBecomesOneLineOfPlainText)
{
    const struct
    {
        QString raw;
        QString plain;
    } cases[] = {
        {QStringLiteral("Artist - Song"), QStringLiteral("Artist - Song")},
        {QStringLiteral("  Two\r\nlines\tand\x01 bells\x07 "),
         QStringLiteral("Two lines and bells")},
        {QStringLiteral("<b>bold</b> & \"quoted\""), QStringLiteral("<b>bold</b> & \"quoted\"")},
        {QString::fromUtf16(u"L\u202Eevil\u202C R"), QStringLiteral("Levil R")},
        {QString::fromUtf16(u"Ümlaut ♪ 日本語"), QString::fromUtf16(u"Ümlaut ♪ 日本語")},
        {QStringLiteral("\n\n"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NowPlaying::PlainText(c.raw), c.plain) << c.raw.toStdString();
}

TEST(NowPlaying, ALongTitleIsCutWithoutSplittingACharacter)
{
    EXPECT_EQ(NowPlaying::PlainText(QString(100000, u'x')).size(), NowPlaying::Limit);
    // A character outside the BMP across the cut is left out whole.
    const QString text = QString(NowPlaying::Limit - 1, u'a') + QString::fromUtf16(u"\U0001F3B5");
    const QString plain = NowPlaying::PlainText(text);
    EXPECT_EQ(plain, QString(NowPlaying::Limit - 1, u'a'));
}

TEST(NowPlaying, SplitsAtTheFirstDashWithTwoSides)
{
    const struct
    {
        QString text, artist, title;
    } cases[] = {
        {QStringLiteral("Artist - Song"), QStringLiteral("Artist"), QStringLiteral("Song")},
        {QStringLiteral("A - B - C"), QStringLiteral("A"), QStringLiteral("B - C")},
        {QStringLiteral("Just a title"), QString(), QStringLiteral("Just a title")},
        {QStringLiteral("Hyphen-ated"), QString(), QStringLiteral("Hyphen-ated")},
        {QStringLiteral("Trailing - "), QString(), QStringLiteral("Trailing - ")},
    };
    for (const auto &c : cases) {
        const NowPlaying::Parts parts = NowPlaying::Split(c.text);
        EXPECT_EQ(parts.Artist, c.artist) << c.text.toStdString();
        EXPECT_EQ(parts.Title, c.title) << c.text.toStdString();
    }
}

} // namespace
