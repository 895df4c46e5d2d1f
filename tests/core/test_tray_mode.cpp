// The main window in the tray: going there and back, the icon's tips and menu,
// a tray that is not there, and the hot keys that steer the player from any
// program.

#include "desktop/window_hook.h"
#include "form_fixture.h"

#include <QSignalSpy>

namespace {

constexpr intptr_t kLeftDown = 513;
constexpr intptr_t kLeftDouble = 515;
constexpr intptr_t kRightDown = 516;
constexpr intptr_t kRightDouble = 518;
constexpr intptr_t kMove = 512;

class TrayMode : public FormFixture
{
protected:
    void SetUp() override { Load(); }
    void PlayTwoSongs()
    {
        Fill({QStringLiteral("/music/first song.mp3"), QStringLiteral("/music/two.wav")});
        form->PlayMenu->Click();
    }
    int Adds() const
    {
        int adds = 0;
        for (const auto &call : tray.Calls())
            adds += call.Message == NotifyIcon::NIM_ADD ? 1 : 0;
        return adds;
    }
};

TEST_F(TrayMode, MinimisingWithAnEmptyListShowsTheTitleAndTheMouseRenewsTheTip)
{
    form->MinTrayMenu->Click();
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(tray.IconShown());
    EXPECT_EQ(tray.ShownIcon(), QStringLiteral("Cantorix"));
    EXPECT_EQ(tray.ShownTip(), QStringLiteral("Cantorix  -  "));

    tray.Mouse(kMove);
    EXPECT_EQ(tray.ShownTip(), QStringLiteral("Cantorix"));
}

TEST_F(TrayMode, APlayRunGoesToTheTrayOnceAndItsTipFollowsTheFilePlaying)
{
    PlayTwoSongs();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(tray.ShownTip(), QStringLiteral("Cantorix  -  first song.mp3"));

    player.FinishCurrent();
    EXPECT_EQ(tray.ShownTip(), QStringLiteral("Cantorix  -  two.wav"))
        << "the tip is renewed at every new item";
    tray.Mouse(kMove);
    EXPECT_EQ(tray.ShownTip(), QStringLiteral("Cantorix  -  two.wav"));

    // Starting again from the tray keeps one icon and renews its tip.
    form->PlayTray->Click();
    EXPECT_EQ(tray.ShownTip(), QStringLiteral("Cantorix"));
    form->PlayTray->Click();
    EXPECT_EQ(Adds(), 1);
    EXPECT_TRUE(tray.IconShown());
    EXPECT_EQ(tray.ShownTip(), QStringLiteral("Cantorix  -  first song.mp3"));
}

TEST_F(TrayMode, AStationsTitleFollowsTheStreamInTheTipAsItChanges)
{
    Fill({QStringLiteral("http://radio.example:8000/live"), QStringLiteral("/music/two.wav")});
    form->PlayMenu->Click();
    EXPECT_EQ(tray.ShownTip(), QStringLiteral("Cantorix  -  live"));

    player.Retitle(QStringLiteral("Ana P\u00e9rez - Canci\u00f3n"));
    EXPECT_EQ(tray.ShownTip(),
              QStringLiteral("Cantorix  -  live  -  Ana P\u00e9rez - Canci\u00f3n"));
    tray.Mouse(kMove);
    EXPECT_EQ(tray.ShownTip(),
              QStringLiteral("Cantorix  -  live  -  Ana P\u00e9rez - Canci\u00f3n"));

    // The next item is a file: its tip has no station title.
    player.FinishCurrent();
    EXPECT_EQ(tray.ShownTip(), QStringLiteral("Cantorix  -  two.wav"));
    form->PlayMenu->Click();
    EXPECT_EQ(tray.ShownTip(), QStringLiteral("Cantorix"));
}

TEST_F(TrayMode, TheRightButtonOpensTheTrayMenuWithSeekItemsForAPlayingRun)
{
    form->MinTrayMenu->Click();
    QSignalSpy popups(form.get(), &frmMain::popupMenuRequested);

    tray.Mouse(kLeftDown);
    EXPECT_EQ(popups.size(), 0);

    // Playing: the menu enables them whatever state they were left in; the
    // left button neither opens it nor touches them.
    PlayTwoSongs();
    ASSERT_TRUE(form->IsPlaying);
    form->NextTray->SetEnabled(false);
    form->PrevTray->SetEnabled(false);
    tray.Mouse(kLeftDown);
    EXPECT_EQ(popups.size(), 0);
    EXPECT_FALSE(form->NextTray->Enabled());
    tray.Mouse(kRightDown);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0][0].value<MenuItem *>(), form->TrayMenu);
    EXPECT_TRUE(form->NextTray->Enabled());
    EXPECT_TRUE(form->PrevTray->Enabled());

    // Stopped: the menu disables them whatever state they were left in.
    form->PlayTray->Click();
    ASSERT_FALSE(form->IsPlaying);
    ASSERT_TRUE(tray.IconShown());
    form->NextTray->SetEnabled(true);
    form->PrevTray->SetEnabled(true);
    tray.Mouse(kRightDown);
    ASSERT_EQ(popups.size(), 2);
    EXPECT_EQ(popups[1][0].value<MenuItem *>(), form->TrayMenu);
    EXPECT_FALSE(form->NextTray->Enabled());
    EXPECT_FALSE(form->PrevTray->Enabled());
}

TEST_F(TrayMode, RestoreAndTheLeftDoubleClickBringTheWindowBackAndTakeTheIconAway)
{
    const struct
    {
        const char *how;
        std::function<void()> act;
        bool restored;
    } cases[] = {
        {"Restore", [this] { form->RestoreTray->Click(); }, true},
        {"left double click", [this] { tray.Mouse(kLeftDouble); }, true},
        {"right double click", [this] { tray.Mouse(kRightDouble); }, false},
        {"Ctrl+Alt+R", [this] { hotKeys.Press(82); }, true},
    };
    for (const auto &c : cases) {
        form->MinTrayMenu->Click();
        ASSERT_FALSE(form->Visible());
        c.act();
        EXPECT_EQ(form->Visible(), c.restored) << c.how;
        EXPECT_EQ(tray.IconShown(), !c.restored) << c.how;
        form->RestoreTray->Click();
    }

    // Restoring a window that is not in the tray leaves it as it is.
    hotKeys.Press(82);
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(tray.IconShown());
}

TEST_F(TrayMode, WithoutANotificationAreaTheWindowIsNeverHiddenOutOfReach)
{
    tray.SetAvailable(false);
    form->MinTrayMenu->Click();
    EXPECT_TRUE(form->Visible());
    PlayTwoSongs();
    EXPECT_TRUE(form->Visible());

    // The user's minimise takes its ordinary course.
    Subclassbas2::WindowMessage minimise;
    minimise.Message = Subclassbas2::WindowMessage::SysCommand;
    minimise.Command = Subclassbas2::SC_MINIMIZE;
    EXPECT_FALSE(Subclassbas2::MainWndProc(*form, minimise));

    // A tray that goes away while the window hides in it gives the window back.
    tray.SetAvailable(true);
    form->MinTrayMenu->Click();
    ASSERT_FALSE(form->Visible());
    tray.SetAvailable(false);
    EXPECT_TRUE(form->Visible());
}

TEST_F(TrayMode, ClosingTakesTheIconAwayOnEveryPathThatEnds)
{
    PlayTwoSongs();
    form->IsSaved = true;         // nothing to ask about
    boxes.Answer(MsgResult::Yes); // quit anyway
    form->ExitTray->Click();
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_FALSE(tray.IconShown());
    EXPECT_EQ(tray.Calls().back().Message, NotifyIcon::NIM_DELETE);
}

// ---- Hot keys ----------------------------------------------------------

TEST_F(TrayMode, TheHookWatchesTheTableFromTheEndOfTheStartUntilTheWindowUnloads)
{
    const std::vector<int> table{112, 83, 32, 77, 88, 80, 107, 109, 82, 72};
    EXPECT_EQ(hotKeys.Watched(), table);
    form->ExitMenu->Click();
    ASSERT_FALSE(form->IsLoaded());
    EXPECT_TRUE(hotKeys.Watched().empty());

    // A window being made watches nothing: its list is not loaded yet.
    form = NewForm();
    EXPECT_TRUE(hotKeys.Watched().empty());
    form->Form_Load(QString());
    EXPECT_EQ(hotKeys.Watched(), table);
}

TEST_F(TrayMode, EachHotKeyReachesTheHandlerOfItsMenuItem)
{
    const struct
    {
        int code;
        const char *item; // nullptr: nothing
    } cases[] = {
        {112, "HelpMenu"},  {83, "PlayMenu"},  {32, "PauseMenu"}, {77, "MuteMenu"},
        {80, "PlayMenu"},   {107, "NextMenu"}, {109, "PrevMenu"}, {82, "RestoreTray"},
        {72, "HotKeyMenu"}, {187, nullptr},    {189, nullptr},    {81, nullptr},
    };
    QStringList clicked;
    for (MenuItem *item : form->findChildren<MenuItem *>())
        QObject::connect(item, &MenuItem::clicked, form.get(),
                         [&clicked, item] { clicked << item->Name(); });
    for (const auto &c : cases) {
        // Pause applies only to an item that plays; idle, the key does nothing.
        if (c.code == 32)
            PlayTwoSongs();
        clicked.clear();
        boxes.Clear();
        form->WinHook1_HotKey(c.code);
        if (c.item) {
            ASSERT_FALSE(clicked.isEmpty()) << c.code;
            EXPECT_EQ(clicked.front(), QString::fromLatin1(c.item)) << c.code;
        } else {
            EXPECT_TRUE(clicked.isEmpty()) << c.code;
        }
        // Leave no run behind for the next key.
        if (form->PlayMenu->Caption() != QLatin1String("&Play"))
            form->PlayMenu->Click();
    }
}

TEST_F(TrayMode, CtrlAltSAndPToggleTheRunAndXClosesThroughTheClosingQuestions)
{
    Fill({QStringLiteral("/music/a.mp3")});
    for (int key : {83, 80}) {
        hotKeys.Press(key);
        EXPECT_TRUE(form->IsPlaying) << key;
        hotKeys.Press(key);
        EXPECT_FALSE(form->IsPlaying) << key;
        EXPECT_EQ(form->PlayMenu->Caption(), QStringLiteral("&Play"));
    }

    hotKeys.Press(83);
    form->IsSaved = true;
    boxes.Clear();
    boxes.Answer(MsgResult::No);
    hotKeys.Press(88);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("List is currently being played.  Quit anyway?"));
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_TRUE(form->IsPlaying);

    boxes.Answer(MsgResult::Yes);
    hotKeys.Press(88);
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(settings.Get(QStringLiteral("Cantorix"), QStringLiteral("Min Tray")),
              QStringLiteral("True"))
        << "the options were written as at Exit";

    // No key reaches a command once the window is gone.
    QStringList clicked;
    for (MenuItem *item : form->findChildren<MenuItem *>())
        QObject::connect(item, &MenuItem::clicked, form.get(),
                         [&clicked, item] { clicked << item->Name(); });
    boxes.Clear();
    for (int key : {112, 83, 32, 77, 88, 80, 107, 109, 82, 72})
        hotKeys.Press(key);
    EXPECT_EQ(clicked, QStringList());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(TrayMode, TheInformationBoxListsTheHotKeys)
{
    hotKeys.Press(72);
    form->HotKeyTray->Click();
    form->Toolbar1_ButtonClick(QStringLiteral("About"));
    ASSERT_EQ(boxes.Shown().size(), 3u);
    for (const MessageBoxRequest &box : boxes.Shown()) {
        EXPECT_EQ(
            box.Text,
            QStringLiteral("Use the following Hotkeys at any time while the playlist is running to "
                           "perform the given tasks:\r\n\r\n"
                           "Control, Alt, P =   Pause\r\n"
                           "Control, Alt, S =   Stop\r\n"
                           "Control, Alt, M =   Mute\r\n"
                           "Control, Alt, + =   Seek Next (+ Numeric KeyPad)\r\n"
                           "Control, Alt, - =   Seek Previous (- Numeric KeyPad)\r\n"
                           "Control, Alt, H =   HotKey Information (this window)\r\n"
                           "Control, Alt, X =   Exit\r\n"));
        EXPECT_EQ(box.Caption, QStringLiteral("Global Hotkey Information..."));
        EXPECT_EQ(box.Icon, MsgIcon::Information);
        EXPECT_EQ(box.Buttons, MsgButtons::Ok);
        EXPECT_TRUE(box.Foreground);
        EXPECT_TRUE(box.SystemModal);
    }
}

} // namespace
