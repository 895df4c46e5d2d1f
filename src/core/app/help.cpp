// The Help menu's commands.

#include "app/frm_main.h"

void frmMain::HelpMenu_Click() {}
void frmMain::MailMenu_Click() {}
void frmMain::VisitMenu_Click() {}
void frmMain::AboutMenu_Click() {}
void frmMain::DisclaimerMenu_Click() {}
