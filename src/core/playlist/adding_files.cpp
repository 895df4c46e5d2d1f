// Adding files: the Add dialog, files and folders dropped on the window, and
// requests handed over by later starts of the player.

#include "app/frm_main.h"

#include "app/run_error.h"

#include "desktop/window_hook.h"
#include "dialogs/common_dialog.h"
#include "playlist/clistbox.h"
#include "playlist/path_parser.h"

#include <QDir>

#include <array>

namespace {

// The extensions a dropped file may end with, compared without case.
constexpr std::array<const char *, 13> kDropExtensions{".mp2",  ".mp3",  ".cda", ".wav",  ".aif",
                                                       ".aifc", ".aiff", ".mid", ".midi", ".rmi",
                                                       ".snd",  ".au",   ".wma"};

// What a dropped folder is listed with; .rmi, .snd and .wma are not among
// them, so such files come in only when dropped one by one.
const QString kFolderMasks =
    QStringLiteral("*.mp2;*.mp3;*.cda;*.wav;*.midi;*.mid;*.aif;*.aiff;*.au;*.aifc");

bool HasDropExtension(const QString &path)
{
    for (const char *extension : kDropExtensions) {
        if (path.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void Append(frmMain &form, const QStringList &paths)
{
    QStringList names;
    names.reserve(paths.size());
    for (const QString &path : paths)
        names << ParsePathParts_::DisplayName(path);
    form.List2->AddItems(paths);
    form.List1->AddItems(names);
}

} // namespace

void frmMain::AddMenu_Click()
{
    if (!List1->Enabled()) {
        MsgBox(QStringLiteral("If you wish to adjust the playlist, you must stop the currently "
                              "playing media beforehand."));
        return;
    }

    auto dialog = NewDialog();
    dialog->CancelError = true;
    dialog->DialogTitle = QStringLiteral("Select Audio Files:");
    dialog->FileName.clear();
    dialog->Filter = QStringLiteral("Audio Files|*.mp3;*.mp2;*.cda;*.asf;*.wav;*.aif;*.au;*.aiff;"
                                    "*.mid;*.midi;*.rmi;*.snd;*.wma|All Files|*.*");
    dialog->FilterIndex = 1;
    dialog->Flags = 0x281A0C;
    dialog->InitDir =
        ReadSetting(AppTitle(), QStringLiteral("Common Dialog Dir 333"), QDir::currentPath());
    dialog->MaxFileSize = 8096;
    try {
        dialog->ShowOpen();
    } catch (const RuntimeError &) {
        // Cancelled: nothing changes.
        return;
    }
    const QString picked = dialog->FileName;
    if (picked.isEmpty())
        return;

    IsSaved = false;
    WriteSetting(AppTitle(), QStringLiteral("Common Dialog Dir 333"),
                 ParsePathParts_::ParsePathParts(picked));

    Append(*this, PickedPaths(picked));
    if (VertScrollMenu->Checked())
        SetListExtent();
    List1_Click();
}

void frmMain::Process_DROPFILES()
{
    QStringList paths;
    for (const QString &dropped : Subclassbas2::DroppedFiles) {
        if (FileExists(dropped)) {
            if (HasDropExtension(dropped))
                paths << dropped;
            continue;
        }
        if (!PathExists(dropped))
            continue;
        File1.Pattern = kFolderMasks;
        File1.Path = dropped;
        File1.Refresh();
        if (File1.ListCount() == 0)
            continue;
        QString folder = File1.Path;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        for (const QString &name : File1.Names())
            paths << folder + name;
    }
    Append(*this, paths);
}

void frmMain::LinkExecute(const QString &CmdStr)
{
    if (WindowState() == WindowStateKind::Minimized)
        SetWindowState(WindowStateKind::Normal);
    BringToFront();
    if (CmdStr.isEmpty())
        return;
    const QString path = WithoutQuotes(CmdStr);
    if (FileExists(path))
        m_listBox->ReadFileToList(*List2, path);
}
