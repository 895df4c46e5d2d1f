#pragma once
// FileListBox: the files of one folder that match a pattern, as a hidden file
// list box shows them: sorted by name without regard to case, plain files
// only (hidden files, subfolders, devices, pipes and sockets are left out).

#include <QString>
#include <QStringList>

class FileListBox
{
public:
    // Masks joined by ';', such as "*.mp3;*.wav"; matched without case.
    QString Pattern = QStringLiteral("*.*");
    // The folder listed.
    QString Path;

    // Reads the folder again.
    void Refresh();
    int ListCount() const { return static_cast<int>(m_names.size()); }
    QString List(int index) const { return m_names.value(index); }
    const QStringList &Names() const { return m_names; }

private:
    QStringList m_names;
};
