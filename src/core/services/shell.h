#pragma once
// Shell: opening documents and addresses with their programs, and starting
// programs. Open() returns a shell result code: above 32 is success; 2 file
// not found, 3 path not found, 31 no association, 5 any other failure.

#include <QString>

class Shell
{
public:
    virtual ~Shell() = default;
    virtual int Open(const QString &target) = 0;
    // Starts a program from a command line, split as a shell would but never
    // run by one. False when it could not start.
    virtual bool StartProgram(const QString &commandLine) = 0;
};
