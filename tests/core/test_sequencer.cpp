// The play sequencer: the run's queue, moving from item to item in order, in
// a loop and at random, seeking, pausing, the status line, its messages and
// the failure path.

#include "form_fixture.h"

#include <deque>
#include <functional>

namespace {

QStringList Songs(int count, const char *extension = ".mp3")
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << QStringLiteral("/music/song%1").arg(i) + QLatin1String(extension);
    return paths;
}

class Sequencer : public FormFixture
{
protected:
    void SetUp() override { Load(); }
    QString Status() const { return form->Label2->Caption(); }
    QString Playing() const { return player.CurrentFile(); }
};

TEST_F(Sequencer, PlayWithNothingSelectedPlaysTheWholeListInOrder)
{
    Fill(Songs(3));
    form->PlayMenu->Click();

    EXPECT_TRUE(form->IsPlaying);
    EXPECT_EQ(form->PlayQueue, Songs(3));
    EXPECT_EQ(Playing(), QStringLiteral("/music/song1.mp3"));
    EXPECT_EQ(Status(), QStringLiteral("Playing File: song1.mp3 (1 of 3)"));
    for (MenuItem *item : {form->PlayMenu, form->PlayTray, form->PlayPop})
        EXPECT_EQ(item->Caption(), QStringLiteral("&Stop"));
    EXPECT_FALSE(form->List1->Enabled());
    EXPECT_FALSE(form->List2->Enabled());
    EXPECT_FALSE(form->AddMenu->Enabled());
    EXPECT_TRUE(form->PauseMenu->Enabled());
    // The pause before each media item, on the clock, in the pump.
    EXPECT_GE(pump.WaitedMilliseconds(), 1500);
    EXPECT_LE(pump.WaitedMilliseconds(), 2600);
    EXPECT_TRUE(form->Enabled());
    // A run that starts goes out of sight, into the tray.
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(tray.IconShown());

    player.FinishCurrent();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: song2.mp3 (2 of 3)"));
    player.FinishCurrent();
    player.FinishCurrent();

    // The end of the list without Loop halts the run.
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_EQ(Status(), QStringLiteral("Playlist Halted."));
    EXPECT_EQ(player.Started(), Songs(3));
    EXPECT_TRUE(form->List1->Enabled());
    EXPECT_TRUE(form->PlayQueue.isEmpty());
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
    EXPECT_TRUE(form->AddMenu->Enabled());
}

struct SelectionCase
{
    std::vector<int> selected;
    MsgResult answer;
    int expectedQueue;
    const char *firstStatus;
};

TEST_F(Sequencer, ASelectionAsksWhetherToPlayItOrTheWholeList)
{
    const SelectionCase cases[] = {
        {{1}, MsgResult::Yes, 1, "Playing File: song2.mp3 (1 of 1)"},
        {{1}, MsgResult::No, 5, "Playing File: song1.mp3 (1 of 5)"},
        {{1, 4}, MsgResult::Yes, 2, "Playing File: song2.mp3 (1 of 2)"},
        {{1, 4}, MsgResult::No, 5, "Playing File: song1.mp3 (1 of 5)"},
    };
    Fill(Songs(5));
    for (const SelectionCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected.size() << " selected");
        Select(c.selected);
        boxes.Clear();
        boxes.Answer(c.answer);
        form->PlayMenu->Click();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Last().Icon, MsgIcon::Information);
        EXPECT_EQ(boxes.Last().Buttons, MsgButtons::YesNo);
        EXPECT_EQ(boxes.Last().DefaultButton, 0);
        EXPECT_TRUE(boxes.Last().Foreground);
        EXPECT_EQ(form->PlayQueue.size(), c.expectedQueue);
        EXPECT_EQ(Status(), QString::fromLatin1(c.firstStatus));
        form->PlayMenu->Click(); // stop
        form->List1->SetEnabled(true);
    }
    EXPECT_EQ(boxes.Last().Text,
              QStringLiteral("2 files are currently selected in your list.  Would you like to play "
                             "the selections only or the entire list?\r\n\r\nClick \"Yes\" to play "
                             "only the selected files;  otherwise click \"No\" to play the entire "
                             "list."));
    Select({2});
    boxes.Answer(MsgResult::Yes);
    form->PlayMenu->Click();
    EXPECT_EQ(
        boxes.Last().Text,
        QStringLiteral("A file is currently selected in your list.  Would you like to play the "
                       "selected file only or the entire list?\r\n\r\nClick \"Yes\" to play "
                       "only the selected file;  otherwise click \"No\" to play the entire "
                       "list.\r\n\r\n"));
}

TEST_F(Sequencer, LoopStartsAgainAndSeekingWrapsWithoutIt)
{
    Fill(Songs(3));
    form->LoopMenu->Click();
    form->PlayMenu->Click();
    player.FinishCurrent();
    player.FinishCurrent();
    player.FinishCurrent();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: song1.mp3 (1 of 3)"));
    EXPECT_TRUE(form->IsPlaying);

    form->LoopMenu->Click();
    form->PrevMenu->Click();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: song3.mp3 (3 of 3)"));
    form->NextMenu->Click();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: song1.mp3 (1 of 3)"));
    form->NextMenu->Click();
    EXPECT_EQ(Playing(), QStringLiteral("/music/song2.mp3"));
}

TEST_F(Sequencer, ARandomRunDrawsFromEveryItemAndNeverEnds)
{
    Fill(Songs(4));
    form->mnuRandomPlay->Click();
    random.Script = {2, 0, 3, 3, 1};
    form->PlayMenu->Click();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: song3.mp3 (3 of 4)"));
    for (const char *expected : {"song1.mp3", "song4.mp3", "song4.mp3", "song2.mp3"}) {
        player.FinishCurrent();
        EXPECT_TRUE(Status().contains(QString::fromLatin1(expected))) << expected;
    }
    EXPECT_TRUE(form->IsPlaying);
    // Every draw is over the whole run.
    for (int count : random.Counts)
        EXPECT_EQ(count, 4);
}

TEST_F(Sequencer, UnplayableItemsAreSkippedAndARunOfNothingPlayableEnds)
{
    Fill({QStringLiteral("/m/a.asf"), QStringLiteral("/m/b.mp3"), QStringLiteral("/m/notes.txt"),
          QStringLiteral("/m/c.wav")});
    form->PlayMenu->Click();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: b.mp3 (2 of 4)"));
    player.FinishCurrent();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: c.wav (4 of 4)"));
    EXPECT_EQ(player.Started(),
              (QStringList{QStringLiteral("/m/b.mp3"), QStringLiteral("/m/c.wav")}));
    EXPECT_TRUE(boxes.Shown().empty());

    form->PlayMenu->Click();
    form->NewMenu->Click();
    Fill({QStringLiteral("/m/a.asf"), QStringLiteral("/m/b.txt")});
    form->PlayMenu->Click();
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
    EXPECT_EQ(Status(), QStringLiteral("Playlist Halted."));
}

TEST_F(Sequencer, ARandomRunSkipsItsUnplayableEntryAndNeverEndsOnSkips)
{
    const QString bad = QStringLiteral("/m/bad.txt");
    Fill({QStringLiteral("/m/a.mp3"), bad, QStringLiteral("/m/c.mp3")});
    form->mnuRandomPlay->Click();
    // Every draw lands on the unplayable entry whenever it can.
    random.Script = std::deque<int>(500, 1);
    form->PlayMenu->Click();
    for (int change = 0; change < 50; ++change) {
        ASSERT_TRUE(form->IsPlaying) << "after " << change << " changes";
        player.FinishCurrent();
    }
    EXPECT_TRUE(form->IsPlaying);
    EXPECT_EQ(player.Started().size(), 51);
    EXPECT_FALSE(player.Started().contains(bad));

    // Nothing playable at all: each entry is tried once, then the run ends.
    form->PlayMenu->Click();
    form->NewMenu->Click();
    Fill({QStringLiteral("/m/a.asf"), bad, QStringLiteral("/m/c.doc")});
    random.Script = std::deque<int>(500, 0);
    random.Counts.clear();
    form->PlayMenu->Click();
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_EQ(Status(), QStringLiteral("Playlist Halted."));
    EXPECT_EQ(random.Counts, (std::vector<int>{3, 2, 1}));
}

TEST_F(Sequencer, AnOrderedRunWhoseLastEntriesCannotPlayEndsUnlessItLoops)
{
    const QStringList list = {QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3"),
                              QStringLiteral("/m/notes.txt")};
    Fill(list);
    form->PlayMenu->Click();
    player.FinishCurrent();
    player.FinishCurrent();
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_EQ(Status(), QStringLiteral("Playlist Halted."));
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
    EXPECT_EQ(player.Started(), list.mid(0, 2));

    // With Loop the skip wraps round to the first entry.
    form->LoopMenu->Click();
    form->PlayMenu->Click();
    player.FinishCurrent();
    player.FinishCurrent();
    EXPECT_TRUE(form->IsPlaying);
    EXPECT_EQ(Status(), QStringLiteral("Playing File: a.mp3 (1 of 3)"));
}

TEST_F(Sequencer, CommandsWhileTheStartQuestionIsOpenActOnTheRunAsItStands)
{
    Fill(Songs(3));
    Select({1});
    // Play/Stop while the question is open ends the run before it began.
    boxes.WhileShowing([this] { form->PlayMenu->Click(); });
    boxes.Answer(MsgResult::Yes);
    form->PlayMenu->Click();
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_TRUE(player.Started().isEmpty());
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
    EXPECT_EQ(Status(), QStringLiteral("Playlist Halted."));
    EXPECT_TRUE(form->List1->Enabled());

    // Seek Next while it is open has no item to act on yet.
    Select({1});
    boxes.WhileShowing([this] { form->NextMenu->Click(); });
    boxes.Answer(MsgResult::No);
    form->PlayMenu->Click();
    EXPECT_EQ(player.Started(), QStringList{QStringLiteral("/music/song1.mp3")});
    EXPECT_EQ(Status(), QStringLiteral("Playing File: song1.mp3 (1 of 3)"));
}

TEST_F(Sequencer, ARunStoppedAndStartedAgainDuringThePauseStartsItsItemOnce)
{
    Fill(Songs(3));
    pump.Inject([this] {
        form->PlayMenu->Click(); // stop
        form->mnuRandomPlay->Click();
        random.Script = {2};
        form->PlayMenu->Click(); // a new run, at random
    });
    form->PlayMenu->Click();
    EXPECT_EQ(player.Started(), QStringList{QStringLiteral("/music/song3.mp3")});
    EXPECT_EQ(Playing(), QStringLiteral("/music/song3.mp3"));
    EXPECT_EQ(Status(), QStringLiteral("Playing File: song3.mp3 (3 of 3)"));
    EXPECT_TRUE(form->IsPlaying);
}

TEST_F(Sequencer, ANewItemNeverStartsUnderThePausedCaptions)
{
    const struct
    {
        const char *what;
        std::function<void()> move;
    } cases[] = {
        // The end of the item was already on its way when Pause was clicked.
        {"a queued end", [this] { player.FinishCurrent(); }},
        {"Seek Next", [this] { form->NextMenu->Click(); }},
    };
    Fill(Songs(3));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        form->PlayMenu->Click();
        form->PauseMenu->Click();
        ASSERT_EQ(form->PauseMenu->Caption(), QStringLiteral("&Resume\tAlt + R"));
        c.move();
        EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Playing);
        EXPECT_EQ(Status(), QStringLiteral("Playing File: song2.mp3 (2 of 3)"));
        EXPECT_EQ(form->PauseMenu->Caption(), QStringLiteral("Pa&use\tAlt + P"));
        EXPECT_EQ(form->PauseTray->Caption(), QStringLiteral("Pa&use"));
        EXPECT_EQ(form->PausePop->Caption(), QStringLiteral("Pa&use"));
        form->PlayMenu->Click();
    }
}

TEST_F(Sequencer, TodaysTypesAndStreamsPlayAndOtherUrisAreSkippedLikeUnknownTypes)
{
    // A stream plays whatever its URL ends in; a URL of another scheme is
    // skipped even when its name looks like a CD track.
    const QStringList playing{QStringLiteral("/m/a.flac"),
                              QStringLiteral("http://radio.example/live.mp3"),
                              QStringLiteral("/m/b.OPUS"),
                              QStringLiteral("/m/c.m4a"),
                              QStringLiteral("HTTPS://radio.example:8443/"),
                              QStringLiteral("/m/d.wv"),
                              QStringLiteral("http://radio.example/stream?format=Track01.cda"),
                              QStringLiteral("/m/e.ogg"),
                              QStringLiteral("/m/f.oga"),
                              QStringLiteral("/m/g.aac")};
    QStringList list = playing;
    list.insert(3, QStringLiteral("mms://radio.example/Track01.cda"));
    list.insert(5, QStringLiteral("ftp://files.example/a.mp3"));
    Fill(list);
    form->PlayMenu->Click();
    for (int i = 1; i < playing.size(); ++i)
        player.FinishCurrent();
    EXPECT_EQ(player.Started(), playing);
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_TRUE(drive.OpenDevices().empty());
    EXPECT_TRUE(boxes.Shown().empty());
    player.FinishCurrent();
    EXPECT_EQ(Status(), QStringLiteral("Playlist Halted."));
}

TEST_F(Sequencer, AnOpenOvertakenByStopOrExitEndsQuietlyAndALateFailureIsReported)
{
    const QStringList list{QStringLiteral("http://radio.example/live"), QStringLiteral("/m/b.mp3")};
    Fill(list);

    // Stop pressed while the stream still connects: the run ends at once and
    // the open's end shows nothing.
    player.WhileOpening([this] { form->PlayMenu->Click(); });
    form->PlayMenu->Click();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
    EXPECT_EQ(Status(), QStringLiteral("Playlist Halted."));
    EXPECT_TRUE(player.Started().isEmpty());

    // A new run started from inside the open is the one that plays.
    player.WhileOpening([this] {
        form->PlayMenu->Click();
        form->PlayMenu->Click();
    });
    form->PlayMenu->Click();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(player.Started(), QStringList{list.first()});
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Playing);
    EXPECT_TRUE(form->IsPlaying);
    form->PlayMenu->Click();

    // An open that fails after a while is the item's failure, with its reason.
    player.WhileOpening([] {}, QStringLiteral("Could not connect: Connection refused"));
    form->PlayMenu->Click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text,
              QStringLiteral("Could not play file: Could not connect: Connection refused"));
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));

    // Exit while an item opens closes the window without a box.
    player.WhileOpening([this] { EXPECT_TRUE(form->UnloadForm()); });
    form->PlayMenu->Click();
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Stopped);
}

TEST_F(Sequencer, PauseAndResumeFlipTheCaptionsAndStopResetsThem)
{
    form->PauseMenu->Click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("The playlist is not currently playing."));
    EXPECT_EQ(boxes.Last().Icon, MsgIcon::Information);
    EXPECT_TRUE(boxes.Last().Foreground);

    Fill(Songs(2));
    form->PlayMenu->Click();
    form->PauseMenu->Click();
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Paused);
    EXPECT_EQ(form->PauseMenu->Caption(), QStringLiteral("&Resume\tAlt + R"));
    EXPECT_EQ(form->PausePop->Caption(), QStringLiteral("&Resume"));
    EXPECT_EQ(form->PauseTray->Caption(), QStringLiteral("&Resume"));
    form->PauseMenu->Click();
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Playing);
    EXPECT_EQ(form->PauseMenu->Caption(), QStringLiteral("Pa&use\tAlt + P"));
    EXPECT_EQ(form->PausePop->Caption(), QStringLiteral("Pa&use"));

    // Stopping while paused leaves no pause for the next run.
    form->PauseMenu->Click();
    form->PlayMenu->Click();
    EXPECT_EQ(form->PauseMenu->Caption(), QStringLiteral("Pa&use\tAlt + P"));
    form->PlayMenu->Click();
    form->PauseMenu->Click();
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Paused);
}

TEST_F(Sequencer, AnEmptyListCannotPlay)
{
    form->Toolbar1_ButtonClick(QStringLiteral("Play"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(
        boxes.Last().Text,
        QStringLiteral("Your playlist is currently empty.  \r\n\r\nSelect the files you wish "
                       "to be included\r\nin your playlist first in order to proceed.\r\n\r\n "
                       "(To accomplish this, select \"Add File(s)\r\nto Playlist\" from the "
                       "toolbar,  \"Add\" from\r\nthe Edit menu, or simply press Ctrl + A)"));
    EXPECT_EQ(boxes.Last().Icon, MsgIcon::Information);
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
}

TEST_F(Sequencer, AFileThatCannotPlayEndsTheRunAndShowsTheWindow)
{
    Fill(Songs(3));
    player.FailToOpen(QStringLiteral("/music/song2.mp3"), QStringLiteral("Resource not found."));
    form->PlayMenu->Click();
    player.FinishCurrent();

    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Could not play file: Resource not found."));
    EXPECT_EQ(boxes.Last().Icon, MsgIcon::Warning);
    EXPECT_TRUE(boxes.Last().Foreground);
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_EQ(Status(), QStringLiteral("Playlist Halted."));
    // Out of the tray: the window is back and the icon gone.
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(tray.IconShown());
    EXPECT_EQ(form->WindowState(), Form::WindowStateKind::Normal);
    EXPECT_TRUE(form->List1->Enabled());

    // A file that breaks while it plays ends the run the same way.
    boxes.Clear();
    form->PlayMenu->Click();
    ASSERT_TRUE(tray.IconShown());
    player.FailCurrent(QStringLiteral("Internal data stream error."));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text,
              QStringLiteral("Could not play file: Internal data stream error."));
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_FALSE(tray.IconShown());
    EXPECT_TRUE(form->Visible());
}

TEST_F(Sequencer, NoticesOfTheSequencersOwnChangesAreIgnored)
{
    Fill(Songs(3));
    // An end arriving during the pause before the first item does nothing.
    pump.Inject([this] { player.FinishCurrent(); });
    pump.Inject([this] { form->NextMenu->Click(); });
    form->PlayMenu->Click();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: song1.mp3 (1 of 3)"));
    EXPECT_EQ(player.Started(), QStringList{QStringLiteral("/music/song1.mp3")});

    // Stopping the run: a late end notice starts nothing.
    form->PlayMenu->Click();
    player.FinishCurrent();
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_EQ(player.Started().size(), 1);
}

TEST_F(Sequencer, ACdRunMovesOnWhenTheDiscMovesIntoTheNextTrack)
{
    std::vector<SimulatedCdDrive::Msf> tracks(8, {3, 0, 0});
    drive.InsertDisc(tracks);
    Fill({QStringLiteral("D:\\Track05.cda"), QStringLiteral("D:\\Track06.cda"),
          QStringLiteral("/music/after.mp3")});
    form->PlayMenu->Click();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: Track05.cda (1 of 3)"));
    EXPECT_EQ(form->CurrentTrack, 5);
    EXPECT_TRUE(drive.IsPlaying());
    EXPECT_EQ(drive.PositionTmsf() & 0xFF, 5u);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_TRUE(player.Started().isEmpty());

    // Still in track 5: the timer finds nothing to do.
    drive.Advance(60 * 1000);
    form->Timer1->Tick();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: Track05.cda (1 of 3)"));

    // At the end of track 5 the disc stops, at the start of track 6: nothing
    // of track 6 is heard before its own item starts it, on the next tick.
    drive.Advance(2 * 60 * 1000 + 500);
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_EQ(drive.PositionTmsf(), SimulatedCdDrive::Tmsf(6, 0, 0));
    form->Timer1->Tick();
    EXPECT_EQ(Status(), QStringLiteral("Playing File: Track06.cda (2 of 3)"));
    EXPECT_EQ(form->CurrentTrack, 6);

    // Pause holds the disc where it is, and nothing polls it meanwhile;
    // Resume plays on from there, to the end of the track again.
    form->PauseMenu->Click();
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_FALSE(form->Timer1->Enabled());
    const uint32_t held = drive.PositionTmsf();
    drive.Advance(10 * 1000);
    EXPECT_EQ(drive.PositionTmsf(), held);
    form->PauseMenu->Click();
    EXPECT_TRUE(drive.IsPlaying());
    EXPECT_TRUE(form->Timer1->Enabled());
    drive.Advance(3 * 60 * 1000);
    EXPECT_EQ(drive.PositionTmsf(), SimulatedCdDrive::Tmsf(7, 0, 0));

    // A media item after a CD item stops the disc first.
    form->Timer1->Tick();
    EXPECT_FALSE(drive.IsPlaying());
    EXPECT_EQ(player.Started(), QStringList{QStringLiteral("/music/after.mp3")});
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(Sequencer, ADiscThatStopsPartWayEndsTheRunWithOneBox)
{
    const struct
    {
        const char *how;
        uint32_t driveError; // what the drive reports as it stops; 0: nothing
        const char *box;
    } cases[] = {
        {"without a word", 0, "Could not play file: The disc stopped before the end of the track."},
        {"with a hardware error", Mci::ERR_HARDWARE, "Error: 262. "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        drive.InsertDisc(std::vector<SimulatedCdDrive::Msf>(8, {3, 0, 0}));
        Fill({QStringLiteral("D:\\Track05.cda"), QStringLiteral("/music/after.mp3")});
        boxes.Clear();
        form->PlayMenu->Click();
        ASSERT_TRUE(drive.IsPlaying());
        drive.Advance(60 * 1000);
        form->Timer1->Tick();
        ASSERT_TRUE(boxes.Shown().empty());

        drive.StopsOnItsOwn();
        drive.FailCommand(Mci::STATUS, c.driveError);
        form->Timer1->Tick();
        drive.FailCommand(Mci::STATUS, 0);
        for (int tick = 0; tick < 5; ++tick)
            form->Timer1->Tick();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_TRUE(boxes.Shown().front().Text.startsWith(QLatin1String(c.box)))
            << boxes.Shown().front().Text.toStdString();
        EXPECT_FALSE(form->IsPlaying);
        EXPECT_FALSE(form->Timer1->Enabled());
        EXPECT_TRUE(player.Started().isEmpty());
    }
}

TEST_F(Sequencer, TheCdTimerRunsOnlyWhileACdItemIsCurrent)
{
    std::vector<SimulatedCdDrive::Msf> tracks(8, {3, 0, 0});
    drive.InsertDisc(tracks);
    Fill({QStringLiteral("D:\\Track05.cda"), QStringLiteral("/music/after.mp3")});
    const struct
    {
        const char *leaving;
        std::function<void()> leave;
    } cases[] = {
        {"Seek Next to a file item", [this] { form->NextMenu->Click(); }},
        {"Stop", [this] { form->PlayMenu->Click(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.leaving);
        form->PlayMenu->Click();
        ASSERT_TRUE(form->Timer1->Enabled());
        c.leave();
        EXPECT_FALSE(form->Timer1->Enabled());
        if (form->IsPlaying)
            form->PlayMenu->Click();
    }
    EXPECT_FALSE(form->Timer1->Enabled());
}

TEST_F(Sequencer, ACdItemWithNoDiscReportsEachFailureOncePerRun)
{
    Fill({QStringLiteral("D:\\Track02.cda")});
    form->PlayMenu->Click();
    const size_t shown = boxes.Shown().size();
    EXPECT_GT(shown, 0u);
    for (const MessageBoxRequest &box : boxes.Shown())
        EXPECT_TRUE(box.Text.startsWith(QStringLiteral("Error: "))) << box.Text.toStdString();
    // The item never started: the first poll ends the run without a box
    // more, and nothing polls afterwards.
    form->Timer1->Tick();
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(boxes.Shown().size(), shown);
}

TEST_F(Sequencer, ClosingDuringThePauseBeforeAnItemStartsNothingAfterwards)
{
    const struct
    {
        const char *when;
        bool firstItem;
    } cases[] = {{"before the first item", true}, {"between two items", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        if (!form->IsLoaded())
            Restart();
        const qsizetype startedBefore = player.Started().size();
        Fill(Songs(2));
        if (!c.firstItem)
            form->PlayMenu->Click();
        pump.Inject([this] { EXPECT_TRUE(form->UnloadForm()); });
        if (c.firstItem)
            form->PlayMenu->Click();
        else
            player.FinishCurrent();
        EXPECT_FALSE(form->IsLoaded());
        EXPECT_EQ(player.Started().size() - startedBefore, c.firstItem ? 0 : 1);
        EXPECT_NE(player.CurrentState(), FakeMediaPlayer::State::Playing);
        EXPECT_FALSE(tray.IconShown());
    }
}

TEST_F(Sequencer, ClosingWhilePlayingStopsTheRunOnlyAfterYes)
{
    Fill(Songs(2));
    form->PlayMenu->Click();
    boxes.Answer(MsgResult::No);
    EXPECT_FALSE(form->UnloadForm());
    EXPECT_TRUE(form->IsPlaying);
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Playing);

    boxes.Answer(MsgResult::Yes);
    EXPECT_TRUE(form->UnloadForm());
    EXPECT_FALSE(form->IsPlaying);
    EXPECT_EQ(player.CurrentState(), FakeMediaPlayer::State::Stopped);
}

} // namespace
