// Seeking from the media controls: within a file, a CD track or a stream, past
// the end of an item, and the seek announced after the item it starts.

#include "media_controls_fixture.h"

#include <QSignalSpy>

#include <functional>

namespace {

using namespace MediaControlsTest;

TEST_F(Remote, SeekingMovesWithinAFileButNotAStreamAndPastTheEndGoesToTheNextItem)
{
    Fill({QStringLiteral("/music/song1.mp3"), QStringLiteral("http://radio.example/live"),
          QStringLiteral("/music/song3.mp3")});
    player.Describe(QStringLiteral("/music/song1.mp3"), 10'000'000, {});
    QSignalSpy seeked(controls.get(), &MediaControls::seeked);
    EXPECT_FALSE(controls->Snapshot().CanSeek) << "nothing plays";
    controls->Seek(1'000'000);
    EXPECT_TRUE(seeked.isEmpty());

    form->PlayMenu->Click();
    ASSERT_TRUE(controls->Snapshot().CanSeek);
    player.SetPosition(2'000'000);
    controls->Seek(3'000'000);
    EXPECT_EQ(controls->Position(), 5'000'000);
    controls->Seek(-9'000'000);
    EXPECT_EQ(controls->Position(), 0) << "not before the start";
    const QString track = controls->Snapshot().Track.TrackId;
    controls->SetPosition(track, 7'500'000);
    EXPECT_EQ(controls->Position(), 7'500'000);
    // Another track's id, a position outside the item: nothing moves.
    controls->SetPosition(QStringLiteral("/org/cantorix/Track/2"), 1'000'000);
    controls->SetPosition(track, 10'000'001);
    controls->SetPosition(track, -1);
    EXPECT_EQ(controls->Position(), 7'500'000);
    ASSERT_EQ(seeked.size(), 3);
    EXPECT_EQ(seeked.at(0).at(0).toLongLong(), 5'000'000);
    EXPECT_EQ(seeked.at(1).at(0).toLongLong(), 0);
    EXPECT_EQ(seeked.at(2).at(0).toLongLong(), 7'500'000);

    // Past the end is the next item: a live stream, which cannot seek.
    controls->Seek(5'000'000);
    EXPECT_EQ(form->Label2->Caption(), QStringLiteral("Playing File: live (2 of 3)"));
    EXPECT_FALSE(controls->Snapshot().CanSeek);
    const QStringList callsBefore = player.Calls();
    controls->Seek(1'000'000);
    controls->SetPosition(controls->Snapshot().Track.TrackId, 0);
    EXPECT_EQ(player.Calls(), callsBefore);
}

TEST_F(Remote, ACdTrackSeeksInWholeSecondsWithinItsTrack)
{
    drive.InsertDisc({{3, 0, 0}, {2, 30, 0}, {4, 0, 0}});
    Fill({QStringLiteral("D:\\Track02.cda"), QStringLiteral("/music/song2.mp3")});
    QSignalSpy seeked(controls.get(), &MediaControls::seeked);
    form->PlayMenu->Click();
    const MediaSnapshot playing = controls->Snapshot();
    ASSERT_TRUE(playing.CanSeek);
    EXPECT_EQ(playing.Track.Length, 150'000'000);

    drive.Advance(12'500);
    EXPECT_EQ(controls->Position(), 12'000'000);
    controls->Seek(30'000'000);
    EXPECT_EQ(drive.PositionTmsf(), SimulatedCdDrive::Tmsf(2, 0, 42));
    EXPECT_TRUE(drive.IsPlaying());
    controls->SetPosition(playing.Track.TrackId, 100'700'000);
    EXPECT_EQ(controls->Position(), 100'000'000);
    // Paused, the disc only moves.
    form->PauseMenu->Click();
    controls->Seek(-200'000'000);
    EXPECT_EQ(controls->Position(), 0);
    EXPECT_FALSE(drive.IsPlaying());
    ASSERT_EQ(seeked.size(), 3);
    EXPECT_EQ(seeked.at(0).at(0).toLongLong(), 42'000'000);
    EXPECT_EQ(seeked.at(1).at(0).toLongLong(), 100'000'000);
    EXPECT_EQ(seeked.at(2).at(0).toLongLong(), 0);

    // Past the end of the track is the next item.
    form->PauseMenu->Click();
    controls->Seek(151'000'000);
    EXPECT_EQ(form->Label2->Caption(), QStringLiteral("Playing File: song2.mp3 (2 of 2)"));
    EXPECT_FALSE(drive.IsPlaying());
}

TEST_F(Remote, ASeekThatStartsAnotherItemIsAnnouncedAfterTheItem)
{
    QStringList heard;
    QObject::connect(controls.get(), &MediaControls::changed,
                     [&] { heard << QStringLiteral("changed"); });
    QObject::connect(controls.get(), &MediaControls::seeked,
                     [&](qint64 position) { heard << QStringLiteral("seeked %1").arg(position); });
    Fill(Songs(3));
    player.FailToOpen(QStringLiteral("/music/song3.mp3"), QStringLiteral("broken"));

    controls->Next(); // no run: nothing to seek
    DeliverQueued();
    EXPECT_TRUE(heard.filter(QStringLiteral("seeked")).isEmpty());

    form->PlayMenu->Click();
    DeliverQueued();
    EXPECT_TRUE(heard.filter(QStringLiteral("seeked")).isEmpty()) << "a start is no seek";

    struct SeekCase
    {
        const char *how;
        std::function<void()> seek;
    };
    const SeekCase seeks[] = {
        {"Next from a remote", [&] { controls->Next(); }},
        {"Previous from a remote", [&] { controls->Previous(); }},
        {"the hot key +", [&] { hotKeys.Press(107); }},
        {"the tray menu", [&] { form->PrevTray->Click(); }},
    };
    for (const SeekCase &c : seeks) {
        SCOPED_TRACE(c.how);
        heard.clear();
        c.seek();
        DeliverQueued();
        EXPECT_EQ(heard, (QStringList{QStringLiteral("changed"), QStringLiteral("seeked 0")}));
    }

    // A seek while the item is being changed is ignored, and so is its
    // announcement; a seek that fails ends the run and announces no seek.
    heard.clear();
    pump.Inject([&] { controls->Previous(); });
    controls->Next();
    DeliverQueued();
    EXPECT_EQ(heard.filter(QStringLiteral("seeked")), QStringList{QStringLiteral("seeked 0")});
    ASSERT_EQ(player.CurrentFile(), QStringLiteral("/music/song2.mp3"));
    heard.clear();
    controls->Next();
    DeliverQueued();
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
    EXPECT_TRUE(heard.filter(QStringLiteral("seeked")).isEmpty());
}

} // namespace
