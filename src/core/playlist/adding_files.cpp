// Adding files from the open dialog.

#include "app/frm_main.h"

void frmMain::AddMenu_Click() {}
