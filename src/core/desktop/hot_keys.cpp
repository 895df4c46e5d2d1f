// Global hot keys and their information box.

#include "app/frm_main.h"

void frmMain::HotKeyMenu_Click() {}
