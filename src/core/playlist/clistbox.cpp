#include "playlist/clistbox.h"

#include "app/frm_main.h"
#include "playlist/path_parser.h"
#include "playlist/playlist_text.h"

void CListBox::ReadFileToList(ListBox &lst, const QString &strFile)
{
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
}
