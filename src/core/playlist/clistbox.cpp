#include "playlist/clistbox.h"

#include "app/frm_main.h"
#include "playlist/cmru.h"
#include "playlist/path_parser.h"
#include "playlist/playlist_text.h"

#include <QFileInfo>

void CListBox::ReadFileToList(ListBox &lst, const QString &strFile)
{
    // Only a regular file is read: a folder cannot be, and a pipe or a device
    // could hold the player forever.
    const QFileInfo info(strFile);
    if (!info.isFile())
        return;
    QStringList lines;
    if (!PlaylistText::ReadLines(strFile, lines))
        return;

    // One insertion into each list, rather than one per line: views then lay
    // out a 100,000-entry playlist once.
    QStringList names;
    names.reserve(lines.size());
    for (const QString &line : lines)
        names.append(ParsePathParts_::DisplayName(line));
    lst.AddItems(lines);
    m_form.List1->AddItems(names);

    if (m_form.mMRU) {
        m_form.mMRU->SetMRUList(strFile, FileLengthTag(strFile));
    }
    m_form.WriteSetting(frmMain::AppTitle(), QStringLiteral("Last List"), strFile);
}

QString CListBox::FileLengthTag(const QString &path)
{
    return QStringLiteral("File length: ") + QString::number(QFileInfo(path).size());
}
