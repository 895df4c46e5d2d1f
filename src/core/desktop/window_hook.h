#pragma once
// Subclassbas2: the main window's hook over the events its view reports.
//
// While the hook is installed the view passes three kinds of event here
// before acting on them: files dropped on the window, the question of the
// window's minimum size, and a minimise the user asked for. Everything else,
// and all three while no hook is installed, the view handles as usual.
// Main thread only.

#include <QString>
#include <QStringList>

class frmMain;

namespace Subclassbas2 {

// Minimum outer size of the main window in pixels; set at start-up.
extern int MinWindowWidth;
extern int MinWindowHeight;

// The paths and stream URLs of the drop being handled, in the order the
// file manager or browser gave them; filled for one drop and emptied again.
extern QStringList DroppedFiles;

// Installs the hook; true when it is in place.
bool HookWindow(frmMain &form);
// Takes the hook away; events then take their usual course.
void UnhookWindow(frmMain &form);
bool IsHooked();

struct WindowMessage
{
    enum Kind
    {
        DropFiles,
        GetMinMaxInfo,
        SysCommand
    };
    Kind Message = SysCommand;
    QStringList Files;     // DropFiles: local paths and http(s) URLs, in the drop's order
    int Command = 0;       // SysCommand: SC_MINIMIZE (0xF020) and the like
    int MinTrackWidth = 0; // GetMinMaxInfo: filled in
    int MinTrackHeight = 0;
};

constexpr int SC_MINIMIZE = 0xF020;

// The window procedure. Returns true when the message was handled here and
// must not take its usual course (a handled minimise does not minimise).
bool MainWndProc(frmMain &form, WindowMessage &message);

} // namespace Subclassbas2
