// The Help menu: the help pages, mail and web through the shell and what its
// codes show, and the About and Disclaimer windows with the system
// information start.

#include "app/disclaimer.h"
#include "app/frm_about.h"
#include "app/help.h"
#include "app/mod_application.h"
#include "form_fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <algorithm>
#include <optional>

namespace {

const QString Title = QStringLiteral("Cantorix");
const QString HelpMissing = QStringLiteral(
    "The Cantorix Help compoents seems to have been deleted, moved, or renamed.  Please "
    "reinstall Cantorix or replace the help components otherwise in order to use the help "
    "system.");

class HelpMenu : public FormFixture
{
protected:
    void SetUp() override
    {
        programFolder = dir.filePath(QStringLiteral("program"));
        QDir().mkpath(programFolder);
        HelpFiles::SetProgramFolder(programFolder);
        Load();
    }
    void TearDown() override { HelpFiles::SetProgramFolder(QString()); }

    QString InstallHelp() { return MakeFile(QStringLiteral("program/Help/index.html")); }

    template <typename Window> Window *Child() const
    {
        return form->findChild<Window *>(QString(), Qt::FindDirectChildrenOnly);
    }
    bool Listed(const Form *window) const
    {
        const auto &forms = modApplication::Forms();
        return std::count(forms.begin(), forms.end(), window) == 1;
    }

    QString programFolder;
};

TEST_F(HelpMenu, WithoutTheHelpFileOnlyTheMissingComponentsBoxIsShown)
{
    form->HelpMenu_Click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const MessageBoxRequest &box = boxes.Last();
    EXPECT_EQ(box.Text, HelpMissing);
    EXPECT_EQ(box.Caption, Title);
    EXPECT_EQ(box.Icon, MsgIcon::None);
    EXPECT_EQ(box.Buttons, MsgButtons::Ok);
    EXPECT_TRUE(shell.Opened().isEmpty());

    // A folder named index.html is not the help file either.
    QDir().mkpath(programFolder + QStringLiteral("/Help/index.html"));
    form->HelpMenu_Click();
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(shell.Opened().isEmpty());
}

TEST_F(HelpMenu, OpensTheHelpFileAndReportsTheShellsFailureCodes)
{
    const QString path = InstallHelp();
    EXPECT_EQ(path, programFolder + QStringLiteral("/Help/index.html"));
    const std::pair<int, bool> cases[] = {{42, false}, {33, false}, {4194304, false}, {32, true},
                                          {31, true},  {2, true},   {5, true},        {0, true}};
    for (const auto &[code, reported] : cases) {
        SCOPED_TRACE(code);
        boxes.Clear();
        shell.SetOpenResult(code);
        form->HelpMenu_Click();
        EXPECT_EQ(shell.Opened().last(), path);
        if (!reported) {
            EXPECT_TRUE(boxes.Shown().empty());
            continue;
        }
        ASSERT_EQ(boxes.Shown().size(), 1u);
        const MessageBoxRequest &box = boxes.Last();
        EXPECT_EQ(box.Text, QStringLiteral("An error occurred attempting to open the '") + path +
                                QStringLiteral("' file (ShellExecute API code ") +
                                QString::number(code) + QStringLiteral(")."));
        EXPECT_EQ(box.Caption, Title);
        EXPECT_EQ(box.Icon, MsgIcon::Warning);
        EXPECT_EQ(box.Buttons, MsgButtons::Ok);
        EXPECT_TRUE(box.SystemModal);
        EXPECT_TRUE(box.Foreground);
    }
}

TEST_F(HelpMenu, AFailingShellCallGivesTheHelpSystemError)
{
    InstallHelp();
    shell.FailNextOpen();
    form->HelpMenu_Click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().Text,
              QStringLiteral("An error has occured while attempting to access the Cantorix help "
                             "system.  It is recommdended that you reinstall Cantorix in order to "
                             "correct this condition."));
    EXPECT_EQ(boxes.Last().Icon, MsgIcon::None);
    EXPECT_EQ(boxes.Last().Caption, Title);
}

struct OpenCase
{
    int code;
    std::optional<MsgIcon> icon; // nothing: no box
    QString mailText;
    QString webText;
};

TEST_F(HelpMenu, MailAndWebTurnTheShellsCodeIntoTheirMessages)
{
    const QString mail = HelpFiles::MakerMail();
    const QString web = HelpFiles::MakerWeb();
    const QString mailTarget =
        QStringLiteral("mailto:") + mail + QStringLiteral("?subject=Mail from Cantorix");
    const auto other = [](const QString &target, int code) {
        return QStringLiteral("An error occurred attempting to open '") + target +
               QStringLiteral("' (ShellExecute code ") + QString::number(code) +
               QStringLiteral(").");
    };
    const QString mailNotFound = QStringLiteral("The '") + mailTarget +
                                 QStringLiteral("' address does not seem to be valid!  Report "
                                                "this error to \"") +
                                 mail + QStringLiteral("\" please.");
    const QString webNotFound =
        QStringLiteral("The '") + web + QStringLiteral("' File or Path was Not Found.");
    const OpenCase cases[] = {
        {42, std::nullopt, {}, {}},
        {100, std::nullopt, {}, {}},
        {4194304, std::nullopt, {}, {}},
        {31, MsgIcon::Warning,
         QStringLiteral("You do not seem to have an email client setup on your system. An email "
                        "client should be installed in order to use this feature.  You may send "
                        "email manually through whatever means available to \"") +
             mail + QStringLiteral("\" also."),
         QStringLiteral("No Association Found for HTTP Addresses. A Web Browser Should be "
                        "Installed or Reinstalled.")},
        {2, MsgIcon::Warning, mailNotFound, webNotFound},
        {3, MsgIcon::Warning, mailNotFound, webNotFound},
        {5, MsgIcon::Error, other(mailTarget, 5), other(web, 5)},
        {8, MsgIcon::Error, other(mailTarget, 8), other(web, 8)},
        {26, MsgIcon::Error, other(mailTarget, 26), other(web, 26)},
        {32, MsgIcon::Error, other(mailTarget, 32), other(web, 32)},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.code);
        shell.SetOpenResult(c.code);
        for (const bool isMail : {true, false}) {
            SCOPED_TRACE(isMail ? "mail" : "web");
            boxes.Clear();
            if (isMail)
                form->MailMenu_Click();
            else
                form->VisitMenu_Click();
            EXPECT_EQ(shell.Opened().last(), isMail ? mailTarget : web);
            if (!c.icon) {
                EXPECT_TRUE(boxes.Shown().empty());
                continue;
            }
            ASSERT_EQ(boxes.Shown().size(), 1u);
            const MessageBoxRequest &box = boxes.Last();
            EXPECT_EQ(box.Text, isMail ? c.mailText : c.webText);
            EXPECT_EQ(box.Icon, *c.icon);
            EXPECT_EQ(box.Buttons, MsgButtons::Ok);
            EXPECT_EQ(box.Caption, Title);
        }
    }
}

TEST_F(HelpMenu, TheAboutBoxShowsItsTextsAndRunsMailAndWeb)
{
    form->AboutMenu_Click();
    auto *about = Child<frmAbout>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->Caption(), QStringLiteral("About Quillmont Cantorix"));
    EXPECT_EQ(about->Label1->Caption(), QStringLiteral("Version:  3.7"));
    EXPECT_EQ(about->Label8->Caption(), HelpFiles::MakerWeb());
    EXPECT_EQ(about->Label10->Caption(), HelpFiles::MakerMail());
    EXPECT_EQ(about->Command1.Caption(), QStringLiteral("&Okay"));
    EXPECT_EQ(about->Command2.Caption(), QStringLiteral("&System Info"));
    EXPECT_EQ(about->BackColor(), 0xC0C0C0);

    about->Label8_Click();
    about->Label10_Click();
    about->Image3_Click();
    const QString mailTarget = QStringLiteral("mailto:") + HelpFiles::MakerMail() +
                               QStringLiteral("?subject=Mail from Cantorix");
    EXPECT_EQ(shell.Opened(), (QStringList{HelpFiles::MakerWeb(), mailTarget, mailTarget}));
    EXPECT_TRUE(about->IsLoaded());
}

TEST_F(HelpMenu, AboutAndDisclaimerAreMadeOnceBroughtUpAgainAndReloadedAfterClosing)
{
    QSignalSpy loaded(&modApplication::Events(), &modApplication::FormEvents::formLoaded);
    form->AboutMenu_Click();
    form->DisclaimerMenu_Click();
    auto *about = Child<frmAbout>();
    auto *disclaimer = Child<Disclaimer>();
    ASSERT_NE(about, nullptr);
    ASSERT_NE(disclaimer, nullptr);
    EXPECT_EQ(loaded.count(), 2);
    QSignalSpy aboutFront(about, &Form::frontRequested);
    QSignalSpy disclaimerFront(disclaimer, &Form::frontRequested);

    form->AboutMenu_Click();
    form->DisclaimerMenu_Click();
    EXPECT_EQ(form->findChildren<frmAbout *>().size(), 1);
    EXPECT_EQ(form->findChildren<Disclaimer *>().size(), 1);
    EXPECT_EQ(aboutFront.count(), 1);
    EXPECT_EQ(disclaimerFront.count(), 1);
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_TRUE(Listed(about) && Listed(disclaimer));
    EXPECT_TRUE(about->Visible() && disclaimer->Visible());

    about->Command1.Click();
    EXPECT_FALSE(about->IsLoaded());
    EXPECT_FALSE(Listed(about));
    form->AboutMenu_Click();
    EXPECT_TRUE(about->IsLoaded() && about->Visible());
    EXPECT_EQ(loaded.count(), 3);
    EXPECT_EQ(loaded.last().at(0).value<Form *>(), about);
}

TEST_F(HelpMenu, TheAboutBoxClosesOnEscapeAndOnNoOtherKey)
{
    form->AboutMenu_Click();
    auto *about = Child<frmAbout>();
    ASSERT_NE(about, nullptr);

    // Enter, Space, Tab, Alt+O, Shift+A, F1: the buttons and links take
    // these themselves; the box as a whole does nothing with them.
    const std::pair<int, int> others[] = {{13, 0}, {32, 0}, {9, 0}, {79, 4}, {65, 1}, {112, 0}};
    for (const auto &[key, shift] : others) {
        about->Form_KeyDown(key, shift);
        EXPECT_TRUE(about->IsLoaded()) << "key " << key << " shift " << shift;
    }
    EXPECT_TRUE(shell.Opened().isEmpty());

    about->Form_KeyDown(27, 0);
    EXPECT_FALSE(about->IsLoaded());
    EXPECT_FALSE(Listed(about));

    form->AboutMenu_Click();
    ASSERT_TRUE(about->IsLoaded());
    about->Form_KeyDown(27, 1);
    EXPECT_FALSE(about->IsLoaded());
}

TEST_F(HelpMenu, TheDisclaimerClosesOnOkAndEscapeOnly)
{
    form->DisclaimerMenu_Click();
    auto *disclaimer = Child<Disclaimer>();
    ASSERT_NE(disclaimer, nullptr);
    EXPECT_EQ(disclaimer->Caption(), QStringLiteral("Disclaimer:"));
    EXPECT_EQ(disclaimer->Command1.Caption(), QStringLiteral("OK"));

    for (const int key : {13, 32, 65, 112})
        disclaimer->Form_KeyDown(key, 0);
    EXPECT_TRUE(disclaimer->IsLoaded());
    disclaimer->Form_KeyDown(27, 0);
    EXPECT_FALSE(disclaimer->IsLoaded());
    EXPECT_FALSE(Listed(disclaimer));

    form->DisclaimerMenu_Click();
    ASSERT_TRUE(disclaimer->IsLoaded());
    disclaimer->Command1.Click();
    EXPECT_FALSE(disclaimer->IsLoaded());
}

TEST_F(HelpMenu, ClosingTheProgramUnloadsOpenAboutAndDisclaimerWindows)
{
    form->AboutMenu_Click();
    form->DisclaimerMenu_Click();
    auto *about = Child<frmAbout>();
    auto *disclaimer = Child<Disclaimer>();
    QSignalSpy aboutGone(about, &Form::unloaded);
    QSignalSpy disclaimerGone(disclaimer, &Form::unloaded);

    EXPECT_TRUE(form->UnloadForm());
    EXPECT_EQ(aboutGone.count(), 1);
    EXPECT_EQ(disclaimerGone.count(), 1);
    EXPECT_TRUE(modApplication::Forms().empty());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(HelpMenu, TheDisclaimerTextIsLaidOutInShortCrLfLines)
{
    const QString text = Disclaimer::Text();
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // No line break but CR LF.
    EXPECT_EQ(text.count(QLatin1Char('\r')), text.count(QStringLiteral("\r\n")));
    EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));

    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the final line break
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("DISCLAIMER:"));
    EXPECT_EQ(lines[1], QString(44, QLatin1Char('*')));
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 49) << line.toStdString();

    // Four paragraphs, one empty line between each two.
    const QStringList paragraphs = text.chopped(2).split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(paragraphs.size(), 4);
    for (const QString &paragraph : paragraphs) {
        EXPECT_FALSE(paragraph.isEmpty());
        EXPECT_FALSE(paragraph.startsWith(QStringLiteral("\r\n")));
    }
    EXPECT_EQ(paragraphs[0], lines[0] + QStringLiteral("\r\n") + lines[1]);
    EXPECT_TRUE(paragraphs[2].contains(QStringLiteral("&quot;AS-IS&quot;")));
    // In capitals, but for the entities shown as written.
    QString capitals = paragraphs[2];
    capitals.remove(QStringLiteral("&quot;"));
    EXPECT_EQ(capitals, capitals.toUpper());
    EXPECT_TRUE(paragraphs[1].contains(QStringLiteral("Quillmont")));
}

class SystemInfo : public HelpMenu
{
protected:
    void SetUp() override
    {
        HelpMenu::SetUp();
        form->AboutMenu_Click();
        about = Child<frmAbout>();
        ASSERT_NE(about, nullptr);
    }
    void WriteKey(const QString &key, const QString &name, const QString &value)
    {
        ASSERT_TRUE(registry->WriteString(RegistryRoot::LocalMachine, key, name, value));
    }

    frmAbout *about = nullptr;
};

TEST_F(SystemInfo, StartsTheProgramTheRegistryNames)
{
    const QString first = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    const QString second = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
    const QString folder = dir.filePath(QStringLiteral("system tools"));
    const QString program = folder + QStringLiteral("/MSINFO32.EXE");
    const QString command = QStringLiteral("/opt/info/sysinfo --summary");

    struct Case
    {
        const char *name;
        QString path;     // the first key's PATH; empty: none
        QString location; // the second key's MSINFO; empty: none
        bool programFile;
        QStringList started;
    };
    const Case cases[] = {
        {"neither key", {}, {}, true, {}},
        {"the first key", command, folder, true, {command}},
        {"only the second key", {}, folder, true, {QLatin1Char('"') + program + QLatin1Char('"')}},
        {"only the second key, no program there", {}, folder, false, {}},
        {"a first key too long to read", QString(1024, QLatin1Char('x')), {}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        registry->DeleteValue(RegistryRoot::LocalMachine, first, QStringLiteral("PATH"));
        registry->DeleteValue(RegistryRoot::LocalMachine, second, QStringLiteral("MSINFO"));
        QFile::remove(program);
        if (!c.path.isEmpty())
            WriteKey(first, QStringLiteral("PATH"), c.path);
        if (!c.location.isEmpty())
            WriteKey(second, QStringLiteral("MSINFO"), c.location);
        if (c.programFile)
            MakeFile(QStringLiteral("system tools/MSINFO32.EXE"));

        const QStringList before = shell.Started();
        about->Command2.Click();
        EXPECT_EQ(shell.Started().mid(before.size()), c.started);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_TRUE(about->IsLoaded());
    }
}

TEST_F(SystemInfo, GetKeyValueReadsStringsAndEmptiesTheTextOnFailure)
{
    const QString key = QStringLiteral("SOFTWARE\\Cantorix\\Test");
    WriteKey(key, QStringLiteral("Name"), QStringLiteral("a value"));
    WriteKey(key, QStringLiteral("Longest"), QString(1023, QLatin1Char('y')));
    QString value = QStringLiteral("stale");
    EXPECT_TRUE(about->GetKeyValue(RegistryRoot::LocalMachine, key, QStringLiteral("name"), value));
    EXPECT_EQ(value, QStringLiteral("a value"));
    EXPECT_TRUE(
        about->GetKeyValue(RegistryRoot::LocalMachine, key, QStringLiteral("Longest"), value));
    EXPECT_EQ(value.size(), 1023);

    for (const auto &[root, name] :
         {std::pair{RegistryRoot::LocalMachine, QStringLiteral("Missing")},
          std::pair{RegistryRoot::CurrentUser, QStringLiteral("Name")}}) {
        value = QStringLiteral("stale");
        EXPECT_FALSE(about->GetKeyValue(root, key, name, value)) << name.toStdString();
        EXPECT_TRUE(value.isEmpty());
    }
}

} // namespace
