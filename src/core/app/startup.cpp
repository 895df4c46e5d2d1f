// The start-up sequence of the main window. Every step is a separate attempt:
// one that fails is skipped and the sequence goes on.

#include "app/frm_main.h"

#include "desktop/win_hook.h"
#include "desktop/window_hook.h"
#include "playlist/clistbox.h"

#include <functional>

namespace {

void Attempt(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &) {
    }
}

// Keeps the text that would be typed after the key hint's tab.
QString WithHint(const char *text, const char *hint)
{
    return QString::fromUtf8(text) + QLatin1Char('\t') + QString::fromUtf8(hint);
}

} // namespace

void frmMain::Form_Load(const QStringList &arguments)
{
    MarkLoaded();
    Attempt([this] { m_listBox = std::make_unique<CListBox>(*this); });
    Attempt([this] { ReadOnTopSetting(); });
    Attempt([this] { ReadLoopSetting(); });
    Attempt([this] { ReadHorizontalScrollSetting(); });
    Attempt([this] { ReadAutoLoadSetting(); });
    Attempt([this] { ReadRandomizeSetting(); });
    Attempt([this] { WriteDefaultBackground(); });
    Attempt([this] { ReadBackgroundImageSetting(); });
    Attempt([this] { ReadBackgroundColorSetting(); });
    Attempt([this] { ReadMinTraySetting(); });
    IsSaved = true;
    Attempt([this] { RewriteMenuCaptions(); });
    Attempt([this] { CreateCD(); });
    Attempt([this] { Slider1->SetRange(0, 100); });
    Attempt([this] { SetUpToolbar(); });
    Attempt([this] { Toolbar1->SetWidth(Width()); });
    Attempt([this] { SetCaption(AppTitle()); });
    Attempt([this] { Show(); });
    Attempt([this] { SetUpRecentList(); });
    Attempt([this] { ApplyMinimumSize(); });
    Attempt([this] { InstallMessageHook(); });
    Attempt([this] { OpenMixer(); });
    Attempt([this] { DisableSeekItems(); });
    Attempt([this] { RegisterPlaylistType(); });
    Attempt([this] { List1_Click(); });
    Attempt([this] { AutoLoadLastList(); });
    IsPlaying = false;
    Attempt([this, &arguments] { LoadCommandLineFiles(arguments); });
    Attempt([this] { ApplyStartupListExtent(); });
    Attempt([this] { WinHook1->StartWatching(); });
}

void frmMain::RewriteMenuCaptions()
{
    PauseMenu->SetCaption(WithHint("Pa&use", "Alt+P"));
    PrevMenu->SetCaption(WithHint("Seek Pre&vious", "-"));
    NextMenu->SetCaption(WithHint("Seek &Next", "+"));
    MailMenu->SetCaption(WithHint("&Mail Quillmont", "Shift+M"));
    DisclaimerMenu->SetCaption(WithHint("&Disclaimer", "Shift+D"));
    AboutMenu->SetCaption(WithHint("&About", "Shift+A"));
    HotKeyMenu->SetCaption(WithHint("Global Hot&key Information", "Shift+K"));
    VisitMenu->SetCaption(WithHint("Quillmont &Online", "Shift+V"));
    ExitMenu->SetCaption(WithHint("E&xit", "Alt+F4"));
}

void frmMain::SetUpToolbar()
{
    Toolbar1->SetImages(Toolbar_ImageList);
}

void frmMain::ApplyMinimumSize()
{
    Subclassbas2::MinWindowWidth = 310;
    Subclassbas2::MinWindowHeight = 250;
    int width = Width();
    int height = Height();
    if (width < Subclassbas2::MinWindowWidth)
        width = Subclassbas2::MinWindowWidth;
    if (height < Subclassbas2::MinWindowHeight)
        height = Subclassbas2::MinWindowHeight;
    SetSize(width, height);
}

void frmMain::DisableSeekItems()
{
    for (MenuItem *item : {PrevMenu, PrevPop, PrevTray, NextMenu, NextPop, NextTray})
        item->SetEnabled(false);
}

void frmMain::LoadCommandLineFiles(const QStringList &arguments)
{
    for (const QString &path : HandedFiles(arguments))
        OpenHandedFile(path);
}

void frmMain::ApplyStartupListExtent()
{
    if (VertScrollMenu->Checked())
        SetListExtent();
    else
        List1->SetHorizontalExtent(20);
}
