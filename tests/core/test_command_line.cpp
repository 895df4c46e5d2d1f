// CommandLine: the program's options read the GNU way, before and after Qt
// has taken out its own, and the texts printed for them.

#include "app/command_line.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

using namespace Qt::StringLiterals;

namespace CommandLine {
// Found by Google Test through the enum's namespace.
void PrintTo(Request request, std::ostream *out)
{
    static const char *const Names[] = {"Run", "ShowHelp", "ShowVersion", "UsageError"};
    *out << Names[static_cast<int>(request)];
}
} // namespace CommandLine

namespace {

using CommandLine::Mode;
using CommandLine::Request;

struct Case
{
    const char *what;
    QStringList arguments;
    Mode mode;
    Request expected;
    QStringList files; // Run: the arguments handed on
    QString error;     // UsageError: the parser's text
};

TEST(CommandLine, ReadsTheOptionsAndHandsEverythingElseOn)
{
    const std::vector<Case> cases{
        {"nothing", {}, Mode::Complete, Request::Run, {}, {}},
        {"files in order",
         {u"/m/b.ply"_s, u"/m/Café Song.mp3"_s, u"a.flac"_s},
         Mode::Complete,
         Request::Run,
         {u"/m/b.ply"_s, u"/m/Café Song.mp3"_s, u"a.flac"_s},
         {}},
        {"a path cut at its blanks stays in pieces for HandedFiles",
         {u"/m/My"_s, u"Song.ply"_s},
         Mode::Complete,
         Request::Run,
         {u"/m/My"_s, u"Song.ply"_s},
         {}},
        {"a lone dash is a file", {u"-"_s}, Mode::Complete, Request::Run, {u"-"_s}, {}},
        {"--help", {u"--help"_s}, Mode::Complete, Request::ShowHelp, {}, {}},
        {"-h", {u"-h"_s}, Mode::Complete, Request::ShowHelp, {}, {}},
        {"-help, as Qt writes long options",
         {u"-help"_s},
         Mode::Complete,
         Request::ShowHelp,
         {},
         {}},
        {"--version", {u"--version"_s}, Mode::Complete, Request::ShowVersion, {}, {}},
        {"help after files", {u"a.ply"_s, u"--help"_s}, Mode::Complete, Request::ShowHelp, {}, {}},
        {"the first of the two counts: version",
         {u"--version"_s, u"--help"_s},
         Mode::Complete,
         Request::ShowVersion,
         {},
         {}},
        {"the first of the two counts: help",
         {u"-h"_s, u"--version"_s},
         Mode::Complete,
         Request::ShowHelp,
         {},
         {}},
        {"after --, a file named like an option",
         {u"--"_s, u"--help"_s},
         Mode::Complete,
         Request::Run,
         {u"--help"_s},
         {}},
        {"after --, everything is a file, -- too",
         {u"a.ply"_s, u"--"_s, u"-h"_s, u"--version"_s, u"--"_s, u"--bogus"_s},
         Mode::Complete,
         Request::Run,
         {u"a.ply"_s, u"-h"_s, u"--version"_s, u"--"_s, u"--bogus"_s},
         {}},
        {"-- in the early reading",
         {u"--"_s, u"--version"_s},
         Mode::Early,
         Request::Run,
         {u"--version"_s},
         {}},
        {"an unknown option",
         {u"--bogus"_s},
         Mode::Complete,
         Request::UsageError,
         {},
         u"Unknown option 'bogus'."_s},
        {"an unknown option after a file",
         {u"a.ply"_s, u"-x"_s},
         Mode::Complete,
         Request::UsageError,
         {},
         u"Unknown option 'x'."_s},
        {"one-letter options are not run together",
         {u"-hv"_s},
         Mode::Complete,
         Request::UsageError,
         {},
         u"Unknown option 'hv'."_s},
        {"no abbreviations",
         {u"--vers"_s},
         Mode::Complete,
         Request::UsageError,
         {},
         u"Unknown option 'vers'."_s},
        {"early, Qt's options pass",
         {u"-platform"_s, u"offscreen"_s, u"-style=fusion"_s, u"a.ply"_s},
         Mode::Early,
         Request::Run,
         {u"offscreen"_s, u"a.ply"_s},
         {}},
        {"early, help among Qt's options",
         {u"-platform"_s, u"offscreen"_s, u"--help"_s},
         Mode::Early,
         Request::ShowHelp,
         {},
         {}},
        {"early, Qt's -reverse and -stylesheet are not letters of ours",
         {u"-reverse"_s, u"-stylesheet"_s, u"s.qss"_s},
         Mode::Early,
         Request::Run,
         {u"s.qss"_s},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CommandLine::Reading reading = CommandLine::Read(c.arguments, c.mode);
        EXPECT_EQ(reading.What, c.expected);
        EXPECT_EQ(reading.Arguments, c.files);
        EXPECT_EQ(reading.Error, c.error);
    }
}

TEST(CommandLine, TextsFollowTheGnuForms)
{
    EXPECT_EQ(CommandLine::VersionText(u"3.7"_s), u"cantorix 3.7\n"_s);
    EXPECT_EQ(CommandLine::UsageErrorText(u"Unknown option 'x'."_s),
              u"cantorix: Unknown option 'x'.\nTry 'cantorix --help' for more information.\n"_s);

    const QString help = CommandLine::HelpText();
    EXPECT_TRUE(help.startsWith(u"Usage: cantorix [OPTION]... [FILE]...\n"_s))
        << help.toStdString();
    EXPECT_TRUE(help.endsWith(u'\n')) << help.toStdString();
    // Each option the reader knows, at the start of its line.
    for (const QString &option : {u"  -h, --help "_s, u"      --version "_s, u"      -- "_s})
        EXPECT_TRUE(help.contains(u'\n' + option)) << option.toStdString() << " in\n"
                                                   << help.toStdString();
}

} // namespace
