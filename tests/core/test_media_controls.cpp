// The player as the desktop's media controls see it: the commands in each
// state of a run, the properties read back from the window, writing them, and
// the coalesced change notice.

#include "desktop/media_controls.h"
#include "form_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QUrl>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace {

enum class RunState
{
    Idle,
    Playing,
    Paused
};

const char *Name(RunState state)
{
    switch (state) {
    case RunState::Idle:
        return "idle";
    case RunState::Playing:
        return "playing";
    case RunState::Paused:
        return "paused";
    }
    return "?";
}

QStringList Songs(int count)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << QStringLiteral("/music/song%1.mp3").arg(i);
    return paths;
}

class Remote : public FormFixture
{
protected:
    Remote()
    {
        // The change notice is queued, so it needs an application to deliver it.
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QCoreApplication>(s_argc, s_argv);
    }
    void SetUp() override
    {
        Load();
        controls = std::make_unique<MediaControls>(*form);
    }
    void TearDown() override { controls.reset(); }

    // What the media player is doing, which is what a listener hears.
    RunState State() const
    {
        switch (player.CurrentState()) {
        case FakeMediaPlayer::State::Playing:
            return RunState::Playing;
        case FakeMediaPlayer::State::Paused:
            return RunState::Paused;
        default:
            return RunState::Idle;
        }
    }
    // Brings an idle player into the state through the menus.
    void Enter(RunState state)
    {
        if (state != RunState::Idle)
            form->PlayMenu->Click();
        if (state == RunState::Paused)
            form->PauseMenu->Click();
    }
    void StopAnyRun()
    {
        if (form->PlayMenu->Caption() != QLatin1String("&Play"))
            form->PlayMenu->Click();
    }
    static void DeliverQueued() { QCoreApplication::sendPostedEvents(); }

    std::unique_ptr<MediaControls> controls;

private:
    static inline int s_argc = 1;
    static inline char s_name[] = "core_tests";
    static inline char *s_argv[] = {s_name, nullptr};
    std::unique_ptr<QCoreApplication> m_app;
};

struct CommandCase
{
    RunState before;
    void (MediaControls::*command)();
    const char *name;
    RunState after;
};

TEST_F(Remote, PlayPauseAndStopDoWhatTheirNamesSayInEveryStateWithoutABox)
{
    using M = MediaControls;
    const CommandCase cases[] = {
        {RunState::Idle, &M::Play, "Play", RunState::Playing},
        {RunState::Playing, &M::Play, "Play", RunState::Playing},
        {RunState::Paused, &M::Play, "Play", RunState::Playing},
        {RunState::Idle, &M::Pause, "Pause", RunState::Idle},
        {RunState::Playing, &M::Pause, "Pause", RunState::Paused},
        {RunState::Paused, &M::Pause, "Pause", RunState::Paused},
        {RunState::Idle, &M::PlayPause, "PlayPause", RunState::Playing},
        {RunState::Playing, &M::PlayPause, "PlayPause", RunState::Paused},
        {RunState::Paused, &M::PlayPause, "PlayPause", RunState::Playing},
        {RunState::Idle, &M::Stop, "Stop", RunState::Idle},
        {RunState::Playing, &M::Stop, "Stop", RunState::Idle},
        {RunState::Paused, &M::Stop, "Stop", RunState::Idle},
    };
    const char *status[] = {"Stopped", "Playing", "Paused"};
    Fill(Songs(3));
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " when " << Name(c.before));
        StopAnyRun();
        Enter(c.before);
        ASSERT_EQ(State(), c.before);
        boxes.Clear();
        const qsizetype calls = player.Calls().size();

        (controls.get()->*c.command)();

        EXPECT_EQ(State(), c.after);
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
        if (c.before == c.after) {
            EXPECT_EQ(player.Calls().size(), calls) << "the device was touched";
        }
        EXPECT_EQ(controls->Snapshot().PlaybackStatus,
                  QLatin1String(status[static_cast<int>(c.after)]));
    }
}

TEST_F(Remote, NextAndPreviousSeekDuringARunAndDoNothingWithout)
{
    Fill(Songs(3));
    controls->Next();
    controls->Previous();
    EXPECT_TRUE(player.Calls().isEmpty());
    EXPECT_TRUE(boxes.Shown().empty());

    form->PlayMenu->Click();
    controls->Next();
    EXPECT_EQ(player.CurrentFile(), QStringLiteral("/music/song2.mp3"));
    controls->Previous();
    controls->Previous();
    EXPECT_EQ(player.CurrentFile(), QStringLiteral("/music/song3.mp3"));
    EXPECT_EQ(form->Label2->Caption(), QStringLiteral("Playing File: song3.mp3 (3 of 3)"));
}

TEST_F(Remote, QuitAsksTheClosingQuestionWhilePlaying)
{
    Fill(Songs(2));
    form->PlayMenu->Click();

    boxes.Answer(MsgResult::No);
    controls->Quit();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("List is currently being played.  Quit anyway?"));
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_EQ(State(), RunState::Playing);

    boxes.Answer(MsgResult::Yes);
    controls->Quit();
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(State(), RunState::Idle);
}

TEST_F(Remote, RaiseBringsTheWindowBackFromTheTray)
{
    Fill(Songs(2));
    form->PlayMenu->Click();
    ASSERT_FALSE(form->Visible());
    ASSERT_TRUE(tray.IconShown());
    QSignalSpy front(form.get(), &Form::frontRequested);

    controls->Raise();
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(tray.IconShown());
    EXPECT_EQ(front.count(), 1);
    EXPECT_EQ(State(), RunState::Playing);
}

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

// The sequencer lets events in while it changes item (IsPlaying false): at the
// start of a run and at a seek, for about 2 s before each media item. A
// command from a remote arriving then must not answer with the "not playing"
// box; it does nothing, and the item still starts.
TEST_F(Remote, PauseAndResumeDoNothingWhileTheItemIsBeingChanged)
{
    enum class Change
    {
        FirstItem,
        SeekWhilePlaying,
        SeekWhilePaused
    };
    using M = MediaControls;
    struct ChangeCase
    {
        Change change;
        void (M::*command)();
        const char *name;
    };
    const ChangeCase cases[] = {
        {Change::FirstItem, &M::Pause, "Pause at the first item"},
        {Change::FirstItem, &M::PlayPause, "PlayPause at the first item"},
        {Change::FirstItem, &M::Play, "Play at the first item"},
        {Change::SeekWhilePlaying, &M::Pause, "Pause at a seek"},
        {Change::SeekWhilePlaying, &M::PlayPause, "PlayPause at a seek"},
        {Change::SeekWhilePlaying, &M::Play, "Play at a seek"},
        {Change::SeekWhilePaused, &M::Pause, "Pause at a seek while paused"},
        {Change::SeekWhilePaused, &M::PlayPause, "PlayPause at a seek while paused"},
        {Change::SeekWhilePaused, &M::Play, "Play at a seek while paused"},
    };
    Fill(Songs(3));
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        StopAnyRun();
        if (c.change != Change::FirstItem)
            Enter(c.change == Change::SeekWhilePaused ? RunState::Paused : RunState::Playing);
        boxes.Clear();

        bool ran = false;
        pump.Inject([&] {
            ran = true;
            EXPECT_FALSE(form->IsPlaying) << "not inside the change of item";
            const QStringList calls = player.Calls();
            const QString pauseCaption = form->PauseMenu->Caption();
            (controls.get()->*c.command)();
            EXPECT_EQ(player.Calls(), calls);
            EXPECT_EQ(form->PauseMenu->Caption(), pauseCaption);
        });
        if (c.change == Change::FirstItem)
            form->PlayMenu->Click();
        else
            form->NextMenu->Click();

        EXPECT_TRUE(ran);
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
        EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Playing);
        EXPECT_EQ(player.CurrentFile(), c.change == Change::FirstItem
                                            ? QStringLiteral("/music/song1.mp3")
                                            : QStringLiteral("/music/song2.mp3"));
    }
}

TEST_F(Remote, TheHotKeyPauseActsOnlyOnAnItemThatPlays)
{
    constexpr int Space = 32;
    struct KeyCase
    {
        const char *when;
        std::function<void()> press;
        FakeMediaPlayer::State after;
    };
    Fill(Songs(2));
    const auto press = [this] { hotKeys.Press(Space); };
    const KeyCase cases[] = {
        {"no run", press, FakeMediaPlayer::State::Stopped},
        {"the pause before the first item",
         [&] {
             pump.Inject(press);
             form->PlayMenu->Click();
         },
         FakeMediaPlayer::State::Playing},
        {"the pause before the next item",
         [&] {
             form->PlayMenu->Click();
             pump.Inject(press);
             form->NextMenu->Click();
         },
         FakeMediaPlayer::State::Playing},
        {"an item that plays",
         [&] {
             form->PlayMenu->Click();
             press();
         },
         FakeMediaPlayer::State::Paused},
        {"a paused item",
         [&] {
             form->PlayMenu->Click();
             form->PauseMenu->Click();
             press();
         },
         FakeMediaPlayer::State::Playing},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.when);
        StopAnyRun();
        boxes.Clear();
        c.press();
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
        EXPECT_EQ(player.CurrentState(), c.after);
    }
}

TEST_F(Remote, PlayOnAnEmptyListDoesNothingAndSaysItCannot)
{
    ASSERT_EQ(form->List2->ListCount(), 0);
    EXPECT_FALSE(controls->Snapshot().CanPlay);
    using M = MediaControls;
    const std::pair<void (M::*)(), const char *> commands[] = {{&M::Play, "Play"},
                                                               {&M::PlayPause, "PlayPause"}};
    for (const auto &[command, name] : commands) {
        SCOPED_TRACE(name);
        (controls.get()->*command)();
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
        EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
        EXPECT_TRUE(player.Calls().isEmpty());
        EXPECT_EQ(controls->Snapshot().PlaybackStatus, QStringLiteral("Stopped"));
    }
}

TEST_F(Remote, LocalAudioFilesAndStreamUrlsCanBeOpened)
{
    const QString song = MakeFile(QStringLiteral("Night & Day #2.mp3"));
    const QString loud = MakeFile(QStringLiteral("LOUD.FLAC"));
    const QString list = MakeFile(QStringLiteral("mix.m3u"));
    const QString text = MakeFile(QStringLiteral("notes.txt"));
    const QString track = MakeFile(QStringLiteral("Track01.cda"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.mp3"));
    const auto uri = [](const QString &path) {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    };
    struct UriCase
    {
        QString uri;
        QString opens; // empty: refused
    };
    const UriCase cases[] = {
        {uri(song), song},
        {uri(loud), loud},
        {QStringLiteral("file://localhost") +
             QString::fromLatin1(QUrl::toPercentEncoding(song, "/")),
         song},
        {uri(dir.filePath(QStringLiteral("missing.mp3"))), {}},
        {uri(dir.filePath(QStringLiteral("folder.mp3"))), {}},
        {uri(list), {}},
        {uri(text), {}},
        {uri(track), {}},
        {QStringLiteral("file://elsewhere") +
             QString::fromLatin1(QUrl::toPercentEncoding(song, "/")),
         {}},
        {QStringLiteral("file:Night%20%26%20Day%20%232.mp3"), {}},
        {song, {}},
        {QString(), {}},
        // A stream is opened as given, whatever its path ends in.
        {QStringLiteral("https://example.org/song.mp3"),
         QStringLiteral("https://example.org/song.mp3")},
        {QStringLiteral("http://127.0.0.1:9/live?mount=a&b=%C3%A9"),
         QStringLiteral("http://127.0.0.1:9/live?mount=a&b=%C3%A9")},
        {QStringLiteral("HTTP://[::1]:8000"), QStringLiteral("HTTP://[::1]:8000")},
        {QStringLiteral("http://radio.example/a b.mp3"), {}}, // not valid as it stands
        {QStringLiteral("http://radio.example/%zz"), {}},
        {QStringLiteral("http:///song.mp3"), {}}, // no server
        {QStringLiteral("http://"), {}},
        {QStringLiteral("http:song.mp3"), {}},
        {QStringLiteral("ftp://example.org/song.mp3"), {}},
        {QStringLiteral("mms://example.org/live"), {}},
    };
    for (const UriCase &c : cases) {
        SCOPED_TRACE(c.uri.toStdString());
        QString reason;
        EXPECT_EQ(MediaControls::EntryToOpen(c.uri, &reason), c.opens);
        EXPECT_EQ(reason.isEmpty(), !c.opens.isEmpty()) << reason.toStdString();
    }

    // A URI longer than any playlist line is refused before it is parsed, in
    // a few words that do not repeat it; one of the longest is still taken.
    const QString prefix = QStringLiteral("http://radio.example/");
    const QString longest = prefix + QString(MediaControls::MaxUriLength - prefix.size(), u'a');
    EXPECT_EQ(MediaControls::EntryToOpen(longest, nullptr), longest);
    for (const QString &tooLong : {longest + u'a', uri(song) + QString(1 << 20, u'a')}) {
        QString reason;
        EXPECT_EQ(MediaControls::EntryToOpen(tooLong, &reason), QString());
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_LT(reason.size(), 80) << reason.toStdString();
    }
}

TEST_F(Remote, TheTrackUrlOfAStreamIsItsOwnAndOfAFileItsFileUrl)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("http://127.0.0.1:9/x.mp3"), QStringLiteral("http://127.0.0.1:9/x.mp3")},
        {QStringLiteral("https://radio.example:8000"),
         QStringLiteral("https://radio.example:8000")},
        {QStringLiteral("/music/Night & Day #2.mp3"),
         QStringLiteral("file:///music/Night%20&%20Day%20%232.mp3")},
        // Made on Windows, or relative: no file a client could open here.
        {QStringLiteral("C:\\Music\\Old Song.mp3"), QString()},
        {QStringLiteral("Music/a.mp3"), QString()},
        {QStringLiteral("mms://radio.example/live"), QString()},
    };
    for (const auto &[entry, url] : cases)
        EXPECT_EQ(MediaControls::TrackUrlOf(entry), url) << entry.toStdString();
}

TEST_F(Remote, AnOpenedFileIsAppendedAndPlaysAloneWhenIdle)
{
    Fill(Songs(2));
    Select({0});
    const QString song = MakeFile(QStringLiteral("new song.ogg"));

    controls->OpenEntry(song);
    EXPECT_EQ(Paths(), Songs(2) << song);
    EXPECT_EQ(DisplayNames().last(), QStringLiteral("new song.ogg"));
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
    EXPECT_EQ(form->PlayQueue, QStringList{song});
    EXPECT_EQ(player.Started(), QStringList{song});
    EXPECT_EQ(Selection(), std::vector<int>{2});
    EXPECT_EQ(controls->Snapshot().PlaybackStatus, QStringLiteral("Playing"));

    // The run plays that file alone: at its end the run is over.
    player.FinishCurrent();
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
    EXPECT_EQ(player.Started(), QStringList{song});

    // A later question from the user's own Play is still asked.
    Select({0});
    boxes.Answer(MsgResult::No);
    form->PlayMenu->Click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Buttons, MsgButtons::YesNo);
    EXPECT_EQ(form->PlayQueue, Paths());
}

// How the run plays a stream is the sequencer's affair; here the stream
// arrives as a local file does, and the run starts on it alone.
TEST_F(Remote, AStreamOpenedWhenIdleIsAppendedAndARunStartsOnItAlone)
{
    Fill(Songs(2));
    Select({0});
    const QString stream = QStringLiteral("http://127.0.0.1:9/live/radio.mp3");
    QStringList captions;
    QObject::connect(form->PlayMenu, &MenuItem::changed, form.get(),
                     [&] { captions << form->PlayMenu->Caption(); });

    controls->OpenEntry(stream);
    EXPECT_EQ(Paths(), Songs(2) << stream);
    EXPECT_EQ(DisplayNames().last(), QStringLiteral("radio.mp3"));
    EXPECT_EQ(Selection(), std::vector<int>{2});
    EXPECT_TRUE(captions.contains(QStringLiteral("&Stop"))) << captions.join(u'|').toStdString();
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
}

TEST_F(Remote, AFileOpenedDuringARunJoinsTheListAndTheRunGoesOn)
{
    Fill(Songs(2));
    form->PlayMenu->Click();
    const QString song = MakeFile(QStringLiteral("later.wav"));
    const QStringList queue = form->PlayQueue;

    controls->OpenEntry(song);
    EXPECT_EQ(Paths(), Songs(2) << song);
    EXPECT_EQ(form->PlayQueue, queue);
    EXPECT_EQ(player.CurrentFile(), QStringLiteral("/music/song1.mp3"));
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Playing);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
}

TEST_F(Remote, AFileThatCannotBeOpenedChangesNothing)
{
    Fill(Songs(2));
    // A playlist would be read into the list if it got as far as the form.
    const QString list = WritePlaylist(QStringLiteral("mix.ply"), "/music/other.mp3\r\n");
    for (const QString &path :
         {list, dir.filePath(QStringLiteral("gone.mp3")), MakeFile(QStringLiteral("notes.txt"))}) {
        SCOPED_TRACE(path.toStdString());
        controls->OpenEntry(path);
        EXPECT_EQ(Paths(), Songs(2));
        EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
        EXPECT_TRUE(player.Calls().isEmpty());
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Last().Text.toStdString();
    }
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
