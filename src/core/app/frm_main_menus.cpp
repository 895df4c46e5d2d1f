// The menus of the main window: the menu bar, the tray menu and the playlist's
// pop-up menu, with their captions, shortcuts and handlers. Every command has
// one handler, on its menu-bar item; the other items only forward to it.

#include "app/frm_main.h"

namespace {
QString S(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

MenuItem *frmMain::NewItem(MenuItem *menu, const QString &name, const QString &caption,
                           const QString &shortcut)
{
    auto *item = new MenuItem(name, caption, this);
    item->SetShortcut(shortcut);
    if (menu)
        menu->AddItem(item);
    return item;
}

MenuItem *frmMain::NewSeparator(MenuItem *menu)
{
    return NewItem(menu, QString(), S("-"));
}

void frmMain::Forward(MenuItem *from, MenuItem *to)
{
    from->SetHandler([to] { to->Click(); });
}

void frmMain::BuildMenus()
{
    BuildFileMenu();
    BuildEditMenu();
    BuildOptionsMenu();
    BuildHelpMenu();
    BuildTrayMenu();
    BuildPopMenu();
}

void frmMain::BuildFileMenu()
{
    FileMenu = NewItem(nullptr, S("FileMenu"), S("&File"));
    NewMenu = NewItem(FileMenu, S("NewMenu"), S("&New Playlist"), S("Ctrl+N"));
    LoadMenu = NewItem(FileMenu, S("LoadMenu"), S("&Open Playlist"), S("Ctrl+O"));
    SaveMenu = NewItem(FileMenu, S("SaveMenu"), S("&Save Playlist"), S("Ctrl+S"));
    NewSeparator(FileMenu);
    PlayMenu = NewItem(FileMenu, S("PlayMenu"), S("&Play"), S("Ctrl+P"));
    PauseMenu = NewItem(FileMenu, S("PauseMenu"), S("Pa&use"));
    NewSeparator(FileMenu);
    MuteMenu = NewItem(FileMenu, S("MuteMenu"), S("&Mute"), S("Ctrl+M"));
    NewSeparator(FileMenu);
    PrevMenu = NewItem(FileMenu, S("PrevMenu"), S("Seek Pre&vious"));
    NextMenu = NewItem(FileMenu, S("NextMenu"), S("S&eek Next"));
    NewSeparator(FileMenu);
    ExitMenu = NewItem(FileMenu, S("ExitMenu"), S("E&xit"));
    for (int i = 0; i < static_cast<int>(mnuFileMRU.size()); ++i) {
        MenuItem *item = NewItem(FileMenu, S("mnuFileMRU(%1)").arg(i), i == 0 ? S("-") : QString());
        // Hidden until the recent list fills them.
        item->SetVisible(false);
        item->SetHandler([this, i] { mnuFileMRU_Click(i); });
        mnuFileMRU[static_cast<size_t>(i)] = item;
    }

    FileMenu->SetHandler([this] { FileMenu_Click(); });
    NewMenu->SetHandler([this] { NewMenu_Click(); });
    LoadMenu->SetHandler([this] { LoadMenu_Click(); });
    SaveMenu->SetHandler([this] { SaveMenu_Click(); });
    PlayMenu->SetHandler([this] { PlayMenu_Click(); });
    PauseMenu->SetHandler([this] { PauseMenu_Click(); });
    MuteMenu->SetHandler([this] { MuteMenu_Click(); });
    PrevMenu->SetHandler([this] { PrevMenu_Click(); });
    NextMenu->SetHandler([this] { NextMenu_Click(); });
    ExitMenu->SetHandler([this] { ExitMenu_Click(); });
}

void frmMain::BuildEditMenu()
{
    EditMenu = NewItem(nullptr, S("EditMenu"), S("&Edit"));
    AddMenu = NewItem(EditMenu, S("AddMenu"), S("&Add"), S("Ctrl+A"));
    RemoveMenu = NewItem(EditMenu, S("RemoveMenu"), S("&Remove"), S("Ctrl+R"));
    NewSeparator(EditMenu);
    MoveUpMenu = NewItem(EditMenu, S("MoveUpMenu"), S("Move &Up"), S("Ctrl+U"));
    MoveDownMenu = NewItem(EditMenu, S("MoveDownMenu"), S("Move &Down"), S("Ctrl+D"));
    NewSeparator(EditMenu);
    mnuRemoveDeadFiles =
        NewItem(EditMenu, S("mnuRemoveDeadFiles"), S("Remove &Invalid Filename(s)"), S("Ctrl+I"));
    DeselectMenu = NewItem(EditMenu, S("DeselectMenu"), S("Deselec&t All"), S("Ctrl+T"));

    AddMenu->SetHandler([this] { AddMenu_Click(); });
    RemoveMenu->SetHandler([this] { RemoveMenu_Click(); });
    MoveUpMenu->SetHandler([this] { MoveUpMenu_Click(); });
    MoveDownMenu->SetHandler([this] { MoveDownMenu_Click(); });
    mnuRemoveDeadFiles->SetHandler([this] { mnuRemoveDeadFiles_Click(); });
    DeselectMenu->SetHandler([this] { DeselectMenu_Click(); });
}

void frmMain::BuildOptionsMenu()
{
    OptionsMenu = NewItem(nullptr, S("OptionsMenu"), S("&Options"));
    MinTrayMenu = NewItem(OptionsMenu, S("MinTrayMenu"), S("Minimi&ze as Tray Icon"), S("F2"));
    NewSeparator(OptionsMenu);
    mnuRandomPlay = NewItem(OptionsMenu, S("mnuRandomPlay"), S("&Randomize Play"));
    LoopMenu = NewItem(OptionsMenu, S("LoopMenu"), S("&Loop Playlist"));
    NewSeparator(OptionsMenu);
    SetBackImgMenu = NewItem(OptionsMenu, S("SetBackImgMenu"), S("Select Background &Image"));
    ClearBackImgMenu = NewItem(OptionsMenu, S("ClearBackImgMenu"), S("&Clear Background Image"));
    NewSeparator(OptionsMenu);
    SetBackColorMenu = NewItem(OptionsMenu, S("SetBackColorMenu"), S("Select &Background Color"));
    NewSeparator(OptionsMenu);
    mnuSendTray = NewItem(OptionsMenu, S("mnuSendTray"), S("&Place Icon in Tray on Minimize"));
    AutoLoadMenu = NewItem(OptionsMenu, S("AutoLoadMenu"), S("&Auto-Load Last Saved Playlist"));
    VertScrollMenu = NewItem(OptionsMenu, S("VertScrollMenu"), S("Show &Horizontal Scrollbars"));
    OntopMenu = NewItem(OptionsMenu, S("OntopMenu"), S("Always On&top"));

    for (MenuItem *option :
         {mnuRandomPlay, LoopMenu, mnuSendTray, AutoLoadMenu, VertScrollMenu, OntopMenu})
        option->SetCheckable(true);

    MinTrayMenu->SetHandler([this] { MinTrayMenu_Click(); });
    mnuRandomPlay->SetHandler([this] { mnuRandomPlay_Click(); });
    LoopMenu->SetHandler([this] { LoopMenu_Click(); });
    SetBackImgMenu->SetHandler([this] { SetBackImgMenu_Click(); });
    ClearBackImgMenu->SetHandler([this] { ClearBackImgMenu_Click(); });
    SetBackColorMenu->SetHandler([this] { SetBackColorMenu_Click(); });
    mnuSendTray->SetHandler([this] { mnuSendTray_Click(); });
    AutoLoadMenu->SetHandler([this] { AutoLoadMenu_Click(); });
    VertScrollMenu->SetHandler([this] { VertScrollMenu_Click(); });
    OntopMenu->SetHandler([this] { OntopMenu_Click(); });
}

void frmMain::BuildHelpMenu()
{
    HelpMenuMain = NewItem(nullptr, S("HelpMenuMain"), S("&Help"));
    HelpMenu = NewItem(HelpMenuMain, S("HelpMenu"), S("&Help"), S("F1"));
    NewSeparator(HelpMenuMain);
    MailMenu = NewItem(HelpMenuMain, S("MailMenu"), S("&Mail Quillmont"));
    VisitMenu = NewItem(HelpMenuMain, S("VisitMenu"), S("Quillmont &Online"));
    NewSeparator(HelpMenuMain);
    HotKeyMenu = NewItem(HelpMenuMain, S("HotKeyMenu"), S("Hot&Key Information"));
    DisclaimerMenu = NewItem(HelpMenuMain, S("DisclaimerMenu"), S("&Disclaimer"));
    NewSeparator(HelpMenuMain);
    AboutMenu = NewItem(HelpMenuMain, S("AboutMenu"), S("&About"));

    HelpMenu->SetHandler([this] { HelpMenu_Click(); });
    MailMenu->SetHandler([this] { MailMenu_Click(); });
    VisitMenu->SetHandler([this] { VisitMenu_Click(); });
    HotKeyMenu->SetHandler([this] { HotKeyMenu_Click(); });
    DisclaimerMenu->SetHandler([this] { DisclaimerMenu_Click(); });
    AboutMenu->SetHandler([this] { AboutMenu_Click(); });
}

void frmMain::BuildTrayMenu()
{
    TrayMenu = NewItem(nullptr, S("TrayMenu"), S("TrayMenu"));
    TrayMenu->SetVisible(false);
    TrayMenu->SetHandler([this] { TrayMenu_Click(); });
    DelTrayIconMenu = NewItem(TrayMenu, S("DelTrayIconMenu"), S("DeleteTrayIcon"));
    DelTrayIconMenu->SetVisible(false);
    ExitTray = NewItem(TrayMenu, S("ExitTray"), S("Exit"));
    NewSeparator(TrayMenu);
    SaveTray = NewItem(TrayMenu, S("SaveTray"), S("Save Playlist"));
    LoadTray = NewItem(TrayMenu, S("LoadTray"), S("Load Playlist"));
    NewTray = NewItem(TrayMenu, S("NewTray"), S("New Playlist"));
    NewSeparator(TrayMenu);
    HelpTrayMain = NewItem(TrayMenu, S("HelpTrayMain"), S("Help"));
    HelpTray = NewItem(HelpTrayMain, S("HelpTray"), S("Help"));
    NewSeparator(HelpTrayMain);
    HotKeyTray = NewItem(HelpTrayMain, S("HotKeyTray"), S("HotKey Information"));
    NewSeparator(HelpTrayMain);
    MailTray = NewItem(HelpTrayMain, S("MailTray"), S("Mail Quillmont"));
    VisitTray = NewItem(HelpTrayMain, S("VisitTray"), S("Quillmont Online"));
    NewSeparator(HelpTrayMain);
    DisclaimerTray = NewItem(HelpTrayMain, S("DisclaimerTray"), S("Disclaimer"));
    NewSeparator(HelpTrayMain);
    AboutTray = NewItem(HelpTrayMain, S("AboutTray"), S("About"));
    NewSeparator(TrayMenu);
    AddTray = NewItem(TrayMenu, S("AddTray"), S("Add File(s) to Playlist"));
    NewSeparator(TrayMenu);
    PrevTray = NewItem(TrayMenu, S("PrevTray"), S("Seek Previous"));
    NextTray = NewItem(TrayMenu, S("NextTray"), S("Seek Next"));
    NewSeparator(TrayMenu);
    MuteTray = NewItem(TrayMenu, S("MuteTray"), S("Mute / Un-Mute Toggle"));
    NewSeparator(TrayMenu);
    PauseTray = NewItem(TrayMenu, S("PauseTray"), S("Pause"));
    PlayTray = NewItem(TrayMenu, S("PlayTray"), S("Play"));
    NewSeparator(TrayMenu);
    RestoreTray = NewItem(TrayMenu, S("RestoreTray"), S("Restore"));

    DelTrayIconMenu->SetHandler([this] { DelTrayIconMenu_Click(); });
    ExitTray->SetHandler([this] { UnloadForm(); });
    Forward(SaveTray, SaveMenu);
    Forward(LoadTray, LoadMenu);
    // A failing New from the tray is passed over quietly.
    NewTray->SetHandler([this] {
        try {
            NewMenu->Click();
        } catch (const std::exception &) {
        }
    });
    Forward(HelpTray, HelpMenu);
    Forward(HotKeyTray, HotKeyMenu);
    Forward(MailTray, MailMenu);
    Forward(VisitTray, VisitMenu);
    Forward(DisclaimerTray, DisclaimerMenu);
    Forward(AboutTray, AboutMenu);
    Forward(AddTray, AddMenu);
    Forward(PrevTray, PrevMenu);
    Forward(NextTray, NextMenu);
    Forward(MuteTray, MuteMenu);
    Forward(PauseTray, PauseMenu);
    Forward(PlayTray, PlayMenu);
    RestoreTray->SetHandler([this] { RestoreTray_Click(); });
}

void frmMain::BuildPopMenu()
{
    PopMenu = NewItem(nullptr, S("PopMenu"), S("PopMenu"));
    PopMenu->SetVisible(false);
    NewPop = NewItem(PopMenu, S("NewPop"), S("New PlayList"));
    LoadPop = NewItem(PopMenu, S("LoadPop"), S("Load PlayList"));
    SavePop = NewItem(PopMenu, S("SavePop"), S("Save PlayList"));
    NewSeparator(PopMenu);
    PlayPop = NewItem(PopMenu, S("PlayPop"), S("Play"));
    PausePop = NewItem(PopMenu, S("PausePop"), S("Pause"));
    NewSeparator(PopMenu);
    MutePop = NewItem(PopMenu, S("MutePop"), S("Mute"));
    NewSeparator(PopMenu);
    PrevPop = NewItem(PopMenu, S("PrevPop"), S("Seek Previous"));
    NextPop = NewItem(PopMenu, S("NextPop"), S("Seek Next"));
    NewSeparator(PopMenu);
    AddPop = NewItem(PopMenu, S("AddPop"), S("Add"));
    RemovePop = NewItem(PopMenu, S("RemovePop"), S("Remove"));
    NewSeparator(PopMenu);
    UpPop = NewItem(PopMenu, S("UpPop"), S("Move Up"));
    DownPop = NewItem(PopMenu, S("DownPop"), S("Move Down"));
    NewSeparator(PopMenu);
    ExitPop = NewItem(PopMenu, S("ExitPop"), S("Exit"));

    Forward(NewPop, NewMenu);
    Forward(LoadPop, LoadMenu);
    Forward(SavePop, SaveMenu);
    Forward(PlayPop, PlayMenu);
    Forward(PausePop, PauseMenu);
    Forward(MutePop, MuteMenu);
    Forward(PrevPop, PrevMenu);
    Forward(NextPop, NextMenu);
    Forward(AddPop, AddMenu);
    Forward(RemovePop, RemoveMenu);
    Forward(UpPop, MoveUpMenu);
    Forward(DownPop, MoveDownMenu);
    ExitPop->SetHandler([this] { UnloadForm(); });
}
