#pragma once
// clsCommonDialog: the open, save, colour, font, print and help dialogs
// behind one object with properties. The caller sets properties, calls one
// Show operation and reads the properties back. Setting a property has no
// other effect; a new object has every number 0, every truth value false and
// every text empty.
//
// Results of ShowOpen / ShowSave when the user confirms:
//   - one file: FileName is its full path, FileTitle its name;
//   - several files (only with the multi-select bit 0x200 in Flags):
//     FileName is the folder (no trailing '/' unless it is "/"), a NUL, each
//     name followed by a NUL, then NULs up to MaxFileSize + 1 characters in
//     all; FileTitle is empty. A NUL in FileName tells this case apart.
// The chosen text, with its closing NUL (two after a list of names), must fit
// into MaxFileSize characters (256 when MaxFileSize is 0 or less); one that
// does not counts as a cancel.
//
// Cancel: FileName, FileTitle and Color keep their values, APIReturn is 0, and
// when CancelError is true the Show operation throws
// RuntimeError(CancelErrorNumber, "Cancel Pressed"). Any other failure of a
// Show operation is swallowed and leaves the result properties as they were.
//
// Main thread only: the Show operations run modal dialogs (nested event loop).

#include "app/run_error.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <utility>

class DialogBackend;
class Shell;

// The error number of a cancelled dialog when CancelError is set (0x800407D1,
// as the callers compare it).
inline constexpr int CancelErrorNumber = -2147219503;

class clsCommonDialog
{
public:
    // The services are not owned and must outlive the object. Without a
    // dialog service (a null backend) every dialog answers as if cancelled;
    // without a shell ShowHelp fails quietly.
    explicit clsCommonDialog(DialogBackend &backend, Shell *shell = nullptr);
    explicit clsCommonDialog(DialogBackend *backend, Shell *shell = nullptr);
    Q_DISABLE_COPY_MOVE(clsCommonDialog)

    // Set by the Show operations: 3 colour, 4 font, 5 print, 6 help. ShowOpen
    // and ShowSave leave it as it is.
    int16_t Action = 0;
    // Open/save: "description|patterns|description|patterns", patterns
    // separated by ';'. An empty description ends the list.
    QString Filter;
    // Open/save: the result only; it is never shown in the dialog.
    QString FileName;
    // Open/save: which pair of Filter is selected at the start, 1 for the
    // first (out of range: the first). Not read back from the dialog.
    int16_t FilterIndex = 0;
    bool CancelError = false;
    int32_t Color = 0; // 0x00BBGGRR
    int32_t Copies = 0;
    QString DefaultExt; // without its dot
    QString DialogTitle;
    // The Windows option bits of each dialog, as the callers pass them. Open
    // and save: 0x2 confirm overwrite (save), 0x200 multi-select, 0x800 path
    // must exist, 0x1000 file must exist; 0x4 (hide read-only) and 0x8 (keep
    // the current folder) need nothing here, since no dialog offers read-only
    // opening and none changes the current folder. Colour: 0x1 start from
    // Color, 0x2 show the colour mixer. Print: 0x2 page range selected, 0x8 no
    // page range. Only ShowFont writes Flags back (it adds 0x40).
    int32_t Flags = 0;
    bool FontBold = false;
    bool FontItalic = false;
    QString FontName;
    int32_t FontSize = 0; // whole points
    bool FontStrikethru = false;
    bool FontUnderline = false;
    int32_t FromPage = 0;
    // Owner window and device context: kept for the callers' sake, but the
    // dialogs here have no owner and print dialogs return no device context.
    int32_t Hwnd = 0;
    int32_t hDC = 0;
    int32_t HelpCommand = 0;
    QString HelpFile;
    QString HelpContext;
    QString &HelpKey = HelpContext; // a second name for HelpContext
    QString InitDir;
    int32_t Max = 0;
    int32_t MaxFileSize = 0;
    int32_t Min = 0;
    bool PrinterDefault = false;
    int32_t ToPage = 0;
    QString FileTitle;

    // 1 when the user confirmed, 0 otherwise; ShowHelp: the shell's result
    // code. Reset to 0 by every Show operation.
    int32_t APIReturn() const { return m_apiReturn; }
    // Reset to 0 by every Show operation; ShowHelp: the shell's error code
    // when it could not open the help file.
    int32_t ExtendedError() const { return m_extendedError; }

    void ShowOpen();
    void ShowSave();
    void ShowColor();
    void ShowFont();
    void ShowPrinter();
    void ShowHelp();

private:
    enum class FileDialogKind
    {
        Open,
        Save
    };
    void ShowFileDialog(FileDialogKind kind);
    // Ends a cancelled Show operation: the cancel error when CancelError asks.
    void Cancelled() const;
    // Asks the dialog service; nothing when the dialog failed or was cancelled
    // (a cancel first runs Cancelled(), which may throw).
    template <typename Ask> auto Choose(Ask ask) -> decltype(ask(std::declval<DialogBackend &>()));

    DialogBackend *m_backend;
    Shell *m_shell;
    int32_t m_apiReturn = 0;
    int32_t m_extendedError = 0;
};

// The full paths in a FileName that ShowOpen returned. Without a NUL it is
// the one path. Otherwise it is the folder joined to each name that follows
// ('/' between them unless the folder already ends in '/' or '\'), up to the
// first empty name; nothing is checked against the file system.
QStringList PickedPaths(const QString &FileName);
