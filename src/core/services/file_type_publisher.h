#pragma once
// FileTypePublisher: tells the desktop which program opens files of a type, so
// that file managers start it for such a file (the desktop's counterpart of
// the classes-root keys).
//
// Publish() is called on the main thread, during start-up: it must return
// quickly and never wait for other programs (caches the desktop rebuilds
// afterwards are rebuilt in the background). Publishing the same record again
// is cheap and changes nothing. The caller keeps ownership of the publisher.

#include <QString>

struct FileTypeRecord
{
    QString Extension;       // with its leading dot: ".ply"
    QString MimeType;        // "application/x-cantorix-playlist"
    QString TypeDescription; // the file type's description, shown by file managers
    QString ApplicationName; // the program's name: "Cantorix"
    QString ProgramPath;     // full path of the program file, as it is; never empty
    QString Switches;        // command-line text put before the document; empty: none
    QString VerbCaption;     // what opening such a file is called; may be empty
};

class FileTypePublisher
{
public:
    virtual ~FileTypePublisher() = default;
    // Publishes the association, replacing what this publisher published
    // before for the same program. False when it could not be published (a
    // record the desktop cannot express, a file that cannot be written); the
    // desktop then keeps what it had.
    virtual bool Publish(const FileTypeRecord &record) = 0;
};
