#include "shell_xdg.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int Opened = 42;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int NoAssociation = 31;
constexpr int OtherFailure = 5;

// xdg-open's own exit statuses.
constexpr int XdgFileMissing = 2;
constexpr int XdgNoTool = 3;
constexpr int XdgActionFailed = 4;

// The local file a target names, or nothing when it is an address of another
// scheme. Single letters are not schemes, so "C:" stays a path.
std::optional<QString> LocalPath(const QString &target)
{
    static const QRegularExpression scheme(u"^([A-Za-z][A-Za-z0-9+.\\-]+):"_s);
    const QRegularExpressionMatch match = scheme.match(target);
    if (!match.hasMatch())
        return target;
    if (match.captured(1).compare(u"file"_s, Qt::CaseInsensitive) == 0)
        return QUrl(target).toLocalFile();
    return std::nullopt;
}

int MapExitStatus(int status, const QByteArray &errorOutput)
{
    switch (status) {
    case 0:
        return Opened;
    case XdgFileMissing:
        return FileNotFound;
    case XdgNoTool:
        return NoAssociation;
    case XdgActionFailed:
        return errorOutput.contains("no method available") ? NoAssociation : OtherFailure;
    default:
        return OtherFailure;
    }
}

} // namespace

ShellXdgOpen::ShellXdgOpen(std::chrono::milliseconds wait) : m_wait(wait) {}

int ShellXdgOpen::Open(const QString &target)
{
    if (target.trimmed().isEmpty())
        return FileNotFound;
    if (const std::optional<QString> local = LocalPath(target)) {
        const QFileInfo file(*local);
        if (!file.exists())
            return QFileInfo(file.absolutePath()).isDir() ? FileNotFound : PathNotFound;
    }
    const QString xdgOpen = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (xdgOpen.isEmpty())
        return NoAssociation;

    // Error output goes to a file, not a pipe: a program that outlives the
    // wait inherits it and may write to it long after we stopped reading.
    QTemporaryFile errors(QDir::tempPath() + u"/cantorix-xdg-open-XXXXXX"_s);
    if (!errors.open())
        return OtherFailure;

    // Not owned by anyone: one that is still running after the wait deletes
    // itself when it ends, and is never killed.
    auto *process = new QProcess;
    process->setProgram(xdgOpen);
    process->setArguments({target});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(errors.fileName());

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return NoAssociation;
    }
    timer.start(m_wait);
    if (process->state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (process->state() != QProcess::NotRunning) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return Opened;
    }
    const bool normalExit = process->exitStatus() == QProcess::NormalExit;
    const int status = process->exitCode();
    delete process;
    if (!normalExit)
        return OtherFailure;
    return MapExitStatus(status, errors.readAll());
}

bool ShellXdgOpen::StartProgram(const QString &commandLine)
{
    const QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return false;
    return QProcess::startDetached(words.first(), words.mid(1));
}
