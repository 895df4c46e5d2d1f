#pragma once
// FileTypePublisherXdg: publishes a file association the freedesktop way, in
// the user's data folder:
//
//   applications/<id>.desktop    a desktop entry that starts the program with
//                                the files (Exec=<program> [switches] %F, each
//                                word quoted as the Desktop Entry rules ask;
//                                a program path holding '%' is started
//                                through env, since GLib cannot find it
//                                otherwise), lists the MIME type and carries
//                                the mark X-Cantorix-Generated=true
//   mime/packages/<id>.xml       a shared-mime-info package: the MIME type,
//                                its description, the glob *<extension>, a
//                                kind of text/plain
//
// where <id> is the application name in lower case, every character but a
// letter, a digit, '-' and '_' made '-' ("cantorix"). Each file is written
// atomically (QSaveFile) and only when its content changed.
//
// A user's desktop entry takes the place of a system-wide one of the same id
// in the menus. So when the first applications/<id>.desktop of the system
// data folders (the one the desktop uses) is not Hidden, lists the MIME type
// and its Exec line starts the same program file (links resolved, a bare
// name looked up in the tool folders), the user's entry is not written, and
// one that carries the mark (left by an earlier start, say from a build tree)
// is removed; an entry without the mark is the user's own and stays. The
// MIME package is written either way.
//
// Then update-mime-database <data>/mime and update-desktop-database
// <data>/applications rebuild the caches the desktop reads, each when its
// file changed (or was removed) or its cache is missing or older than the
// file, and only when the tool is found; the files are written either way.
// The tools are started with argument lists (no shell) and are not waited
// for; the publisher owns them (no zombie is left). Destroying it gives a tool
// still running a moment to finish and then ends it; the tools replace their
// caches atomically, and a cache left older than its file is rebuilt by the
// next Publish().
//
// Publish() refuses (false, nothing written) a record without a program path,
// a program path holding '=' or a control character (a desktop entry cannot
// start it), an extension that is not '.' and a plain name, a MIME type that is
// not type/subtype, and an application name with nothing to make an id of.
//
// Main thread only.

#include "services/file_type_publisher.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QProcess;

class FileTypePublisherXdg : public FileTypePublisher
{
public:
    // dataHome: the folder that holds applications/ and mime/.
    // toolFolders: where the cache tools, and programs that a desktop entry
    // names without a folder, are looked for; empty: $PATH.
    // systemDataDirs: the system's data folders, in the desktop's order.
    explicit FileTypePublisherXdg(const QString &dataHome = DefaultDataHome(),
                                  const QStringList &toolFolders = {},
                                  const QStringList &systemDataDirs = DefaultSystemDataDirs());
    ~FileTypePublisherXdg() override;
    FileTypePublisherXdg(const FileTypePublisherXdg &) = delete;
    FileTypePublisherXdg &operator=(const FileTypePublisherXdg &) = delete;

    // $XDG_DATA_HOME, or ~/.local/share.
    static QString DefaultDataHome();
    // $XDG_DATA_DIRS, or /usr/local/share and /usr/share.
    static QStringList DefaultSystemDataDirs();

    bool Publish(const FileTypeRecord &record) override;

    // The tools the last Publish() started (their names), in order.
    const QStringList &LastStarted() const { return m_lastStarted; }
    // True while a tool started by Publish() still runs. Its end is noticed
    // by the event loop.
    bool ToolsRunning() const;

private:
    bool StartTool(const QString &name, const QString &folder);
    // Whether a system-wide entry <id>.desktop opens the record's type with
    // its program.
    bool SystemEntryOpens(const QString &id, const FileTypeRecord &record) const;

    QString m_dataHome;
    QStringList m_toolFolders;
    QStringList m_systemDataDirs;
    QStringList m_lastStarted;
    std::vector<std::unique_ptr<QProcess>> m_tools;
};
