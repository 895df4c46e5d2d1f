// Global hot keys: the hook that reports them, the key-to-command table, and
// the box that lists them for the user.

#include "app/frm_main.h"

#include "desktop/win_hook.h"

namespace {
// Virtual-key codes of the table.
constexpr int VK_F1 = 112;
constexpr int VK_S = 83;
constexpr int VK_SPACE = 32;
constexpr int VK_M = 77;
constexpr int VK_X = 88;
constexpr int VK_P = 80;
constexpr int VK_ADD = 107;
constexpr int VK_SUBTRACT = 109;
constexpr int VK_R = 82;
constexpr int VK_H = 72;
} // namespace

WinHook::WinHook(frmMain &form, HotKeySource *source) : m_form(form), m_source(source) {}

WinHook::~WinHook()
{
    StopWatching();
}

const std::vector<int> &WinHook::Keys()
{
    static const std::vector<int> keys{VK_F1, VK_S,   VK_SPACE,    VK_M, VK_X,
                                       VK_P,  VK_ADD, VK_SUBTRACT, VK_R, VK_H};
    return keys;
}

void WinHook::StartWatching()
{
    if (!m_source || m_watching)
        return;
    m_source->SetListener(this);
    m_source->Start(Keys());
    m_watching = true;
}

void WinHook::StopWatching()
{
    if (!m_source || !m_watching)
        return;
    m_source->Stop();
    m_source->SetListener(nullptr);
    m_watching = false;
}

void WinHook::HotKey(int virtualKeyCode)
{
    if (m_watching)
        m_form.WinHook1_HotKey(virtualKeyCode);
}

void frmMain::WinHook1_HotKey(int KeyCode)
{
    // Each key ends in the handler its menu item uses; the commands cope
    // with the play state and the window's visibility themselves, except
    // Pause: when no item plays or is paused (no run, or the pause before an
    // item) it answers with a system-modal box, which a key pressed in
    // another program must not throw up, so the press does nothing then.
    try {
        switch (KeyCode) {
        case VK_F1:
            HelpMenu->Click();
            break;
        case VK_S:
            PlayMenu->Click();
            break;
        case VK_SPACE:
            if (IsPlaying)
                PauseMenu->Click();
            break;
        case VK_M:
            MuteMenu->Click();
            break;
        case VK_X:
            UnloadForm();
            break;
        case VK_P:
            PlayMenu->Click();
            break;
        case VK_ADD:
            NextMenu->Click();
            break;
        case VK_SUBTRACT:
            PrevMenu->Click();
            break;
        case VK_R:
            RestoreTray->Click();
            break;
        case VK_H:
            HotKeyMenu->Click();
            break;
        default:
            break;
        }
    } catch (const std::exception &) {
    }
}

void frmMain::HotKeyMenu_Click()
{
    MessageBoxRequest box;
    box.Text = QStringLiteral(
        "Use the following Hotkeys at any time while the playlist is running to perform the "
        "given tasks:\r\n"
        "\r\n"
        "Control, Alt, P =   Pause\r\n"
        "Control, Alt, S =   Stop\r\n"
        "Control, Alt, M =   Mute\r\n"
        "Control, Alt, + =   Seek Next (+ Numeric KeyPad)\r\n"
        "Control, Alt, - =   Seek Previous (- Numeric KeyPad)\r\n"
        "Control, Alt, H =   HotKey Information (this window)\r\n"
        "Control, Alt, X =   Exit\r\n");
    box.Caption = QStringLiteral("Global Hotkey Information...");
    box.Icon = MsgIcon::Information;
    box.Buttons = MsgButtons::Ok;
    box.Foreground = true;
    box.SystemModal = true;
    Boxes().Show(box);
}
