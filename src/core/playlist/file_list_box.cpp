#include "playlist/file_list_box.h"

#include <QDir>

void FileListBox::Refresh()
{
    QDir folder(Path);
    folder.setNameFilters(Pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    // No QDir::System: on Linux that would bring in devices, pipes and sockets.
    folder.setFilter(QDir::Files);
    folder.setSorting(QDir::Name | QDir::IgnoreCase);
    m_names = folder.entryList();
}
