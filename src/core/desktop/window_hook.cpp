#include "desktop/window_hook.h"

#include "app/frm_main.h"
#include "app/settings_values.h"

namespace Subclassbas2 {

int MinWindowWidth = 0;
int MinWindowHeight = 0;
QStringList DroppedFiles;

namespace {
bool g_hooked = false;
} // namespace

bool HookWindow(frmMain & /*form*/)
{
    // The view always delivers its events; the hook only has to be marked.
    g_hooked = true;
    return g_hooked;
}

void UnhookWindow(frmMain & /*form*/)
{
    g_hooked = false;
}

bool IsHooked()
{
    return g_hooked;
}

bool MainWndProc(frmMain &form, WindowMessage &message)
{
    if (!g_hooked)
        return false;
    switch (message.Message) {
    case WindowMessage::DropFiles:
        DroppedFiles = message.Files;
        form.Process_DROPFILES();
        DroppedFiles.clear();
        return true;
    case WindowMessage::GetMinMaxInfo:
        message.MinTrackWidth = MinWindowWidth;
        message.MinTrackHeight = MinWindowHeight;
        return true;
    case WindowMessage::SysCommand: {
        // Read at every minimise, so a change of the option applies at once;
        // a value that does not convert counts as true.
        const QString stored = form.ReadSetting(frmMain::AppTitle(), QStringLiteral("Min Tray"),
                                                SettingsValues::FromBool(true));
        // Without a notification area the window minimises the ordinary way:
        // hidden, nothing could bring it back.
        if (SettingsValues::ToBool(stored).value_or(true) && message.Command == SC_MINIMIZE &&
            form.TrayHostAvailable()) {
            form.MinTrayMenu->Click();
            return true;
        }
        return false;
    }
    }
    return false;
}

} // namespace Subclassbas2

void frmMain::InstallMessageHook()
{
    if (Subclassbas2::HookWindow(*this)) {
        SetAcceptDrops(true);
        Q_EMIT changed();
    } else {
        MsgBox(QStringLiteral("Subclassing failed.  Some features, such as drag & drop support, "
                              "will not be available."),
               MsgIcon::Warning, MsgButtons::Ok, 0, true);
    }
}

void frmMain::UnhookMainWindow()
{
    Subclassbas2::UnhookWindow(*this);
    Q_EMIT changed();
}

void frmMain::StopAcceptingDrops()
{
    SetAcceptDrops(false);
}
