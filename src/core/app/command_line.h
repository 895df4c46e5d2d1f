#pragma once
// CommandLine: the program's own options, read the GNU way with
// QCommandLineParser.
//
//   -h, --help     the help text on standard output, then exit 0
//   --version      the version on standard output, then exit 0
//   --             ends the options: every later argument is a file, also
//                  one named like an option ("--help")
//
// Every other argument is handed on as it stands, in order, for
// frmMain::HandedFiles (the files to open, or one path cut at its blanks).
// Long options may also be written with one dash ("-help"), as Qt's own are.
//
// A command line is read twice. Before the application object exists (no
// display is needed to ask for help), Qt's own options (-platform, -style …)
// are still in it and cannot be told from unknown ones, so Mode::Early only
// looks for --help and --version. Once Qt has taken its options out,
// Mode::Complete also refuses an option it does not know: a usage error, which
// the caller reports on standard error with UsageErrorText() and exit status 2.
//
// Pure functions of their arguments; any thread.

#include <QString>
#include <QStringList>

namespace CommandLine {

enum class Mode
{
    Early,   // Qt's options may still be there: unknown options pass
    Complete // Qt's options are gone: an unknown option is an error
};

enum class Request
{
    Run,         // start (or hand the files to the running player)
    ShowHelp,    // print HelpText() and exit 0
    ShowVersion, // print VersionText() and exit 0
    UsageError   // print UsageErrorText(Error) and exit 2
};

// Exit status of a usage error, as GNU programs have it.
inline constexpr int UsageErrorStatus = 2;

struct Reading
{
    Request What = Request::Run;
    QStringList Arguments; // Run: everything but the options, in order
    QString Error;         // UsageError: what is wrong ("Unknown option 'x'.")
};

// `arguments` without the program's own name. When --help and --version are
// both given, the first one counts.
Reading Read(const QStringList &arguments, Mode mode);

QString HelpText();
QString VersionText(const QString &version);
QString UsageErrorText(const QString &error);

} // namespace CommandLine
