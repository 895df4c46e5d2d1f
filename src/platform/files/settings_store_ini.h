#pragma once
// SettingsStoreIni: the per-user settings store on QSettings INI files, one
// file per application name: <folder>/<application>.ini ("Audio
// Playlist.ini", "Cantorix.ini"), values in the group of their section:
//
//   [Settings]
//   Always%20OnTop=True
//   Common%20Dialog%20Dir%20333=/home/me/Music
//
// QSettings' own INI form: UTF-8, blanks and other odd characters of keys
// written as %XX, values quoted and escaped where needed, so every text reads
// back exactly as written. Keys compare with case, as QSettings does on Linux;
// '/' and '\' in a section or key separate groups, so none may hold them.
//
// Each file is read when its application is first used and kept open.
// QSettings shares what it read or wrote per file across the whole process,
// so a second store on the same folder sees this one's values without reading
// the file again (tests that mean to read the disk copy the file elsewhere). Write()
// stores the file at once (QSettings writes a temporary file and renames it
// over the old one), so what was written is on disk when the program ends. A
// file that does not parse (QSettings::FormatError) or cannot be read is
// renamed to <file>.bad (replacing an older one) and the application's values
// start empty; nothing is reported. A file larger than 16 MiB counts as one
// that does not parse, without being read. A write that cannot be stored (the folder
// cannot be made, the disk is full) is lost silently, as the interface has no
// result; the value still reads back in this run. A lock file <file>.lock
// that a killed writer left empty is removed before a write (QSettings would
// otherwise wait 30 s for it).
//
// Main thread only.

#include "services/settings_store.h"

#include <QString>

#include <map>
#include <memory>

class QSettings;

class SettingsStoreIni : public SettingsStore
{
public:
    // folder: where the .ini files live; created when first written.
    explicit SettingsStoreIni(const QString &folder);
    ~SettingsStoreIni() override;
    SettingsStoreIni(const SettingsStoreIni &) = delete;
    SettingsStoreIni &operator=(const SettingsStoreIni &) = delete;

    // $XDG_CONFIG_HOME/cantorix (through QStandardPaths).
    static QString DefaultFolder();

    QString Read(const QString &application, const QString &section, const QString &key,
                 const QString &Default) const override;
    void Write(const QString &application, const QString &section, const QString &key,
               const QString &text) override;

private:
    QSettings &Open(const QString &application) const;

    QString m_folder;
    mutable std::map<QString, std::unique_ptr<QSettings>> m_files;
};
