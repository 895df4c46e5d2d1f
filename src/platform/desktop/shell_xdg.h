#pragma once
// ShellXdgOpen: the shell service over xdg-open and QProcess.
//
// Open(target): a target without a URL scheme, or a file: URL, is a local
// path (relative ones from the current folder); one that does not exist gives
// 3 when its folder is missing too, else 2, and nothing is run. Otherwise
// xdg-open (found on $PATH; missing: 31) is started with the target as its
// one argument, never through a shell, and its exit status is mapped:
// 0 -> 42, 2 (file missing) -> 2, 3 (no tool or method) -> 31, 4 with "no
// method available" on its error output -> 31, anything else -> 5.
//
// Some desktops' xdg-open waits until the program it started has ended. Open()
// waits at most `wait` for it, running the event loop without user input
// meanwhile (the windows keep painting; no command runs), then counts the open
// as done (42). Such an xdg-open runs on; its end is noticed by the event loop
// and it is reaped then, so no zombie is left. One still running when the
// program ends is left to run: it is not killed, and the system reaps it.
// Its output goes nowhere and its error output to an unlinked temporary file,
// so it never blocks on a full pipe and never writes to a closed one.
//
// StartProgram(commandLine): the line split as a shell would (double quotes
// group words), the first word the program, started detached (no zombie).
// False when the line is blank or the program cannot start.
//
// Main thread only (Open needs the thread's event loop).

#include "services/shell.h"

#include <chrono>

class ShellXdgOpen : public Shell
{
public:
    explicit ShellXdgOpen(std::chrono::milliseconds wait = std::chrono::seconds(5));

    int Open(const QString &target) override;
    bool StartProgram(const QString &commandLine) override;

private:
    std::chrono::milliseconds m_wait;
};
