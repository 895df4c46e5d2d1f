// Tray mode of the main window. The commands exist so that every menu, key
// and toolbar entry is routed; they take effect with the tray icon control.

#include "app/frm_main.h"

void frmMain::MinTrayMenu_Click() {}
void frmMain::RestoreTray_Click() {}
void frmMain::DelTrayIconMenu_Click() {}
void frmMain::mnuSendTray_Click() {}
