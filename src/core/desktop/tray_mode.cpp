// Tray mode of the main window. The commands exist so that every menu, key
// and toolbar entry is routed; they take effect with the tray icon control.

#include "app/frm_main.h"

#include "app/settings_values.h"

// Until the tray icon exists, going to the tray would hide the window out of
// reach; the window minimises the ordinary way instead.
void frmMain::MinTrayMenu_Click()
{
    SetWindowState(WindowStateKind::Minimized);
}

void frmMain::RestoreTray_Click() {}
void frmMain::DelTrayIconMenu_Click() {}

void frmMain::mnuSendTray_Click()
{
    mnuSendTray->SetChecked(!mnuSendTray->Checked());
    // Written at once: the window hook reads it at every minimise.
    WriteSetting(AppTitle(), QStringLiteral("Min Tray"),
                 SettingsValues::FromBool(mnuSendTray->Checked()));
}
