#pragma once
// AssociateFileType_: registers a file extension so that opening such a file
// from the desktop starts a program and hands it the file.
//
// AssociateFileType writes the file-class keys under the classes root through
// SettingsReg_ (nothing is read first: every call overwrites them, whatever
// owned the extension before; keys and values it does not write are left
// alone), removes the extension's old "Extensions" entry of win.ini, and then
// publishes the same association to the desktop when a publisher is given.
//
// Paths are used as they are, also one that names no file: Linux has no
// short names to look up, and its paths keep their case. The program path is
// put in double quotes in the command only when it holds a blank, so that the
// command's first word is the whole path.
//
// Main thread only (SettingsReg_ is not re-entrant).

#include <QString>

#include <cstdint>

class FileTypePublisher;
class MessageBoxes;
class Registry;

namespace AssociateFileType_ {

// What the operation reaches outside its arguments. Nothing is owned.
struct Context
{
    Registry &Reg;
    MessageBoxes &Boxes;          // for the warnings of the main writes
    FileTypePublisher *Publisher; // may be null: the registry alone
    QString RunningProgram;       // full path of the running program's file
};

// A text is blank when it is empty after removing leading and trailing spaces.
//
// FileExtension   the extension, normally with its dot; blank: nothing is done
// ClassName       name of the class key; blank: the application title
// ProgramPath     the program to start; blank: the running program, and the
//                 icon index becomes 0
// Switches        command-line text between program and document; blank: none
// IconFile        blank: the program file; "1": the document itself;
//                 otherwise an icon file
// IconIndex       the icon's index within the icon file
// TypeDescription the file type's description
// Verb            the verb key under Shell; blank: "Open"
// VerbCaption     the verb's menu text; blank deletes the verb key's default value
// ContentType     MIME type; blank deletes the extension's "Content Type" value
// DdeMessage      the execute text sent to a running program ("%1" stands for
//                 the file); blank deletes the DDE keys. They always sit under
//                 the verb "Open".
// DdeTopic        the execute request's topic; blank: "System"
// Quiet           true: no warning box for a failed main write (the class key,
//                 the command and the extension key); the other writes never
//                 show one
//
// Returns true when the registration was written; false when the extension is
// blank or a main write failed, in which case nothing after that write is
// written and nothing is published. A publisher is called only after the
// registry writes succeeded, and only when the program path is not empty; its
// outcome does not change the result. The MIME type it gets is ContentType,
// or when that is blank "application/x-" + the class name in lower case (its
// characters that a MIME type cannot hold made '-') + "-playlist".
bool AssociateFileType(const Context &context, const QString &FileExtension,
                       const QString &ClassName, const QString &ProgramPath,
                       const QString &Switches, const QString &IconFile, std::int32_t IconIndex,
                       const QString &TypeDescription, const QString &Verb,
                       const QString &VerbCaption, const QString &ContentType,
                       const QString &DdeMessage, const QString &DdeTopic, bool Quiet);

} // namespace AssociateFileType_
