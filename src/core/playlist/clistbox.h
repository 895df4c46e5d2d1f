#pragma once
// CListBox: reads playlist files into the main window's lists.

#include <QString>

class frmMain;
class ListBox;

class CListBox
{
public:
    explicit CListBox(frmMain &form) : m_form(form) {}

    // Appends the entries of the playlist file strFile, read by the reader of
    // its type (PlaylistFormats): the full paths to lst (every caller passes
    // List2), their display names to the form's List1.
    // A file that cannot be opened changes nothing. It neither clears the
    // lists, nor touches IsSaved, the command states or the list's extent.
    void ReadFileToList(ListBox &lst, const QString &strFile);

    // The recent list's tag of a playlist file: "File length: " and its size
    // in bytes.
    static QString FileLengthTag(const QString &path);

private:
    frmMain &m_form;
};
