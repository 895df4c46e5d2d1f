// The Options menu: the check-mark options and the window's look.

#include "app/frm_main.h"

// These three only flip their check mark; their effect is read where it
// matters (the sequencer, start-up).
void frmMain::mnuRandomPlay_Click()
{
    mnuRandomPlay->SetChecked(!mnuRandomPlay->Checked());
}

void frmMain::LoopMenu_Click()
{
    LoopMenu->SetChecked(!LoopMenu->Checked());
}

void frmMain::AutoLoadMenu_Click()
{
    AutoLoadMenu->SetChecked(!AutoLoadMenu->Checked());
}

// The look arrives with the settings store and the picture service.
void frmMain::SetBackImgMenu_Click() {}
void frmMain::ClearBackImgMenu_Click() {}
void frmMain::SetBackColorMenu_Click() {}
void frmMain::VertScrollMenu_Click() {}
void frmMain::OntopMenu_Click() {}
void frmMain::SetListExtent() {}

// Start-up reads and exit writes of the options.
void frmMain::ReadOnTopSetting() {}
void frmMain::ReadLoopSetting() {}
void frmMain::ReadHorizontalScrollSetting() {}
void frmMain::ReadAutoLoadSetting() {}
void frmMain::ReadRandomizeSetting() {}
void frmMain::WriteDefaultBackground() {}
void frmMain::ReadBackgroundImageSetting() {}
void frmMain::ReadBackgroundColorSetting() {}
void frmMain::ReadMinTraySetting() {}
void frmMain::WriteOptionsAtExit() {}
void frmMain::WriteBackgroundImageAtExit() {}
