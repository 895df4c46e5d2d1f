// The audio CD object of the main window.

#include "app/frm_main.h"

void frmMain::CreateCD() {}
void frmMain::CloseCDAtExit() {}
