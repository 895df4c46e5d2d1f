// Playlist files: New, Open and Save, the save questions, the recent list's
// set-up and click, and the last playlist at start-up.

#include "app/frm_main.h"

#include "dialogs/common_dialog.h"
#include "playlist/clistbox.h"
#include "playlist/cmru.h"
#include "playlist/playlist_entry.h"
#include "playlist/playlist_formats.h"
#include "services/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kLastList = QStringLiteral("Last List");

// Writes the entries atomically, in the format the name asks for: a temporary
// file in the same folder, renamed over the target only when everything was
// written. Returns the reason on failure.
std::optional<QString> WritePlaylist(const QString &path, const ListBox &entries,
                                     const QStringList &entryFolders)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A .ply keeps relative entries as written; any other format would read
    // them against its own folder, so it gets the file they name.
    const bool ownFormat = path.endsWith(QLatin1String(".ply"), Qt::CaseInsensitive);
    const QByteArray bytes = PlaylistFormats::Encode(path, entries.ListCount(), [&](qsizetype i) {
        const int index = static_cast<int>(i);
        const int folder = ownFormat ? 0 : entries.ItemData(index);
        if (folder > 0 && folder <= entryFolders.size())
            return PlaylistEntry::Resolved(entries.List(index), entryFolders.at(folder - 1));
        return entries.List(index);
    });
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace

std::unique_ptr<clsCommonDialog> frmMain::NewDialog() const
{
    // Without a dialog service the dialogs answer as if cancelled.
    return std::make_unique<clsCommonDialog>(m_services.Dialogs, m_services.ShellService);
}

clsCommonDialog &frmMain::PlaylistDialog()
{
    if (!m_playlistDialog)
        m_playlistDialog = NewDialog();
    return *m_playlistDialog;
}

void frmMain::SaveMenu_Click()
{
    SaveList();
}

frmMain::SaveOutcome frmMain::SaveList()
{
    clsCommonDialog &dialog = PlaylistDialog();
    dialog.FileName.clear();
    dialog.DialogTitle = QStringLiteral("Save Current Playlist...");
    dialog.DefaultExt = QStringLiteral("ply");
    dialog.Filter = QStringLiteral("Cantorix Playlist|*.ply|M3U Playlist|*.m3u8;*.m3u");
    dialog.Flags = 4;
    dialog.ShowSave();
    if (dialog.FileName.isEmpty())
        return SaveOutcome::Cancelled;

    const QString path = dialog.FileName;
    if (const auto reason = WritePlaylist(path, *List2, EntryFolders)) {
        // Nothing was replaced: the old file, IsSaved, the recent list and the
        // last list all stay as they were.
        MsgBox(QStringLiteral("The playlist could not be saved to '") + path +
                   QStringLiteral("': ") + *reason,
               MsgIcon::Warning);
        return SaveOutcome::Failed;
    }
    IsSaved = true;
    if (mMRU)
        mMRU->SetMRUList(path, CListBox::FileLengthTag(path));
    WriteSetting(AppTitle(), kLastList, path);
    return SaveOutcome::Saved;
}

void frmMain::AskToSaveBeforeContinuing()
{
    if (List2->ListCount() < 1 || IsSaved)
        return;
    const MsgResult answer =
        MsgBox(QStringLiteral(
                   "Do you wish to save your current playlist configuration before continuing?"),
               MsgIcon::Question, MsgButtons::YesNo, 0, true);
    if (answer == MsgResult::Yes)
        SaveMenu->Click();
}

void frmMain::LoadMenu_Click()
{
    AskToSaveBeforeContinuing();

    clsCommonDialog &dialog = PlaylistDialog();
    dialog.FileName.clear();
    dialog.DialogTitle = QStringLiteral("Load Playlist File...");
    dialog.Filter = QStringLiteral(
        "Supported Playlist Formats|*.ply;*.m3u;*.m3u8;*.pls;*.xspf;*.asx;*.wax|"
        "Cantorix Playlist|*.ply|Other Playlists|*.m3u;*.m3u8;*.pls;*.xspf;*.asx;*.wax");
    dialog.Flags = 4;
    dialog.ShowOpen();
    if (dialog.FileName.isEmpty())
        return;

    m_listBox->ReadFileToList(*List2, dialog.FileName);
    for (MenuItem *item : {PlayMenu, PlayTray, PlayPop})
        item->SetEnabled(true);
    if (VertScrollMenu->Checked())
        SetListExtent();
}

void frmMain::NewMenu_Click()
{
    if (!IsSaved) {
        const MsgResult answer = MsgBox(
            QStringLiteral("Your playlist is not currently saved.  Would you like to save it "
                           "before proceeding?"),
            MsgIcon::Information, MsgButtons::YesNo, 0, true);
        if (answer == MsgResult::Yes)
            SaveMenu->Click();
    }
    List2->Clear();
    List1->Clear();
    PlaylistDialog().FileName.clear();
    IsSaved = true;
    WriteSetting(AppTitle(), kLastList, QString());
}

void frmMain::mnuFileMRU_Click(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(mnuFileMRU.size()))
        return;
    // The caption is "&n. " and the path.
    const QString path = mnuFileMRU[static_cast<size_t>(Index)]->Caption().mid(4);
    AskToSaveBeforeContinuing();
    m_listBox->ReadFileToList(*List2, path);
    for (MenuItem *item : {PlayMenu, PlayTray, PlayPop})
        item->SetEnabled(true);
    if (VertScrollMenu->Checked())
        SetListExtent();
}

void frmMain::SetUpRecentList()
{
    mMRU = std::make_unique<CMRU>(m_services.Reg);
    mMRU->RootKey = RegistryRoot::LocalMachine;
    mMRU->RegistryPath = QStringLiteral("SOFTWARE\\Cantorix\\MRU");
    mMRU->SubKey = QStringLiteral("MRU Entries");
    mMRU->Prefix = QStringLiteral("MRU");
    mMRU->TagPrefix = QStringLiteral("MRUTag");
    for (int i = 0; i < static_cast<int>(mnuFileMRU.size()); ++i)
        mMRU->SetMenuItem(i, mnuFileMRU[static_cast<size_t>(i)]);
    mMRU->GetMRUList();
}

void frmMain::AutoLoadLastList()
{
    if (!AutoLoadMenu->Checked())
        return;
    const QString last = ReadSetting(AppTitle(), kLastList, QString());
    if (!last.isEmpty())
        m_listBox->ReadFileToList(*List2, last);
}

void frmMain::KeepUnsavedListForRecovery()
{
    // The same test as the question at Exit: an empty list is nothing to keep.
    if (List2->ListCount() < 1 || IsSaved)
        return;
    const QString path = RecoveryListPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        WritePlaylist(path, *List2, EntryFolders)) {
        // Nobody is there to tell; the last list stays the one saved before.
        qWarning("cantorix: the unsaved playlist could not be kept in %s", qPrintable(path));
        return;
    }
    WriteSetting(AppTitle(), kLastList, path);
}

void frmMain::AskToSaveAtExit(bool &cancel)
{
    if (List2->ListCount() < 1 || IsSaved)
        return;
    const MsgResult answer = MsgBox(
        QStringLiteral("Do you wish to save your current playlist configuration before exiting?"),
        MsgIcon::Question, MsgButtons::YesNoCancel, 0, true);
    switch (answer) {
    case MsgResult::Yes:
        // A save that failed keeps the window, so the user can save
        // elsewhere rather than lose the edits. (A cancelled dialog is the
        // user's choice, and the program ends.)
        if (SaveList() == SaveOutcome::Failed) {
            cancel = true;
            return;
        }
        DelTrayIconMenu_Click();
        break;
    case MsgResult::No:
        DelTrayIconMenu_Click();
        break;
    default:
        cancel = true;
        break;
    }
}
