#pragma once
// FileTypePublisherXdg: publishes a file association the freedesktop way, in
// the user's data folder:
//
//   applications/<id>.desktop    a desktop entry that starts the program with
//                                the files (Exec=<program> [switches] %F, each
//                                word quoted as the Desktop Entry rules ask;
//                                a program path holding '%' is started
//                                through env, since GLib cannot find it
//                                otherwise) and lists the MIME type
//   mime/packages/<id>.xml       a shared-mime-info package: the MIME type,
//                                its description, the glob *<extension>, a
//                                kind of text/plain
//
// where <id> is the application name in lower case, every character but a
// letter, a digit, '-' and '_' made '-' ("cantorix"). Each file is written
// atomically (QSaveFile) and only when its content changed. Then
// update-mime-database <data>/mime and update-desktop-database
// <data>/applications rebuild the caches the desktop reads, each when its
// file changed or its cache is missing or older than the file, and only when
// the tool is found; the files are written either way. The tools are started
// with argument lists (no shell) and are not waited for; the publisher owns
// them (no zombie is left). Destroying it gives a tool still running a moment
// to finish and then ends it; the tools replace their caches atomically, and
// a cache left older than its file is rebuilt by the next Publish().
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
    // toolFolders: where the cache tools are looked for; empty: $PATH.
    explicit FileTypePublisherXdg(const QString &dataHome = DefaultDataHome(),
                                  const QStringList &toolFolders = {});
    ~FileTypePublisherXdg() override;
    FileTypePublisherXdg(const FileTypePublisherXdg &) = delete;
    FileTypePublisherXdg &operator=(const FileTypePublisherXdg &) = delete;

    // $XDG_DATA_HOME, or ~/.local/share.
    static QString DefaultDataHome();

    bool Publish(const FileTypeRecord &record) override;

    // The tools the last Publish() started (their names), in order.
    const QStringList &LastStarted() const { return m_lastStarted; }
    // True while a tool started by Publish() still runs. Its end is noticed
    // by the event loop.
    bool ToolsRunning() const;

private:
    bool StartTool(const QString &name, const QString &folder);

    QString m_dataHome;
    QStringList m_toolFolders;
    QStringList m_lastStarted;
    std::vector<std::unique_ptr<QProcess>> m_tools;
};
