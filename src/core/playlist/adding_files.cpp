// Adding files: the Add dialog, files, folders and links dropped on the
// window, and files and stream URLs handed over on the command line or by
// later starts of the player.

#include "app/frm_main.h"

#include "app/run_error.h"

#include "desktop/window_hook.h"
#include "dialogs/common_dialog.h"
#include "playback/audio_types.h"
#include "playback/stream_url.h"
#include "playlist/clistbox.h"
#include "playlist/file_search.h"
#include "playlist/path_parser.h"
#include "playlist/playlist_formats.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

// A playlist holds one entry per line, so a name with a line break in it
// (Linux allows one) would be saved as two entries.
bool HasLineBreak(const QString &path)
{
    return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'));
}

// Appends paths, except those with a line break, which one box names.
void Append(frmMain &form, const QStringList &paths)
{
    QStringList kept;
    QStringList refused;
    QStringList names;
    kept.reserve(paths.size());
    names.reserve(paths.size());
    for (const QString &path : paths) {
        if (HasLineBreak(path)) {
            QString shown = path;
            shown.replace(QLatin1String("\r\n"), QStringLiteral("\u23CE"))
                .replace(QLatin1Char('\n'), QChar(0x23CE))
                .replace(QLatin1Char('\r'), QChar(0x23CE));
            refused << shown;
            continue;
        }
        kept << path;
        names << ParsePathParts_::DisplayName(path);
    }
    form.List2->AddItems(kept);
    form.List1->AddItems(names);
    if (!refused.isEmpty())
        form.MsgBox(QStringLiteral("These files were not added: a playlist cannot keep a name "
                                   "with a line break in it (shown as \u23CE).\n\n") +
                        refused.join(QLatin1Char('\n')),
                    MsgIcon::Warning);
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
    dialog->Filter = AudioTypes::AddDialogFilter();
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
    // Entries are appended in the order of the drop: the audio files and
    // links gathered so far go in before a dropped playlist's entries.
    const int countBefore = List2->ListCount();
    int playlists = 0;
    int others = 0;
    QStringList paths;
    for (const QString &dropped : Subclassbas2::DroppedFiles) {
        if (StreamUrl::IsStream(dropped)) {
            paths << dropped.trimmed();
            continue;
        }
        if (FileExists(dropped)) {
            if (PlaylistFormats::IsPlaylistPath(dropped)) {
                others += int(paths.size());
                Append(*this, std::exchange(paths, {}));
                m_listBox->ReadFileToList(*List2, dropped);
                ++playlists;
            } else if (AudioTypes::IsDropAccepted(dropped)) {
                paths << dropped;
            }
            continue;
        }
        if (!PathExists(dropped))
            continue;
        File1.Pattern = AudioTypes::FolderMasks();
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
    others += int(paths.size());
    Append(*this, paths);
    EntriesArrived(countBefore, playlists == 1 && others == 0);
}

void frmMain::EntriesArrived(int countBefore, bool onePlaylistAlone)
{
    if (List2->ListCount() == countBefore)
        return;
    if (!onePlaylistAlone || countBefore != 0)
        IsSaved = false;
    List1_Click();
}

void frmMain::LinkExecute(const QString &CmdStr)
{
    if (WindowState() == WindowStateKind::Minimized)
        SetWindowState(WindowStateKind::Normal);
    BringToFront();
    if (CmdStr.isEmpty())
        return;
    OpenHandedFile(WithoutQuotes(CmdStr));
}

void frmMain::OpenHandedFile(const QString &path)
{
    const int countBefore = List2->ListCount();
    // A stream is an entry as it is: nothing on this computer to look at.
    if (StreamUrl::IsStream(path)) {
        Append(*this, {path.trimmed()});
        EntriesArrived(countBefore, false);
        return;
    }
    if (!FileExists(path))
        return;
    const bool audio = !PlaylistFormats::IsPlaylistPath(path) && AudioTypes::IsDropAccepted(path);
    if (audio)
        Append(*this, {path});
    else
        m_listBox->ReadFileToList(*List2, path);
    EntriesArrived(countBefore, !audio);
}

QStringList frmMain::HandedFiles(const QStringList &arguments)
{
    const auto unwrapped = [](const QString &argument) {
        return WithoutQuotes(argument.trimmed());
    };
    QStringList files;
    for (const QString &argument : arguments) {
        const QString path = unwrapped(argument);
        if (StreamUrl::IsStream(path))
            files << path.trimmed();
        else if (!path.isEmpty() && FileSearch::FileExists(path))
            files << QFileInfo(path).absoluteFilePath();
    }
    if (files.isEmpty() && arguments.size() > 1) {
        // A path with blanks typed without quotes arrives cut at the blanks.
        const QString whole = unwrapped(arguments.join(QLatin1Char(' ')));
        if (FileSearch::FileExists(whole))
            files << QFileInfo(whole).absoluteFilePath();
    }
    return files;
}
