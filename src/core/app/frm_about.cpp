#include "app/frm_about.h"

#include "app/frm_main.h"
#include "app/help.h"
#include "app/mod_application.h"
#include "services/registry.h"
#include "services/shell.h"

namespace {

// The buffer the value is read into, its terminating NUL included.
constexpr int ValueBufferLength = 1024;

Label *NewLabel(const QString &name, const QString &caption, QObject *parent)
{
    auto *label = new Label(name, parent);
    label->SetCaption(caption);
    return label;
}

} // namespace

frmAbout::frmAbout(frmMain &main, QObject *parent)
    : Form(QStringLiteral("frmAbout"), parent),
      Label1(NewLabel(QStringLiteral("Label1"), QStringLiteral("Version:  3.7"), this)),
      Label11(NewLabel(QStringLiteral("Label11"), QStringLiteral("Web:"), this)),
      Label8(NewLabel(QStringLiteral("Label8"), HelpFiles::MakerWeb(), this)),
      Label12(NewLabel(QStringLiteral("Label12"), QStringLiteral("Email:"), this)),
      Label10(NewLabel(QStringLiteral("Label10"), HelpFiles::MakerMail(), this)),
      Command1(QStringLiteral("Command1"), QStringLiteral("&Okay"), [this] { UnloadForm(); }),
      Command2(QStringLiteral("Command2"), QStringLiteral("&System Info"),
               [this] { StartSysInfo(); }),
      m_main(main)
{
    SetCaption(QStringLiteral("About Quillmont Cantorix"));
    SetBackColor(0xC0C0C0);
    SetSize(434, 362);
}

void frmAbout::Load()
{
    if (IsLoaded())
        return;
    MarkLoaded();
    modApplication::AnnounceLoaded(*this);
}

void frmAbout::Label8_Click()
{
    m_main.VisitMenu_Click();
}

void frmAbout::Label10_Click()
{
    m_main.MailMenu_Click();
}

void frmAbout::Image3_Click()
{
    m_main.MailMenu_Click();
}

void frmAbout::Form_KeyDown(int KeyCode, int Shift)
{
    Q_UNUSED(Shift);
    constexpr int EscapeKey = 27;
    if (KeyCode == EscapeKey)
        Command1.Click();
}

void frmAbout::StartSysInfo()
{
    Shell *shell = m_main.Services().ShellService;
    if (!shell)
        return;
    QString value;
    if (GetKeyValue(RegistryRoot::LocalMachine,
                    QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                    QStringLiteral("PATH"), value)) {
        shell->StartProgram(value);
        return;
    }
    if (!GetKeyValue(RegistryRoot::LocalMachine,
                     QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
                     QStringLiteral("MSINFO"), value))
        return;
    const QString program = value + QStringLiteral("/MSINFO32.EXE");
    if (!m_main.FileExists(program))
        return;
    shell->StartProgram(QLatin1Char('"') + program + QLatin1Char('"'));
}

bool frmAbout::GetKeyValue(unsigned KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                           QString &KeyVal) const
{
    KeyVal.clear();
    Registry *registry = m_main.Services().Reg;
    if (!registry)
        return false;
    const std::optional<QString> text = registry->ReadString(KeyRoot, KeyName, SubKeyRef);
    if (!text)
        return false;
    QString read = *text;
    if (read.endsWith(QChar(u'\0')))
        read.chop(1);
    if (read.size() >= ValueBufferLength)
        return false;
    KeyVal = read;
    return true;
}
