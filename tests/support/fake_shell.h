#pragma once
// FakeShell: records what the core asks the shell to open or start and
// answers with scripted results.

#include "services/shell.h"

#include <QStringList>

class FakeShell : public Shell
{
public:
    int Open(const QString &target) override;
    bool StartProgram(const QString &commandLine) override;

    // The code every later Open() returns (42, success, until set).
    void SetOpenResult(int code) { m_openResult = code; }
    // Makes the next Open() fail with a RuntimeError instead of answering.
    void FailNextOpen() { m_failNextOpen = true; }
    // What every later StartProgram() returns (true until set).
    void SetStartResult(bool started) { m_startResult = started; }

    const QStringList &Opened() const { return m_opened; }
    const QStringList &Started() const { return m_started; }

private:
    int m_openResult = 42;
    bool m_failNextOpen = false;
    bool m_startResult = true;
    QStringList m_opened;
    QStringList m_started;
};
