// Routing of the entry points that are not menu items: the toolbar, the keys
// seen by the window, and opening the File menu.

#include "app/frm_main.h"

#include <array>
#include <functional>

namespace {

constexpr int ShiftBit = 1;
constexpr int AltBit = 4;

// Runs a command reached from a dispatcher; a failing command is passed over.
void Dispatch(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &) {
    }
}

} // namespace

void frmMain::FileMenu_Click()
{
    NextMenu->SetEnabled(IsPlaying);
    PrevMenu->SetEnabled(IsPlaying);
}

void frmMain::ExitMenu_Click()
{
    UnloadForm();
}

void frmMain::Toolbar1_ButtonClick(const QString &key)
{
    // Compared in this order, exactly and with case.
    const std::array<std::pair<const char *, std::function<void()>>, 7> table{{
        {"Add", [this] { AddMenu->Click(); }},
        {"Remove", [this] { RemoveMenu->Click(); }},
        {"Play", [this] { PlayMenu->Click(); }},
        {"Pause", [this] { PauseMenu->Click(); }},
        {"Exit", [this] { UnloadForm(); }},
        {"About", [this] { HotKeyMenu->Click(); }},
        {"Mute", [this] { MuteMenu->Click(); }},
    }};
    for (const auto &[name, command] : table) {
        if (key == QLatin1String(name)) {
            Dispatch(command);
            return;
        }
    }
}

void frmMain::Form_KeyDown(int KeyCode, int Shift)
{
    struct Row
    {
        int Code;
        int Modifier; // the bit that must be set; 0: none tested
        MenuItem *frmMain::*Item;
    };
    // Extra modifiers never prevent a match; Ctrl is never tested.
    static constexpr std::array<Row, 9> table{{
        {115, AltBit, &frmMain::ExitMenu},        // F4
        {86, ShiftBit, &frmMain::VisitMenu},      // V
        {75, ShiftBit, &frmMain::HotKeyMenu},     // K
        {80, AltBit, &frmMain::PauseMenu},        // P
        {107, 0, &frmMain::AddMenu},              // keypad +
        {109, 0, &frmMain::RemoveMenu},           // keypad -
        {77, ShiftBit, &frmMain::MailMenu},       // M
        {68, ShiftBit, &frmMain::DisclaimerMenu}, // D
        {65, ShiftBit, &frmMain::AboutMenu},      // A
    }};
    for (const Row &row : table) {
        if (row.Code != KeyCode)
            continue;
        if (row.Modifier != 0 && (Shift & row.Modifier) == 0)
            return;
        MenuItem *item = this->*row.Item;
        Dispatch([item] { item->Click(); });
        return;
    }
}
