#pragma once
// DialogBackend: the desktop's standard dialogs for choosing files to open, a
// file to save as, a colour, a font and a printer.
//
// Every call is modal: it returns when the user closes the dialog, and the
// real service runs a nested event loop meanwhile, so timers and player
// notices are handled inside the call. A confirmed dialog returns the choice;
// a cancelled one returns nothing. A call may throw (any std::exception) when
// the dialog cannot be shown at all; callers treat that as a failure, not as
// a cancel. The dialogs have no owner window. Main thread only.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// One entry of a dialog's file-type list.
struct FileTypeFilter
{
    QString Description; // shown as it is
    // Wildcard patterns exactly as the caller wrote them ("*.ply", "*gif").
    // Empty: the entry lists every file.
    QStringList Patterns;

    bool operator==(const FileTypeFilter &) const = default;
};

// There is deliberately no initial file name: these dialogs always open with
// an empty name field.
struct FileDialogRequest
{
    QString Title;                 // empty: the dialog's own caption
    QList<FileTypeFilter> Filters; // in order; none: every file is listed
    qsizetype SelectedFilter = 0;  // 0-based index into Filters (0 when empty)
    QString InitialDir;            // empty or missing: the dialog picks a folder
    QString DefaultSuffix;         // without its dot; added to a typed name that has none
    bool MultiSelect = false;      // open only: several files may be chosen
    // Open only. False accepts a typed name of a file that does not exist.
    bool FileMustExist = false;
    bool PathMustExist = false;    // the chosen file's folder must exist
    bool ConfirmOverwrite = false; // save only: ask before replacing a file

    bool operator==(const FileDialogRequest &) const = default;
};

struct RgbColor
{
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;

    bool operator==(const RgbColor &) const = default;
};

struct ColorDialogRequest
{
    RgbColor Initial;
    // When the initial colour is one of the desktop's own (a system colour
    // such as the window's design colour), its index; -1 otherwise. The
    // dialog then starts from the colour the desktop shows for it.
    int InitialSystemColor = -1;
    std::array<RgbColor, 16> CustomColors; // the dialog's custom colour slots
    // Open with the part that mixes new colours shown.
    bool ShowColorMixer = false;

    bool operator==(const ColorDialogRequest &) const = default;
};

// A font, both as the dialog starts and as the user chose it.
struct FontChoice
{
    QString Family;       // empty: the dialog's default font
    double PointSize = 0; // 0 or less: the dialog's default size
    int Weight = 400;     // 100 (thin) to 900 (black); 400 normal, 700 bold
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const FontChoice &) const = default;
};

struct PrintDialogRequest
{
    int Copies = 1;
    int FromPage = 0; // the page range offered; 0 for none
    int ToPage = 0;
    int MinPage = 0; // the pages that may be chosen; MaxPage 0 for no limit
    int MaxPage = 0;
    bool PageRangeEnabled = true;   // the user may choose a page range
    bool PageRangeSelected = false; // "pages from-to" is selected at the start
    // The chosen printer and its settings become the ones the next print
    // dialog of this program starts from.
    bool KeepAsCurrentPrinter = false;

    bool operator==(const PrintDialogRequest &) const = default;
};

struct PrintChoice
{
    int Copies = 1;
    int FromPage = 0;
    int ToPage = 0;

    bool operator==(const PrintChoice &) const = default;
};

class DialogBackend
{
public:
    virtual ~DialogBackend() = default;

    // Absolute paths, never an empty list. Several only with MultiSelect, and
    // then all in one folder, in the order the dialog gives them.
    virtual std::optional<QStringList> ChooseFilesToOpen(const FileDialogRequest &request) = 0;
    // An absolute path.
    virtual std::optional<QString> ChooseFileToSave(const FileDialogRequest &request) = 0;
    virtual std::optional<RgbColor> ChooseColor(const ColorDialogRequest &request) = 0;
    virtual std::optional<FontChoice> ChooseFont(const FontChoice &initial) = 0;
    virtual std::optional<PrintChoice> ChoosePrinter(const PrintDialogRequest &request) = 0;
};
