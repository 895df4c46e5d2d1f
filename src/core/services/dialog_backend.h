#pragma once
// DialogBackend: the standard file, colour, font and print dialogs. Each call
// is modal and returns what the user chose; a cancel returns nothing.

#include <QString>
#include <QStringList>

#include <optional>

struct FileDialogRequest
{
    QString Title;
    QString Filter;      // description|patterns pairs, separated by '|'
    int FilterIndex = 1; // 1-based
    QString InitialDir;
    QString FileName;
    QString DefaultExt;
    bool MultiSelect = false;
    bool MustExist = false;
};

struct FileDialogResult
{
    QStringList Files; // full paths, in the order the user picked them
    int FilterIndex = 1;
};

class DialogBackend
{
public:
    virtual ~DialogBackend() = default;
    virtual std::optional<FileDialogResult> ShowOpen(const FileDialogRequest &request) = 0;
    virtual std::optional<FileDialogResult> ShowSave(const FileDialogRequest &request) = 0;
    // Colour as 0x00BBGGRR.
    virtual std::optional<unsigned> ShowColor(unsigned initialColor, bool fullOpen) = 0;
    struct Font
    {
        QString Name;
        double Size = 0;
        bool Bold = false, Italic = false, Underline = false, Strikethru = false;
        unsigned Color = 0;
    };
    virtual std::optional<Font> ShowFont(const Font &initial) = 0;
    struct Printer
    {
        int Copies = 1, FromPage = 0, ToPage = 0;
    };
    virtual std::optional<Printer> ShowPrinter(const Printer &initial) = 0;
};
