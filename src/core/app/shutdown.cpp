// Closing the main window: QueryUnload, then Unload, then every other form.

#include "app/frm_main.h"

#include "app/mod_application.h"
#include "desktop/win_hook.h"
#include "desktop/window_hook.h"

bool frmMain::UnloadForm()
{
    // CloseForms unloads the main window last, while it is already unloading.
    if (m_unloading || !IsLoaded())
        return true;

    bool cancel = false;
    Form_QueryUnload(cancel);
    // The session ended while a question was open: the window is gone
    // whatever the answer was.
    if (m_sessionEnded)
        return true;
    if (cancel)
        return false;

    m_unloading = true;
    Form_Unload(cancel);
    // Still unloading: the other windows close before this one.
    if (!cancel && !m_sessionEnded)
        CloseForGood();
    m_unloading = false;
    if (m_sessionEnded)
        return true;
    if (cancel) {
        // The window stays: take drops again, and end a run the closing had
        // already stopped, so menus and lists match what plays (nothing).
        if (Subclassbas2::HookWindow(*this))
            SetAcceptDrops(true);
        Q_EMIT changed();
        if (m_runStoppedByClosing) {
            m_runStoppedByClosing = false;
            PlayMenu->Click();
        }
        return false;
    }
    return true;
}

void frmMain::Form_QueryUnload(bool &cancel)
{
    // Also a run between two items, whose next item must not start once the
    // window has gone.
    const bool runActive = IsPlaying || RunActive();
    if (IsPlaying) {
        const MsgResult answer =
            MsgBox(QStringLiteral("List is currently being played.  Quit anyway?"),
                   MsgIcon::Question, MsgButtons::YesNo, 1, true);
        if (answer != MsgResult::Yes) {
            cancel = true;
            return;
        }
    }
    if (runActive) {
        m_runStoppedByClosing = true;
        EndRunForClose();
    }
    UnhookMainWindow();
    StopAcceptingDrops();
}

void frmMain::Form_Unload(bool &cancel)
{
    WriteOptionsAtExit();
    AskToSaveAtExit(cancel);
    if (cancel)
        return;
    WriteBackgroundImageAtExit();
}

void frmMain::CloseForGood()
{
    CloseCDAtExit();
    DelTrayIconMenu_Click();
    if (m_services.Boxes)
        modApplication::CloseForms(*this, *m_services.Boxes);
    if (WinHook1)
        WinHook1->StopWatching();
    MarkUnloaded();
}
