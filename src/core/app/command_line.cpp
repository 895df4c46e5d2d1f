#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace CommandLine {

Reading Read(const QStringList &arguments, Mode mode)
{
    QCommandLineParser parser;
    // "-help" is "--help", not "-h -e -l -p"; Qt's own options are written
    // with one dash too ("-platform"), and must not read as letters of ours.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(u"version"_s);
    parser.addOption(help);
    parser.addOption(version);
    // The parser skips the first word, the program's name.
    const bool understood = parser.parse(QStringList{u"cantorix"_s} + arguments);

    Reading reading;
    // The first of the two that was given counts.
    for (const QString &name : parser.optionNames()) {
        if (help.names().contains(name)) {
            reading.What = Request::ShowHelp;
            return reading;
        }
        if (version.names().contains(name)) {
            reading.What = Request::ShowVersion;
            return reading;
        }
    }
    if (!understood && mode == Mode::Complete) {
        reading.What = Request::UsageError;
        reading.Error = parser.errorText();
        return reading;
    }
    reading.Arguments = parser.positionalArguments();
    return reading;
}

QString HelpText()
{
    return u"Usage: cantorix [OPTION]... [FILE]...\n"
           u"Play lists of audio files from the notification area.\n"
           u"\n"
           u"Each FILE that is an audio file, or an http:// or https:// URL of a stream, is\n"
           u"added to the playlist; any other file is read as a playlist. When the player\n"
           u"already runs, the files are handed to it.\n"
           u"\n"
           u"  -h, --help     display this help and exit\n"
           u"      --version  output version information and exit\n"
           u"      --         end the options: every later argument is a file\n"
           u"\n"
           u"Qt's own options (-platform, -style, ...) are taken as well.\n"
           u"The manual page cantorix(1) tells more.\n"_s;
}

QString VersionText(const QString &version)
{
    return u"cantorix "_s + version + u'\n';
}

QString UsageErrorText(const QString &error)
{
    return u"cantorix: "_s + error + u"\nTry 'cantorix --help' for more information.\n"_s;
}

} // namespace CommandLine
