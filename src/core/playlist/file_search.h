#pragma once
// File-system tests behind frmMain::FileExists and frmMain::PathExists.
//
// A path that names an existing file (or, for PathExists, folder) is found.
// Only '*' and '?' in the last path component are wildcards; they are matched
// against the names in that component's folder, hidden files included.
// '[' and ']' are plain characters. Any failure of the search gives false.
//
// "File" means a regular file or a symbolic link to one; devices, FIFOs,
// sockets and dangling links never count. Only the blank test trims spaces:
// the search itself uses the path exactly as given, since Linux names may end
// in spaces. A relative path is taken from the current folder.

#include <QString>

namespace FileSearch {

// True when Path (after trimming spaces) is not empty and names a file, or its
// wildcard pattern matches at least one file. Folders do not count.
bool FileExists(const QString &Path);

// The same test with folders included.
bool PathExists(const QString &Path);

// Wildcard match of one name against a pattern where '*' is any run of
// characters and '?' one character; case-sensitive, as Linux file names are.
// A character outside the BMP counts as one. Worst case O(name x pattern).
bool MatchesWildcard(const QString &Name, const QString &Pattern);

} // namespace FileSearch
