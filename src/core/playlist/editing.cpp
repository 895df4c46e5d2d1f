// The playlist pair and its editing commands: the command-state rule, Remove,
// Move Up/Down, Remove Invalid Filename(s), Deselect All, the tip and the
// pop-up menu. List1 holds display names and the selection, List2 the full
// paths; every change is made at the same index in both.

#include "app/frm_main.h"

#include "playlist/file_search.h"

#include <algorithm>

namespace {

constexpr int LeftButton = 1;
constexpr int RightButton = 2;
constexpr int MiddleButton = 4;

} // namespace

void frmMain::List1_Click()
{
    const int sel = List1->SelCount();
    const int n = List2->ListCount();

    const bool canMove = sel == 1 && n > 1 && !IsPlaying;
    MoveUpMenu->SetEnabled(canMove);
    UpPop->SetEnabled(canMove);
    MoveDownMenu->SetEnabled(canMove);
    DownPop->SetEnabled(canMove);

    for (MenuItem *item : {PlayMenu, PlayTray, PlayPop})
        item->SetEnabled(n > 0);
    PauseMenu->SetEnabled(IsPlaying);
    for (MenuItem *item : {AddMenu, AddPop, AddTray})
        item->SetEnabled(!IsPlaying);

    const bool canRemove = sel > 0 && !IsPlaying;
    RemoveMenu->SetEnabled(canRemove);
    RemovePop->SetEnabled(canRemove);
    mnuRemoveDeadFiles->SetEnabled(n > 0 && !IsPlaying);
    DeselectMenu->SetEnabled(canRemove);
}

void frmMain::List1_GotFocus()
{
    List1_Click();
}

void frmMain::RemoveMenu_Click()
{
    if (!List1->Enabled()) {
        MsgBox(QStringLiteral(
            "If you wish to adjust the playlist, you must stop the Play beforehand."));
        return;
    }
    if (List2->ListCount() == 0) {
        MsgBox(QStringLiteral("No files are currently in your playlist to remove."),
               MsgIcon::Information, MsgButtons::Ok, 0, true);
        return;
    }

    // Removing every selected index from the last down to the first leaves
    // the lowest removed index in `a` (0 when none was selected); done as one
    // pass over each list so a large selection stays linear.
    const std::vector<int> selected = List1->SelectedIndexes();
    int a = selected.empty() ? 0 : selected.front();
    List2->RemoveItems(selected);
    List1->RemoveItems(selected);

    if (List1->ListCount() > 0) {
        if (a > List1->ListCount() - 1)
            a = List1->ListCount() - 1;
        List1->SetSelected(a, true);
    }
    List1_Click();
    IsSaved = false;
}

namespace {

// Moves the one selected entry to `target(k, m)`, where k is its index and m
// the number of entries left once it is taken out; List1's name goes along
// with its path.
template <typename Target> void MoveSelected(frmMain &form, Target target)
{
    const std::vector<int> selected = form.List1->SelectedIndexes();
    if (selected.size() != 1)
        return;
    const int k = selected.front();
    const int m = form.List2->ListCount() - 1;
    const int t = target(k, m);

    // The same as taking the entry out of both lists and adding it back at
    // t, without shifting every entry twice.
    form.List2->MoveItem(k, t);
    form.List1->MoveItem(k, t);
    form.List1->SetSelected(t, true);
}

} // namespace

void frmMain::MoveUpMenu_Click()
{
    MoveSelected(*this, [](int k, int m) { return k == 0 ? m : k - 1; });
    List1_Click();
    IsSaved = false;
}

void frmMain::MoveDownMenu_Click()
{
    MoveSelected(*this, [](int k, int m) { return k == m ? 0 : k + 1; });
    List1_Click();
    IsSaved = false;
}

void frmMain::mnuRemoveDeadFiles_Click()
{
    if (!List1->Enabled()) {
        MsgBox(QStringLiteral(
            "If you wish to adjust the playlist, you must stop playback beforehand."));
        return;
    }
    if (List2->ListCount() == 0) {
        MsgBox(QStringLiteral("No files are currently in your playlist to remove."),
               MsgIcon::Information, MsgButtons::Ok, 0, true);
        return;
    }

    std::vector<int> invalid;
    for (int i = 0; i < List2->ListCount(); ++i) {
        if (!FileExists(List2->List(i)))
            invalid.push_back(i);
    }
    List2->RemoveItems(invalid);
    List1->RemoveItems(invalid);

    List1_Click();
    IsSaved = false;
}

void frmMain::DeselectMenu_Click()
{
    List1->ClearSelection();
    List1_Click();
}

void frmMain::List1_MouseMove(int Button, int /*Shift*/, int x, int y)
{
    if (Button & (LeftButton | RightButton | MiddleButton))
        return;
    const ListBox::Hit hit = List1->ItemFromPoint(x, y);
    if (hit.Index >= 0 && hit.Index < List1->ListCount())
        List1->SetToolTipText(List1->List(hit.Index));
    else
        List1->SetToolTipText(QString());
}

void frmMain::PreparePopMenu()
{
    NextPop->SetEnabled(IsPlaying);
    PrevPop->SetEnabled(IsPlaying);
}

void frmMain::List1_MouseUp(int Button, int /*Shift*/, int /*x*/, int /*y*/)
{
    if (Button != RightButton)
        return;
    PreparePopMenu();
    Q_EMIT popupMenuRequested(PopMenu);
}

bool frmMain::List1_KeyDown(int KeyCode, int Shift)
{
    constexpr int ShiftBit = 1;
    constexpr int DeleteKey = 46;
    constexpr int MenuKey = 93;
    constexpr int F10Key = 121;
    if (KeyCode == DeleteKey && Shift == 0) {
        // Exactly what the menu item would do, so nothing while it is off.
        if (RemoveMenu->Enabled())
            RemoveMenu->Click();
        return true;
    }
    if ((KeyCode == MenuKey && Shift == 0) || (KeyCode == F10Key && Shift == ShiftBit)) {
        PreparePopMenu();
        Q_EMIT popupMenuAtCurrentEntryRequested(PopMenu);
        return true;
    }
    return false;
}

bool frmMain::FileExists(const QString &path) const
{
    return FileSearch::FileExists(path);
}

bool frmMain::PathExists(const QString &path) const
{
    return FileSearch::PathExists(path);
}
