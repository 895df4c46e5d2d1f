#include "fake_shell.h"

#include "app/run_error.h"

int FakeShell::Open(const QString &target)
{
    m_opened << target;
    if (m_failNextOpen) {
        m_failNextOpen = false;
        throw RuntimeError(5, QStringLiteral("Access denied"));
    }
    return m_openResult;
}

bool FakeShell::StartProgram(const QString &commandLine)
{
    m_started << commandLine;
    return m_startResult;
}
