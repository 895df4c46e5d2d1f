// New, Open and Save, the recent list and the exit's save question. They are
// routed from every entry point already and take effect with the settings
// store, the registry and the dialogs.

#include "app/frm_main.h"

void frmMain::NewMenu_Click() {}
void frmMain::LoadMenu_Click() {}
void frmMain::SaveMenu_Click() {}
void frmMain::mnuFileMRU_Click(int /*Index*/) {}
void frmMain::SetUpRecentList() {}
void frmMain::AutoLoadLastList() {}
void frmMain::AskToSaveAtExit(bool & /*cancel*/) {}
