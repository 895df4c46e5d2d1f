// Commands from remotes that need more than a menu item's click.

#include "app/frm_main.h"

void frmMain::PlayEntryAlone(int Index)
{
    if (RunActive() || Index < 0 || Index >= List2->ListCount())
        return;
    List1->ClearSelection();
    List1->SetSelected(Index, true);
    List1_Click();
    // The remote chose the entry, so Play's question has its answer.
    StartRun(RunSelection::SelectedOnly);
}
