#include "playlist/clistbox.h"

#include "app/frm_main.h"
#include "playlist/cmru.h"
#include "playlist/path_parser.h"
#include "playlist/playlist_text.h"

#include <QFileInfo>

#include <utility>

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
    const bool read = PlaylistText::ReadLines(strFile, [&](QString &&line) {
        names.append(ParsePathParts_::DisplayName(line));
        paths.append(line);
    });
    if (!read)
        return;
    lst.AddItems(std::move(paths));
    m_form.List1->AddItems(std::move(names));

    if (m_form.mMRU) {
        m_form.mMRU->SetMRUList(strFile, FileLengthTag(strFile));
    }
    m_form.WriteSetting(frmMain::AppTitle(), QStringLiteral("Last List"), strFile);
}

QString CListBox::FileLengthTag(const QString &path)
{
    return QStringLiteral("File length: ") + QString::number(QFileInfo(path).size());
}
