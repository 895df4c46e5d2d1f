#include "desktop/window_hook.h"

#include "app/frm_main.h"

namespace Subclassbas2 {
int MinWindowWidth = 0;
int MinWindowHeight = 0;
} // namespace Subclassbas2

// Installing the hook and taking drops arrive with the window hook.
void frmMain::InstallMessageHook() {}
void frmMain::UnhookMainWindow() {}
void frmMain::StopAcceptingDrops() {}
