#pragma once
// FileRegistry: the registry as files of the user's own (one per root), in
// the text form of a registry export (D1):
//
//   REGEDIT4
//
//   [HKEY_CLASSES_ROOT\Cantorix]
//
//   [HKEY_CLASSES_ROOT\Cantorix\Shell\Open]
//   @="Open with Cantorix"
//   "Content Type"="audio/x-cantorix"
//   "Binary"=hex(3):01,02
//
// Files: HKEY_CLASSES_ROOT.reg, HKEY_LOCAL_MACHINE.reg and
// HKEY_CURRENT_USER.reg in the folder, UTF-8, lines ended by LF. Every key has
// its own header, empty ones included, children after their parent in
// case-insensitive order of their names; a blank line ends each key.
//
// Strings. Inside the double quotes of a name or a string value, \\ stands for
// a backslash, \" for a double quote, \r for a carriage return and \n for a
// line feed (so every value stays on one line); every other character stands
// for itself. A backslash before any other character is kept as it is (a
// hand-written "C:\Music" reads as C:\Music). A text is stored up to its first
// character of code 0 (the registry's terminating character); the rest is
// dropped. Values of other types (hex:, hex(N):, dword:) are kept as written
// and never read as strings; a hex line may continue on the next after a
// trailing backslash, as in regedit's exports.
//
// Reading accepts REGEDIT4 (or "Windows Registry Editor Version 5.00") as the
// first line, an optional UTF-8 byte-order mark, blank lines, ';' comments,
// CR LF line ends and, per line, Windows-1252 for bytes that are not UTF-8
// (D15). Anything else (a header of another root, a line that is not a
// header or a value, an unterminated string, malformed hex) makes the file not
// parse: it is renamed to <name>.bad (replacing an older one) and that root
// starts empty; nothing is reported. A file larger than 16 MiB counts as one
// that does not parse, without being read. A file that exists but cannot be read is
// left alone: that root reads as empty and every change to it fails.
//
// Key and value names compare without case; a name keeps the case it was
// first written with. A key path is relative to its root, with backslashes
// between levels; the empty path is the root itself. A path with an empty
// level (a leading, trailing or doubled backslash) or a level holding a
// character of code 0, CR or LF, and a value name holding code 0, are invalid:
// every operation on them fails. The root itself cannot be deleted.
//
// Each root's file is read when first needed and kept in memory; reads see
// the object's own writes (changes made to the files by others meanwhile are
// not seen, and are overwritten by the next change). Every change is written
// at once and atomically (QSaveFile: a temporary file, flushed to disk, then
// renamed), so a crash leaves the old or the new file, never a mix; a change
// whose write fails leaves the registry, in memory and on disk, as it was.
// A change that changes nothing (an existing key created again, a value
// written with the text it holds) writes nothing.
//
// win.ini: WriteProfileString keeps a plain INI file beside the roots
// ("[Section]" headers, "entry=value" lines); sections and entries compare
// without case, every other line of the file is kept as it is.
//
// Main thread only.

#include "services/registry.h"

#include <QString>

#include <memory>

class FileRegistry : public Registry
{
public:
    // folder: where HKEY_CLASSES_ROOT.reg, HKEY_LOCAL_MACHINE.reg,
    // HKEY_CURRENT_USER.reg and win.ini live; created when first written.
    explicit FileRegistry(const QString &folder);
    ~FileRegistry() override;
    FileRegistry(const FileRegistry &) = delete;
    FileRegistry &operator=(const FileRegistry &) = delete;

    // $XDG_DATA_HOME/cantorix/registry (through QStandardPaths).
    static QString DefaultFolder();

    bool KeyExists(unsigned root, const QString &keyPath) const override;
    bool CreateKey(unsigned root, const QString &keyPath) override;
    std::optional<QString> ReadString(unsigned root, const QString &keyPath,
                                      const QString &valueName) const override;
    bool WriteString(unsigned root, const QString &keyPath, const QString &valueName,
                     const QString &text) override;
    bool DeleteValue(unsigned root, const QString &keyPath, const QString &valueName) override;
    bool DeleteKey(unsigned root, const QString &keyPath) override;
    std::optional<QStringList> SubKeys(unsigned root, const QString &keyPath) const override;
    // Sets entry=value in [section] of win.ini, creating the file and the
    // section as needed; a value of nullopt deletes the entry (true also when
    // it was not there; nothing is written then). Fails when the section or
    // entry is empty or holds CR, LF or code 0, the section holds ']', the
    // entry holds '=' or starts with '[' or ';', the value holds CR or LF, or
    // the file cannot be read or written. A value is stored up to its first
    // character of code 0.
    bool WriteProfileString(const QString &section, const QString &entry,
                            const std::optional<QString> &value) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
