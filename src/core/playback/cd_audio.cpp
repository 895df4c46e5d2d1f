// The audio CD object of the main window: one for the window's life.

#include "app/frm_main.h"

#include "playback/ccd.h"

void frmMain::CreateCD()
{
    if (m_services.Mci)
        CD = std::make_unique<CCD>(*m_services.Mci, *m_services.Boxes);
}

void frmMain::CloseCDAtExit()
{
    if (CD)
        CD->CloseCD();
}
