// Routing of every entry point to the one handler of its command: keys in the
// window, toolbar buttons, tray and pop-up items, and opening the File menu.

#include "form_fixture.h"

#include <QObject>

namespace {

class Commands : public FormFixture
{
protected:
    void SetUp() override
    {
        Load();
        // Records every menu item's click by name.
        for (MenuItem *item : form->findChildren<MenuItem *>()) {
            QObject::connect(item, &MenuItem::clicked, form.get(),
                             [this, item] { clicked << item->Name(); });
        }
    }

    QStringList clicked;
};

struct KeyCase
{
    int code;
    int shift;
    const char *reaches; // nullptr: nothing
};

TEST_F(Commands, KeysInTheWindowReachTheirMenuCommands)
{
    const KeyCase cases[] =
        {
            {65, 1, "AboutMenu"},   {65, 3, "AboutMenu"}, // Shift+Ctrl+A: the Shift bit is set
            {65, 2, nullptr},       {65, 0, nullptr},     // Ctrl+A is the menu's own shortcut
            {80, 4, "PauseMenu"},   {80, 2, nullptr},          {80, 1, nullptr},
            {107, 0, "AddMenu"},    {107, 7, "AddMenu"}, // extra modifiers do not matter
            {109, 0, "RemoveMenu"}, {86, 1, "VisitMenu"},      {75, 1, "HotKeyMenu"},
            {77, 1, "MailMenu"},    {68, 1, "DisclaimerMenu"}, {77, 0, nullptr},
            {187, 0, nullptr}, // the main keyboard's '+'
            {189, 0, nullptr},      {90, 1, nullptr},          {115, 0, nullptr},
        };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.code << " shift " << c.shift);
        clicked.clear();
        form->Form_KeyDown(c.code, c.shift);
        if (c.reaches)
            EXPECT_EQ(clicked, QStringList{QString::fromLatin1(c.reaches)});
        else
            EXPECT_TRUE(clicked.isEmpty()) << clicked.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(Commands, AltF4ClosesTheWindowThroughExit)
{
    form->Form_KeyDown(115, 4);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("ExitMenu")});
    EXPECT_FALSE(form->IsLoaded());
}

TEST_F(Commands, ToolbarButtonsReachTheirCommandsByExactKey)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Add", "AddMenu"},     {"Remove", "RemoveMenu"}, {"Play", "PlayMenu"},
        {"Pause", "PauseMenu"}, {"About", "HotKeyMenu"},  {"Mute", "MuteMenu"},
        {"add", nullptr},       {"sep1", nullptr},        {"", nullptr},
    };
    for (const auto &[key, reaches] : cases) {
        SCOPED_TRACE(key);
        clicked.clear();
        form->Toolbar1_ButtonClick(QString::fromLatin1(key));
        if (reaches)
            EXPECT_EQ(clicked, QStringList{QString::fromLatin1(reaches)});
        else
            EXPECT_TRUE(clicked.isEmpty());
    }
    EXPECT_TRUE(form->IsLoaded());
    form->Toolbar1_ButtonClick(QStringLiteral("Exit"));
    EXPECT_FALSE(form->IsLoaded());
}

TEST_F(Commands, ToolbarAndKeypadRemoveIgnoreTheMenuItemsState)
{
    Fill({QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3")});
    form->List1_Click();
    ASSERT_FALSE(form->RemoveMenu->Enabled());

    form->Toolbar1_ButtonClick(QStringLiteral("Remove"));
    EXPECT_EQ(form->List1->ListCount(), 2);
    EXPECT_EQ(Selection(), std::vector<int>{0});
    EXPECT_FALSE(form->IsSaved);

    form->Form_KeyDown(109, 0);
    EXPECT_EQ(DisplayNames(), QStringList{QStringLiteral("b.mp3")});
}

TEST_F(Commands, TrayAndPopupItemsForwardToTheirMenuBarTwins)
{
    const std::pair<MenuItem *, MenuItem *> cases[] = {
        {form->SaveTray, form->SaveMenu},     {form->LoadTray, form->LoadMenu},
        {form->NewTray, form->NewMenu},       {form->HelpTray, form->HelpMenu},
        {form->HotKeyTray, form->HotKeyMenu}, {form->MailTray, form->MailMenu},
        {form->VisitTray, form->VisitMenu},   {form->DisclaimerTray, form->DisclaimerMenu},
        {form->AboutTray, form->AboutMenu},   {form->AddTray, form->AddMenu},
        {form->PrevTray, form->PrevMenu},     {form->NextTray, form->NextMenu},
        {form->MuteTray, form->MuteMenu},     {form->PauseTray, form->PauseMenu},
        {form->PlayTray, form->PlayMenu},     {form->NewPop, form->NewMenu},
        {form->LoadPop, form->LoadMenu},      {form->SavePop, form->SaveMenu},
        {form->PlayPop, form->PlayMenu},      {form->PausePop, form->PauseMenu},
        {form->MutePop, form->MuteMenu},      {form->PrevPop, form->PrevMenu},
        {form->NextPop, form->NextMenu},      {form->AddPop, form->AddMenu},
        {form->RemovePop, form->RemoveMenu},  {form->UpPop, form->MoveUpMenu},
        {form->DownPop, form->MoveDownMenu},
    };
    for (const auto &[from, to] : cases) {
        SCOPED_TRACE(from->Name().toStdString());
        clicked.clear();
        from->Click();
        EXPECT_EQ(clicked, (QStringList{from->Name(), to->Name()}));
    }
}

TEST_F(Commands, ExitItemsOfEveryMenuCloseTheWindow)
{
    // A fresh form for each of the three Exit items.
    for (int which = 0; which < 3; ++which) {
        form = std::make_unique<frmMain>(Services());
        form->Form_Load(QString());
        MenuItem *items[] = {form->ExitMenu, form->ExitTray, form->ExitPop};
        items[which]->Click();
        EXPECT_FALSE(form->IsLoaded()) << items[which]->Name().toStdString();
    }
}

TEST_F(Commands, OpeningTheFileMenuOffersSeekingOnlyWhilePlaying)
{
    form->NextMenu->SetEnabled(true);
    form->PrevMenu->SetEnabled(true);
    form->FileMenu->Click();
    EXPECT_FALSE(form->NextMenu->Enabled());
    EXPECT_FALSE(form->PrevMenu->Enabled());

    form->IsPlaying = true;
    form->FileMenu->Click();
    EXPECT_TRUE(form->NextMenu->Enabled());
    EXPECT_TRUE(form->PrevMenu->Enabled());
}

TEST_F(Commands, OptionItemsFlipOnlyTheirOwnCheckMark)
{
    for (MenuItem *item : {form->LoopMenu, form->mnuRandomPlay, form->AutoLoadMenu}) {
        SCOPED_TRACE(item->Name().toStdString());
        const bool before = item->Checked();
        item->Click();
        EXPECT_NE(item->Checked(), before);
        item->Click();
        EXPECT_EQ(item->Checked(), before);
    }
}

} // namespace
