// The play sequencer's commands. They are routed from every menu, key and
// toolbar entry already; playing comes with the media player service.

#include "app/frm_main.h"

void frmMain::PlayMenu_Click() {}
void frmMain::PauseMenu_Click() {}
void frmMain::NextMenu_Click() {}
void frmMain::PrevMenu_Click() {}

// Closing stops both devices once a run can play.
void frmMain::StopDevicesForClose() {}
