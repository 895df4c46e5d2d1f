// The player as the desktop's media controls see it: the commands in each
// state of a run, the properties read back from the window, writing them, and
// the coalesced change notice.

#include "desktop/media_controls.h"
#include "form_fixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <cmath>
#include <limits>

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
    EXPECT_EQ(idle.Track, (MediaTrack{MediaControls::NoTrack(), QString(), QString()}));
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

} // namespace
