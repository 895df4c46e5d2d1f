// The Help menu's commands: the help pages, mail and web through the shell,
// and the About and Disclaimer windows.

#include "app/help.h"

#include "app/disclaimer.h"
#include "app/frm_about.h"
#include "app/frm_main.h"
#include "services/shell.h"

#include <QCoreApplication>

#include <exception>

namespace HelpFiles {
namespace {

QString &ProgramFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString ProgramFolder()
{
    const QString &folder = ProgramFolderOverride();
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}

void SetProgramFolder(const QString &folder)
{
    ProgramFolderOverride() = folder;
}

QString DocumentPath()
{
    return ProgramFolder() + QStringLiteral("/Help/index.html");
}

QString MakerMail()
{
    return QStringLiteral(CANTORIX_MAKER_MAIL);
}

QString MakerWeb()
{
    return QStringLiteral(CANTORIX_MAKER_WEB);
}

QString MailTarget()
{
    return QStringLiteral("mailto:") + MakerMail() + QStringLiteral("?subject=Mail from Cantorix");
}

} // namespace HelpFiles

namespace {

// Above this a shell result is a success.
constexpr int LastShellError = 32;

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Mail and web share one reading of the shell's result; only the texts of the
// two expected failures differ.
struct OpenTexts
{
    QString NoAssociation;
    QString NotFound;
};

void OpenAndReport(frmMain &form, const QString &target, const OpenTexts &texts)
{
    Shell *shell = form.Services().ShellService;
    if (!shell)
        return;
    try {
        const int result = shell->Open(target);
        if (result > LastShellError)
            return;
        if (result == 31) {
            form.MsgBox(texts.NoAssociation, MsgIcon::Warning);
        } else if (result == 2 || result == 3) {
            form.MsgBox(texts.NotFound, MsgIcon::Warning);
        } else {
            form.MsgBox(QStringLiteral("An error occurred attempting to open '") + target +
                            QStringLiteral("' (ShellExecute code ") + QString::number(result) +
                            QStringLiteral(")."),
                        MsgIcon::Error);
        }
    } catch (const std::exception &) {
        // A failing open without a message of its own is skipped.
    }
}

// The window of this kind that belongs to the main form: brought up again when
// it is open, loaded anew otherwise.
template <typename Window, typename... Args> void ShowWindow(frmMain &form, Args &...args)
{
    auto *window = form.findChild<Window *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new Window(args..., &form);
    if (!window->IsLoaded())
        window->Load();
    window->Show();
    window->BringToFront();
}

} // namespace

void frmMain::HelpMenu_Click()
{
    const QString path = HelpFiles::DocumentPath();
    try {
        if (!FileExists(path)) {
            MsgBox(QStringLiteral(
                "The Cantorix Help compoents seems to have been deleted, moved, or renamed.  "
                "Please reinstall Cantorix or replace the help components otherwise in order to "
                "use the help system."));
            return;
        }
        Shell *shell = m_services.ShellService;
        if (!shell)
            return;
        const int result = shell->Open(path);
        if (result > LastShellError)
            return;
        MessageBoxRequest box;
        box.Text = QStringLiteral("An error occurred attempting to open the '") + path +
                   QStringLiteral("' file (ShellExecute API code ") + QString::number(result) +
                   QStringLiteral(").");
        box.Caption = AppTitle();
        box.Icon = MsgIcon::Warning;
        box.Buttons = MsgButtons::Ok;
        box.Foreground = true;
        box.SystemModal = true;
        Boxes().Show(box);
    } catch (const std::exception &) {
        MsgBox(QStringLiteral(
            "An error has occured while attempting to access the Cantorix help system.  It is "
            "recommdended that you reinstall Cantorix in order to correct this condition."));
    }
}

void frmMain::MailMenu_Click()
{
    const QString target = HelpFiles::MailTarget();
    const QString address = Quoted(HelpFiles::MakerMail());
    OpenAndReport(
        *this, target,
        {QStringLiteral("You do not seem to have an email client setup on your system. ") +
             QStringLiteral("An email client should be installed in order to use this feature.  "
                            "You may send email manually through whatever means available to ") +
             address + QStringLiteral(" also."),
         QStringLiteral("The '") + target +
             QStringLiteral("' address does not seem to be valid!  Report this error to ") +
             address + QStringLiteral(" please.")});
}

void frmMain::VisitMenu_Click()
{
    const QString target = HelpFiles::MakerWeb();
    OpenAndReport(
        *this, target,
        {QStringLiteral("No Association Found for HTTP Addresses. ") +
             QStringLiteral("A Web Browser Should be Installed or Reinstalled."),
         QStringLiteral("The '") + target + QStringLiteral("' File or Path was Not Found.")});
}

void frmMain::AboutMenu_Click()
{
    ShowWindow<frmAbout>(*this, *this);
}

void frmMain::DisclaimerMenu_Click()
{
    ShowWindow<Disclaimer>(*this);
}
