// ShellXdgOpen against a stand-in xdg-open put first on PATH: which targets
// reach it, how its exit status becomes a shell code, that its argument is
// never read by a shell, and that a tool which does not return is left to run
// and reaped when it ends. StartProgram starts real processes.

#include "shell_xdg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Bounds for things that normally take milliseconds.
constexpr int SafetyMs = 10000;

class ShellXdg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        bin = tmp.filePath(u"bin"_s);
        work = tmp.filePath(u"work"_s);
        ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(work));
        log = tmp.filePath(u"calls.log"_s);
        savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin));
        savedFolder = QDir::currentPath();
        QDir::setCurrent(work);
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        QDir::setCurrent(savedFolder);
    }

    // The stand-in xdg-open: logs its argument count and first argument, then
    // runs `body`.
    void WriteXdgOpen(const QString &body)
    {
        WriteScript(bin + u"/xdg-open"_s,
                    u"printf '%s\\n' \"$#\" \"$1\" >> '"_s + log + u"'\n"_s + body + u'\n');
    }
    static void WriteScript(const QString &path, const QString &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + text.toUtf8());
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QStringList Calls() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        lines.removeLast();
        return lines;
    }
    QString MakeFile(const QString &name) const
    {
        const QString path = QDir(work).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }

    QTemporaryDir tmp;
    QString bin;
    QString work;
    QString log;
    QByteArray savedPath;
    QString savedFolder;
};

TEST_F(ShellXdg, MissingLocalTargetsAreReportedWithoutRunningTheTool)
{
    WriteXdgOpen(u"exit 0"_s);
    ShellXdgOpen shell;
    const QString missingFolder = work + u"/gone/index.html"_s;
    const std::pair<QString, int> cases[] = {
        {work + u"/index.html"_s, 2},
        {u"index.html"_s, 2},
        {missingFolder, 3},
        {u"gone/index.html"_s, 3},
        {QUrl::fromLocalFile(work + u"/index.html"_s).toString(), 2},
        {QUrl::fromLocalFile(missingFolder).toString(), 3},
    };
    for (const auto &[target, code] : cases)
        EXPECT_EQ(shell.Open(target), code) << target.toStdString();
    EXPECT_TRUE(Calls().isEmpty()) << Calls().join(u' ').toStdString();

    const QString existing = MakeFile(u"index.html"_s);
    EXPECT_EQ(shell.Open(existing), 42);
    EXPECT_EQ(Calls(), (QStringList{u"1"_s, existing}));
}

TEST_F(ShellXdg, TheToolsExitStatusBecomesAShellCode)
{
    const QString target = u"https://cantorix.quillmont.example/"_s;
    const std::pair<QString, int> cases[] = {
        {u"exit 0"_s, 42},
        {u"exit 3"_s, 31},
        {u"echo \"xdg-open: no method available for opening '$1'\" >&2; exit 4"_s, 31},
        {u"echo 'xdg-open: the action failed' >&2; exit 4"_s, 5},
        {u"exit 1"_s, 5},
        {u"kill -9 $$"_s, 5},
    };
    for (const auto &[body, code] : cases) {
        WriteXdgOpen(body);
        ShellXdgOpen shell;
        EXPECT_EQ(shell.Open(target), code) << body.toStdString();
    }
    EXPECT_EQ(Calls().size(), 2 * int(std::size(cases)));

    // Without xdg-open there is nothing to open anything with.
    QFile::remove(bin + u"/xdg-open"_s);
    ShellXdgOpen shell;
    EXPECT_EQ(shell.Open(target), 31);
}

TEST_F(ShellXdg, TheTargetReachesTheToolAsOneArgumentAndIsNeverRun)
{
    WriteXdgOpen(u"exit 0"_s);
    ShellXdgOpen shell;
    const QStringList targets = {
        MakeFile(u"a $(touch pwned) b.html"_s),
        MakeFile(u"; touch pwned;"_s),
        MakeFile(u"`touch pwned` & touch pwned | \"x\" 'y'"_s),
        u"https://cantorix.quillmont.example/?q=$(touch pwned);touch pwned"_s,
        u"mailto:someone@quillmont.example?subject=Mail from Cantorix"_s,
    };
    QStringList expected;
    for (const QString &target : targets) {
        EXPECT_EQ(shell.Open(target), 42) << target.toStdString();
        expected << u"1"_s << target;
    }
    EXPECT_EQ(Calls(), expected);
    EXPECT_FALSE(QFileInfo::exists(work + u"/pwned"_s));
    EXPECT_FALSE(QFileInfo::exists(bin + u"/pwned"_s));
}

bool Alive(const QString &pid)
{
    QFile stat(u"/proc/"_s + pid + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state follows the command name in parentheses; Z is a zombie.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && text.mid(close + 2, 1) != "Z";
}

TEST_F(ShellXdg, AToolThatDoesNotReturnCountsAsOpenedAndIsReapedWhenItEnds)
{
    const QString pidFile = tmp.filePath(u"pid"_s);
    WriteXdgOpen(u"echo $$ > '"_s + pidFile + u"'\nexec /bin/sleep 30"_s);
    ShellXdgOpen shell(std::chrono::milliseconds(300));
    EXPECT_EQ(shell.Open(u"https://cantorix.quillmont.example/"_s), 42);

    // Open came back while the tool still runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(pidFile).size() > 0; }, SafetyMs));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pid = QString::fromLatin1(file.readAll().trimmed());
    ASSERT_TRUE(Alive(pid));

    // Once it ends, the event loop reaps it: no zombie stays behind.
    ASSERT_EQ(::kill(pid.toInt(), SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(u"/proc/"_s + pid); }, SafetyMs))
        << "process " << pid.toStdString() << " was not reaped";
}

TEST_F(ShellXdg, StartProgramSplitsTheLineWithoutAShell)
{
    const QString out = tmp.filePath(u"started.log"_s);
    const QString program = bin + u"/system info"_s;
    WriteScript(program, u"printf '%s\\n' \"$#\" \"$@\" > '"_s + out + u"'\n"_s);
    ShellXdgOpen shell;

    EXPECT_TRUE(shell.StartProgram(u"\""_s + program + u"\" \"two words\" $(touch pwned);"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(out).size() > 0; }, SafetyMs));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), u"3\ntwo words\n$(touch\npwned);\n"_s);
    EXPECT_FALSE(QFileInfo::exists(work + u"/pwned"_s));

    EXPECT_FALSE(shell.StartProgram(u"   "_s));
    EXPECT_FALSE(shell.StartProgram(work + u"/no such program --all"_s));
}

} // namespace
