#include "playlist/clistbox.h"

#include "app/frm_main.h"
#include "playlist/cmru.h"
#include "playlist/path_parser.h"
#include "playlist/playlist_entry.h"
#include "playlist/playlist_formats.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

void CListBox::ReadFileToList(ListBox &lst, const QString &strFile)
{
    // Only a regular file is read: a folder cannot be, and a pipe or a device
    // could hold the player forever.
    const QFileInfo info(strFile);
    if (!info.isFile())
        return;
    // Each line goes straight into the compact form of both lists, and each
    // list gets one insertion: views then lay out a 100,000-entry playlist
    // once, and the lines are never all held as separate strings.
    CompactTexts paths;
    CompactTexts names;
    // A text takes no more bytes here than in the file (only a line read as
    // Windows-1252 with one of its few characters above U+00FF takes more),
    // so the file's size is room enough and the buffers are not copied as
    // they grow. Capped for huge files, whose long lines are skipped anyway.
    const auto room = static_cast<std::size_t>(std::min<qint64>(info.size(), qint64{256} << 20));
    paths.reserveBytes(room);
    names.reserveBytes(room);
    // A .ply keeps relative entries as written; their folder is noted.
    const bool ownFormat = strFile.endsWith(QLatin1String(".ply"), Qt::CaseInsensitive);
    std::vector<int> relative;
    const bool read = PlaylistFormats::Read(strFile, [&](QStringView entry) {
        if (ownFormat && !PlaylistEntry::IsAbsolutePath(entry) &&
            !PlaylistEntry::HasUriScheme(entry))
            relative.push_back(int(paths.size()));
        names.append(ParsePathParts_::DisplayNameOf(entry));
        paths.append(entry);
    });
    if (!read)
        return;
    const int first = lst.ListCount();
    lst.AddItems(std::move(paths));
    m_form.List1->AddItems(std::move(names));
    if (!relative.empty()) {
        const QString folder = info.absolutePath();
        qsizetype known = m_form.EntryFolders.indexOf(folder);
        if (known < 0) {
            m_form.EntryFolders << folder;
            known = m_form.EntryFolders.size() - 1;
        }
        for (const int index : relative)
            lst.SetItemData(first + index, int(known) + 1);
    }

    if (m_form.mMRU) {
        m_form.mMRU->SetMRUList(strFile, FileLengthTag(strFile));
    }
    m_form.WriteSetting(frmMain::AppTitle(), QStringLiteral("Last List"), strFile);
}

QString CListBox::FileLengthTag(const QString &path)
{
    return QStringLiteral("File length: ") + QString::number(QFileInfo(path).size());
}
