// The Options menu: the check-mark options and the window's look.

#include "app/frm_main.h"

#include "app/stay_on_top.h"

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

void frmMain::OntopMenu_Click()
{
    if (OntopMenu->Checked()) {
        StayOnTopBas::NotOnTop(*this);
        OntopMenu->SetChecked(false);
    } else {
        StayOnTopBas::StayOnTop(*this);
        OntopMenu->SetChecked(true);
    }
}

void frmMain::VertScrollMenu_Click()
{
    if (VertScrollMenu->Checked()) {
        VertScrollMenu->SetChecked(false);
        List1->SetHorizontalExtent(0);
    } else {
        VertScrollMenu->SetChecked(true);
        SetListExtent();
    }
}

// The background picture and colour commands and the extent rule arrive with
// the picture service.
void frmMain::SetBackImgMenu_Click() {}
void frmMain::ClearBackImgMenu_Click() {}
void frmMain::SetBackColorMenu_Click() {}
void frmMain::SetListExtent() {}
void frmMain::WriteDefaultBackground() {}
void frmMain::ReadBackgroundImageSetting() {}
