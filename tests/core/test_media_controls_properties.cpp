// The properties the media controls read back from the window, writing them,
// and the coalesced change notice.

#include "media_controls_fixture.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

using namespace MediaControlsTest;

TEST_F(Remote, TheSnapshotDescribesTheRunAndItsCurrentItem)
{
    MediaSnapshot idle = controls->Snapshot();
    EXPECT_EQ(idle.PlaybackStatus, QStringLiteral("Stopped"));
    EXPECT_EQ(idle.Track, (MediaTrack{MediaControls::NoTrack(), QString(), QString(), QString(),
                                      QString(), -1}));
    EXPECT_FALSE(idle.CanPlay) << "nothing to play";
    EXPECT_FALSE(idle.CanPause);
    EXPECT_FALSE(idle.CanGoNext);
    EXPECT_FALSE(idle.CanGoPrevious);

    struct Item
    {
        QString path;
        QString title;
        QString url;
    };
    const Item items[] = {
        {QStringLiteral("/music/Night & Day #2.mp3"), QStringLiteral("Night & Day #2.mp3"),
         QStringLiteral("file:///music/Night%20&%20Day%20%232.mp3")},
        {QStringLiteral("/música/canción.wav"), QStringLiteral("canción.wav"),
         QStringLiteral("file:///m%C3%BAsica/canci%C3%B3n.wav")},
        // Made on Windows: it names no file a client could open here.
        {QStringLiteral("C:\\Music\\Old Song.mp3"), QStringLiteral("Old Song.mp3"), QString()},
    };
    QStringList paths;
    for (const Item &item : items)
        paths << item.path;
    Fill(paths);
    EXPECT_TRUE(controls->Snapshot().CanPlay);
    EXPECT_EQ(controls->Snapshot().Track.TrackId, MediaControls::NoTrack());

    form->PlayMenu->Click();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(items[i].path.toStdString());
        const MediaSnapshot s = controls->Snapshot();
        EXPECT_EQ(s.PlaybackStatus, QStringLiteral("Playing"));
        EXPECT_EQ(s.Track.TrackId, QStringLiteral("/org/cantorix/Track/%1").arg(i));
        EXPECT_EQ(s.Track.Title, items[i].title);
        EXPECT_EQ(s.Track.Url, items[i].url);
        // The File menu has not been opened, so its seek items are still
        // disabled; seeking works all the same.
        EXPECT_TRUE(s.CanGoNext);
        EXPECT_TRUE(s.CanGoPrevious);
        EXPECT_TRUE(s.CanPause);
        controls->Next();
    }

    controls->Stop();
    EXPECT_EQ(controls->Snapshot().Track, idle.Track);
}

TEST_F(Remote, LoopAndShuffleAreTheOptionsCheckMarks)
{
    struct LoopCase
    {
        const char *set;
        bool checked;
    };
    // "Track" and unknown values leave the option as it is.
    const LoopCase cases[] = {{"Playlist", true}, {"Track", true},     {"None", false},
                              {"Track", false},   {"playlist", false}, {"Playlist", true}};
    for (const LoopCase &c : cases) {
        SCOPED_TRACE(c.set);
        controls->SetLoopStatus(QLatin1String(c.set));
        EXPECT_EQ(form->LoopMenu->Checked(), c.checked);
        EXPECT_EQ(controls->Snapshot().LoopStatus,
                  c.checked ? QStringLiteral("Playlist") : QStringLiteral("None"));
    }

    for (bool shuffle : {true, true, false}) {
        controls->SetShuffle(shuffle);
        EXPECT_EQ(form->mnuRandomPlay->Checked(), shuffle);
        EXPECT_EQ(controls->Snapshot().Shuffle, shuffle);
    }
}

TEST_F(Remote, VolumeIsTheSliderBothWays)
{
    form->Slider1->SetValue(30);
    EXPECT_DOUBLE_EQ(controls->Snapshot().Volume, 0.3);

    struct VolumeCase
    {
        double set;
        int slider;
    };
    const VolumeCase cases[] = {{0.5, 50},  {1.7, 100},
                                {-0.2, 0},  {0.334, 33},
                                {0.006, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const VolumeCase &c : cases) {
        SCOPED_TRACE(c.set);
        controls->SetVolume(c.set);
        EXPECT_EQ(form->Slider1->Value(), c.slider);
        EXPECT_DOUBLE_EQ(controls->Snapshot().Volume, c.slider / 100.0);
    }

    // The slider's own handling runs: the label and the master volume follow.
    controls->SetVolume(0.5);
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("50"));
    EXPECT_LE(std::abs(double(mixer.Value) - mixer.Maximum / 2.0), 1.0);

    form->Slider1->SetEnabled(false);
    controls->SetVolume(0.9);
    EXPECT_EQ(form->Slider1->Value(), 50) << "a disabled slider does not move";
}

TEST_F(Remote, AStationsTitleIsTheTracksTitleAndArtistAndEachChangeIsAnnounced)
{
    Fill({QStringLiteral("http://radio.example/live.mp3")});
    form->PlayMenu->Click();
    DeliverQueued();
    EXPECT_EQ(controls->Snapshot().Track.Title, QStringLiteral("live.mp3"));

    QSignalSpy spy(controls.get(), &MediaControls::changed);
    player.Retitle(QStringLiteral("Ana P\u00e9rez - Canci\u00f3n - Live"));
    DeliverQueued();
    EXPECT_EQ(spy.count(), 1);
    MediaTrack track = controls->Snapshot().Track;
    EXPECT_EQ(track.Title, QStringLiteral("Canci\u00f3n - Live"));
    EXPECT_EQ(track.Artist, QStringLiteral("Ana P\u00e9rez"));

    player.Retitle(QStringLiteral("Station jingle"));
    DeliverQueued();
    EXPECT_EQ(spy.count(), 2);
    track = controls->Snapshot().Track;
    EXPECT_EQ(track.Title, QStringLiteral("Station jingle"));
    EXPECT_EQ(track.Artist, QString());
}

TEST_F(Remote, ABurstOfChangesGivesOneNoticeOnceTheLoopRuns)
{
    QSignalSpy spy(controls.get(), &MediaControls::changed);
    Fill(Songs(2));
    form->Slider1->SetValue(10);
    form->LoopMenu->Click();
    form->PlayMenu->Click();
    EXPECT_EQ(spy.count(), 0) << "announced before the handlers were done";

    DeliverQueued();
    EXPECT_EQ(spy.count(), 1);
    DeliverQueued();
    EXPECT_EQ(spy.count(), 1) << "nothing changed";

    player.FinishCurrent(); // the next item starts
    DeliverQueued();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(Remote, TheTrackCarriesTheFilesTagsLengthAndPositionWhileItPlays)
{
    Fill(Songs(2));
    player.Describe(QStringLiteral("/music/song1.mp3"), 185'000'000,
                    {QStringLiteral("Canción del Mar"), QStringLiteral("Ana Pérez"),
                     QStringLiteral("Demo Tapes"), QString()});
    player.Describe(QStringLiteral("/music/song2.mp3"), 2'500'000, {});

    form->PlayMenu->Click();
    player.SetPosition(61'250'000);
    MediaTrack track = controls->Snapshot().Track;
    EXPECT_EQ(track.Title, QStringLiteral("Canción del Mar"));
    EXPECT_EQ(track.Artist, QStringLiteral("Ana Pérez"));
    EXPECT_EQ(track.Album, QStringLiteral("Demo Tapes"));
    EXPECT_EQ(track.Length, 185'000'000);
    EXPECT_EQ(controls->Position(), 61'250'000);
    EXPECT_EQ(DisplayNames(),
              (QStringList{QStringLiteral("song1.mp3"), QStringLiteral("song2.mp3")}))
        << "the list keeps showing file names";

    form->PauseMenu->Click();
    EXPECT_EQ(controls->Position(), 61'250'000) << "a paused item keeps its place";
    form->PauseMenu->Click();

    // An untagged file is named by its file name, and while the item is
    // being changed nothing has played of it yet.
    pump.Inject([&] {
        EXPECT_EQ(controls->Position(), 0);
        EXPECT_EQ(controls->Snapshot().Track.Length, -1);
        EXPECT_EQ(controls->Snapshot().Track.Title, QStringLiteral("song2.mp3"));
    });
    form->NextMenu->Click();
    track = controls->Snapshot().Track;
    EXPECT_EQ(track.Title, QStringLiteral("song2.mp3"));
    EXPECT_EQ(track.Artist, QString());
    EXPECT_EQ(track.Album, QString());
    EXPECT_EQ(track.Length, 2'500'000);
    EXPECT_EQ(controls->Position(), 0);

    form->PlayMenu->Click();
    EXPECT_EQ(controls->Snapshot().Track, (MediaTrack{MediaControls::NoTrack(), QString(),
                                                      QString(), QString(), QString(), -1}));
    EXPECT_EQ(controls->Position(), 0);
}

TEST_F(Remote, VolumeReadsZeroWhileMutedAndTheSliderAgainAfter)
{
    form->Slider1->SetValue(40);
    DeliverQueued();
    QSignalSpy spy(controls.get(), &MediaControls::changed);

    form->MuteMenu->Click();
    EXPECT_DOUBLE_EQ(controls->Snapshot().Volume, 0.0);
    DeliverQueued();
    EXPECT_EQ(spy.count(), 1) << "muting is a change of Volume";

    form->MuteMenu->Click();
    EXPECT_DOUBLE_EQ(controls->Snapshot().Volume, 0.4);
    DeliverQueued();
    EXPECT_EQ(spy.count(), 2);

    // Setting a volume while muted un-mutes, whether or not the slider moves.
    struct SetCase
    {
        double set;
        int slider;
    };
    for (const SetCase &c : {SetCase{0.7, 70}, SetCase{0.7, 70}}) {
        SCOPED_TRACE(c.set);
        form->MuteMenu->Click();
        ASSERT_EQ(form->MuteMenu->Caption(), QStringLiteral("&Un-Mute"));
        controls->SetVolume(c.set);
        EXPECT_EQ(form->MuteMenu->Caption(), QStringLiteral("&Mute"));
        EXPECT_EQ(form->Slider1->Value(), c.slider);
        EXPECT_DOUBLE_EQ(controls->Snapshot().Volume, c.slider / 100.0);
        EXPECT_LE(std::abs(double(mixer.Value) - mixer.Maximum * c.slider / 100.0), 1.0);
    }
}

} // namespace
