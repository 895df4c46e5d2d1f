// The player as the desktop's media controls see it: the commands in each
// state of a run, and while an item is being changed.

#include "media_controls_fixture.h"

#include <QSignalSpy>

#include <functional>
#include <utility>

namespace {

using namespace MediaControlsTest;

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

} // namespace
