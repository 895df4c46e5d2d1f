// Master volume and mute.

#include "app/frm_main.h"

void frmMain::OpenMixer() {}
void frmMain::MuteMenu_Click() {}
