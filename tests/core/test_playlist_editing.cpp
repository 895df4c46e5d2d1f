// The editing commands of the playlist pair, their messages, the command-state
// rule, the tip and the pop-up menu.

#include "form_fixture.h"
#include "playlist/path_parser.h"

#include <QDir>
#include <QSignalSpy>

namespace {

QStringList Songs(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << QStringLiteral("/music/song%1.mp3").arg(i);
    return paths;
}

QStringList Names(const std::vector<int> &originals)
{
    QStringList names;
    for (int i : originals)
        names << QStringLiteral("song%1.mp3").arg(i);
    return names;
}

class PlaylistEditing : public FormFixture
{
protected:
    void SetUp() override { Load(); }

    void ExpectListsInStep()
    {
        ASSERT_EQ(form->List1->ListCount(), form->List2->ListCount());
        for (int i = 0; i < form->List2->ListCount(); ++i)
            EXPECT_EQ(form->List1->List(i), ParsePathParts_::DisplayName(form->List2->List(i)));
    }
};

struct StateCase
{
    int entries;
    std::vector<int> selected;
    bool playing;
    bool move, play, pause, add, remove, removeDead;
};

TEST_F(PlaylistEditing, CommandStateRuleFollowsSelectionLengthAndPlayState)
{
    const StateCase cases[] = {
        // entries, selected, playing: move, play, pause, add, remove, dead
        {0, {}, false, false, false, false, true, false, false},
        {1, {0}, false, false, true, false, true, true, true},
        {3, {1}, false, true, true, false, true, true, true},
        {3, {0, 2}, false, false, true, false, true, true, true},
        {3, {}, false, false, true, false, true, false, true},
        {3, {1}, true, false, true, true, false, false, false},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, " << c.selected.size()
                                        << " selected, playing " << c.playing);
        form->List1->Clear();
        form->List2->Clear();
        Fill(Songs(c.entries));
        form->IsPlaying = c.playing;
        Select(c.selected);

        for (MenuItem *item : {form->MoveUpMenu, form->UpPop, form->MoveDownMenu, form->DownPop})
            EXPECT_EQ(item->Enabled(), c.move) << item->Name().toStdString();
        for (MenuItem *item : {form->PlayMenu, form->PlayTray, form->PlayPop})
            EXPECT_EQ(item->Enabled(), c.play) << item->Name().toStdString();
        EXPECT_EQ(form->PauseMenu->Enabled(), c.pause);
        for (MenuItem *item : {form->AddMenu, form->AddPop, form->AddTray})
            EXPECT_EQ(item->Enabled(), c.add) << item->Name().toStdString();
        for (MenuItem *item : {form->RemoveMenu, form->RemovePop, form->DeselectMenu})
            EXPECT_EQ(item->Enabled(), c.remove) << item->Name().toStdString();
        EXPECT_EQ(form->mnuRemoveDeadFiles->Enabled(), c.removeDead);
    }
}

TEST_F(PlaylistEditing, GotFocusAppliesTheRuleToo)
{
    Fill(Songs(2));
    form->List1->SetSelected(0, true);
    EXPECT_FALSE(form->RemoveMenu->Enabled());
    form->List1_GotFocus();
    EXPECT_TRUE(form->RemoveMenu->Enabled());
}

struct RemoveCase
{
    int entries;
    std::vector<int> selected;
    std::vector<int> remaining; // original numbers, in order
    std::vector<int> selectedAfter;
};

TEST_F(PlaylistEditing, RemoveTakesTheSelectionAndSelectsOneEntryInItsPlace)
{
    const RemoveCase cases[] = {
        {8, {2, 5, 6}, {0, 1, 3, 4, 7}, {2}},
        {8, {6, 7}, {0, 1, 2, 3, 4, 5}, {5}},
        {3, {0, 1, 2}, {}, {}},
        // Reached from the toolbar or the keypad with nothing selected.
        {3, {}, {0, 1, 2}, {0}},
        {5, {0}, {1, 2, 3, 4}, {0}},
    };
    for (const RemoveCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.entries << " entries, " << c.selected.size() << " selected");
        form->List1->Clear();
        form->List2->Clear();
        Fill(Songs(c.entries));
        Select(c.selected);
        form->IsSaved = true;

        form->RemoveMenu->Click();

        EXPECT_EQ(DisplayNames(), Names(c.remaining));
        EXPECT_EQ(Selection(), c.selectedAfter);
        EXPECT_FALSE(form->IsSaved);
        EXPECT_TRUE(boxes.Shown().empty());
        ExpectListsInStep();
    }
}

TEST_F(PlaylistEditing, RemoveAndRemoveInvalidRefuseWithTheirOwnMessages)
{
    // An empty list.
    form->RemoveMenu->Click();
    form->mnuRemoveDeadFiles->Click();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    for (const MessageBoxRequest &box : boxes.Shown()) {
        EXPECT_EQ(box.Text, QStringLiteral("No files are currently in your playlist to remove."));
        EXPECT_EQ(box.Caption, QStringLiteral("Cantorix"));
        EXPECT_EQ(box.Icon, MsgIcon::Information);
        EXPECT_EQ(box.Buttons, MsgButtons::Ok);
        EXPECT_TRUE(box.Foreground);
    }

    // A play run holds the list.
    boxes.Clear();
    Fill(Songs(3));
    Select({1});
    form->List1->SetEnabled(false);
    form->IsSaved = true;
    form->RemoveMenu->Click();
    form->mnuRemoveDeadFiles->Click();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(
        boxes.Shown()[0].Text,
        QStringLiteral("If you wish to adjust the playlist, you must stop the Play beforehand."));
    EXPECT_EQ(
        boxes.Shown()[1].Text,
        QStringLiteral("If you wish to adjust the playlist, you must stop playback beforehand."));
    for (const MessageBoxRequest &box : boxes.Shown()) {
        EXPECT_EQ(box.Icon, MsgIcon::None);
        EXPECT_FALSE(box.Foreground);
    }
    EXPECT_EQ(DisplayNames(), Names({0, 1, 2}));
    EXPECT_TRUE(form->IsSaved);
}

struct MoveCase
{
    bool up;
    int from;
    std::vector<int> order; // original numbers after the move
    int selectedAfter;
};

TEST_F(PlaylistEditing, MoveUpAndDownWrapAroundAndKeepTheEntrySelected)
{
    const MoveCase cases[] = {
        {true, 2, {0, 2, 1, 3}, 1},
        {true, 0, {1, 2, 3, 0}, 3},
        {false, 1, {0, 2, 1, 3}, 2},
        {false, 3, {3, 0, 1, 2}, 0},
    };
    for (const MoveCase &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.up ? "up from " : "down from ") << c.from);
        form->List1->Clear();
        form->List2->Clear();
        Fill(Songs(4));
        Select({c.from});
        form->IsSaved = true;

        (c.up ? form->MoveUpMenu : form->MoveDownMenu)->Click();

        EXPECT_EQ(DisplayNames(), Names(c.order));
        EXPECT_EQ(Selection(), std::vector<int>{c.selectedAfter});
        EXPECT_FALSE(form->IsSaved);
        EXPECT_TRUE(form->MoveUpMenu->Enabled());
        ExpectListsInStep();
    }
}

TEST_F(PlaylistEditing, RepeatedMoveUpCarriesTheSameEntryAllTheWayRound)
{
    Fill(Songs(3));
    Select({1});
    const QStringList paths = Paths();
    for (int i = 0; i < 3; ++i)
        form->MoveUpMenu->Click();
    EXPECT_EQ(Paths(), paths);
    EXPECT_EQ(Selection(), std::vector<int>{1});
}

TEST_F(PlaylistEditing, RemoveInvalidFilenamesDropsMissingFilesFoldersAndBlanks)
{
    const QString kept1 = MakeFile(QStringLiteral("a.mp3"));
    const QString kept2 = MakeFile(QStringLiteral("Song [Live].mp3"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.mp3"));
    Fill({kept1, dir.filePath(QStringLiteral("gone.mp3")),
          dir.filePath(QStringLiteral("folder.mp3")), QStringLiteral("   "), kept2,
          QStringLiteral("C:\\Music\\x.mp3"), QStringLiteral("http://radio.example/live.mp3"),
          QStringLiteral("file://") + kept1});
    Select({0, 4});
    form->IsSaved = true;

    form->mnuRemoveDeadFiles->Click();

    EXPECT_EQ(Paths(), (QStringList{kept1, kept2}));
    EXPECT_EQ(Selection(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(form->IsSaved);
    ExpectListsInStep();

    // Nothing to remove still counts as an edit.
    form->IsSaved = true;
    form->mnuRemoveDeadFiles->Click();
    EXPECT_EQ(Paths(), (QStringList{kept1, kept2}));
    EXPECT_FALSE(form->IsSaved);
}

TEST_F(PlaylistEditing, DeselectAllClearsTheSelectionButIsNoEdit)
{
    Fill(Songs(5));
    Select({0, 2, 4});
    form->IsSaved = true;
    form->DeselectMenu->Click();
    EXPECT_TRUE(Selection().empty());
    EXPECT_TRUE(form->IsSaved);
    EXPECT_FALSE(form->RemoveMenu->Enabled());
    EXPECT_FALSE(form->DeselectMenu->Enabled());
}

TEST_F(PlaylistEditing, TipNamesTheEntryUnderThePointer)
{
    Fill(Songs(3));
    // A plain geometry of entries 10 pixels high in a client area 100 x 100:
    // row y / 10, whether or not the list has that many entries, so the form's
    // own range check is what keeps a row past the end from naming an entry.
    form->List1->SetItemFromPoint([](int x, int y) {
        ListBox::Hit hit;
        if (x >= 0 && y >= 0 && x < 100 && y < 100)
            hit.Index = y / 10;
        return hit;
    });

    const struct
    {
        int button;
        int shift;
        int x, y;
        const char *tip;
    } moves[] = {
        {0, 0, 5, 15, "song1.mp3"},
        {0, 0, 5, 5, "song0.mp3"},
        {0, 1, 5, 25, "song2.mp3"}, // Shift held: only buttons count
        {0, 0, 5, 45, ""},          // row 4 of 3 entries
        {0, 0, 5, 25, "song2.mp3"},
        // A held button leaves the tip as it was, even over another entry.
        {1, 0, 5, 5, "song2.mp3"},
        {2, 0, 5, 5, "song2.mp3"},
        {4, 0, 5, 5, "song2.mp3"},
        {0, 0, 150, 5, ""}, // outside the client area
    };
    for (const auto &m : moves) {
        form->List1_MouseMove(m.button, m.shift, m.x, m.y);
        EXPECT_EQ(form->List1->ToolTipText(), QString::fromLatin1(m.tip))
            << "button " << m.button << " shift " << m.shift << " at " << m.x << "," << m.y;
    }
}

TEST_F(PlaylistEditing, RightButtonReleaseOpensThePopupWithSeekItemsFollowingPlayState)
{
    QSignalSpy popups(form.get(), &frmMain::popupMenuRequested);
    form->List1_MouseUp(1, 0, 5, 5);
    EXPECT_EQ(popups.count(), 0);

    form->List1_MouseUp(2, 0, 5, 5);
    ASSERT_EQ(popups.count(), 1);
    EXPECT_EQ(popups.at(0).at(0).value<MenuItem *>(), form->PopMenu);
    EXPECT_FALSE(form->NextPop->Enabled());
    EXPECT_FALSE(form->PrevPop->Enabled());

    form->IsPlaying = true;
    form->List1_MouseUp(2, 0, 5, 5);
    EXPECT_TRUE(form->NextPop->Enabled());
    EXPECT_TRUE(form->PrevPop->Enabled());
}

TEST_F(PlaylistEditing, ListKeysRemoveTheSelectionAndOpenThePopupAtTheCurrentEntry)
{
    struct KeyCase
    {
        const char *what;
        int code;
        int shift;
        std::vector<int> selected;
        bool playing;
        bool taken;            // List1_KeyDown's answer
        std::vector<int> left; // the original entries still listed
        int popups;            // pop-up menus asked for at the current entry
    };
    const KeyCase cases[] = {
        {"Delete", 46, 0, {0, 2}, false, true, {1, 3}, 0},
        {"Delete, nothing selected", 46, 0, {}, false, true, {0, 1, 2, 3}, 0},
        {"Delete while playing", 46, 0, {1}, true, true, {0, 1, 2, 3}, 0},
        {"Shift+Delete", 46, 1, {1}, false, false, {0, 1, 2, 3}, 0},
        {"Ctrl+Delete", 46, 2, {1}, false, false, {0, 1, 2, 3}, 0},
        {"Menu", 93, 0, {1}, false, true, {0, 1, 2, 3}, 1},
        {"Menu while playing", 93, 0, {}, true, true, {0, 1, 2, 3}, 1},
        {"Alt+Menu", 93, 4, {1}, false, false, {0, 1, 2, 3}, 0},
        {"Shift+F10", 121, 1, {2}, false, true, {0, 1, 2, 3}, 1},
        {"F10", 121, 0, {2}, false, false, {0, 1, 2, 3}, 0},
        {"Ctrl+Shift+F10", 121, 3, {2}, false, false, {0, 1, 2, 3}, 0},
        {"keypad -", 109, 0, {2}, false, false, {0, 1, 2, 3}, 0},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.what);
        form->IsPlaying = false;
        form->List1->Clear();
        form->List2->Clear();
        Fill(Songs(4));
        Select(c.selected);
        form->IsPlaying = c.playing;
        form->List1_Click();
        QSignalSpy atEntry(form.get(), &frmMain::popupMenuAtCurrentEntryRequested);
        QSignalSpy atPointer(form.get(), &frmMain::popupMenuRequested);

        EXPECT_EQ(form->List1_KeyDown(c.code, c.shift), c.taken);
        EXPECT_EQ(DisplayNames(), Names(c.left));
        ExpectListsInStep();
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_EQ(atPointer.count(), 0);
        ASSERT_EQ(atEntry.count(), c.popups);
        if (c.popups > 0) {
            EXPECT_EQ(atEntry.at(0).at(0).value<MenuItem *>(), form->PopMenu);
            // The seek items follow the play state, as for the mouse.
            EXPECT_EQ(form->NextPop->Enabled(), c.playing);
            EXPECT_EQ(form->PrevPop->Enabled(), c.playing);
        }
    }
}

} // namespace
