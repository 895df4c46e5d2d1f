#include "dialogs/common_dialog.h"

#include "services/dialog_backend.h"
#include "services/shell.h"

#include <QChar>

#include <utility>

namespace {

// Open/save option bits.
constexpr int32_t OfnOverwritePrompt = 0x2;
constexpr int32_t OfnAllowMultiSelect = 0x200;
constexpr int32_t OfnPathMustExist = 0x800;
constexpr int32_t OfnFileMustExist = 0x1000;
// Colour option bits.
constexpr int32_t CcRgbInit = 0x1;
constexpr int32_t CcFullOpen = 0x2;
// Font: start from the properties' font.
constexpr int32_t CfInitToLogFontStruct = 0x40;
// Print option bits.
constexpr int32_t PdPageNums = 0x2;
constexpr int32_t PdNoPageNums = 0x8;
// Help command that closes the help window.
constexpr int32_t HelpQuit = 0x2;

constexpr int32_t DefaultMaxFileSize = 256;
constexpr int BoldWeight = 700;
constexpr int NormalWeight = 400;
constexpr QChar Nul(u'\0');

QList<FileTypeFilter> ParseFilter(const QString &filter)
{
    QList<FileTypeFilter> filters;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        // The dialog reads the pairs as NUL-separated texts, so an empty
        // description is the end of the list.
        if (parts[i].isEmpty())
            break;
        FileTypeFilter entry{parts[i], {}};
        if (i + 1 < parts.size())
            entry.Patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        filters.append(entry);
    }
    return filters;
}

RgbColor FromBgr(int32_t color)
{
    const auto value = static_cast<uint32_t>(color);
    return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
            static_cast<uint8_t>((value >> 16) & 0xFF)};
}

int32_t ToBgr(RgbColor color)
{
    return static_cast<int32_t>(uint32_t(color.Red) | (uint32_t(color.Green) << 8) |
                                (uint32_t(color.Blue) << 16));
}

enum class Outcome
{
    Chosen,
    Cancelled, // nothing chosen, or a choice that does not fit
    Failed
};

struct FileResult
{
    Outcome outcome = Outcome::Failed;
    QString fileName;
    QString fileTitle;
};

// The text the dialog would have written into a buffer of bufferSize + 1
// characters, of which it may use bufferSize (its closing NULs included).
FileResult ResultText(const QStringList &files, bool multiSelect, int32_t bufferSize)
{
    FileResult result;
    if (files.isEmpty())
        return result;
    const QString &first = files.first();
    const qsizetype firstCut = first.lastIndexOf(u'/');

    if (!multiSelect || files.size() == 1) {
        if (first.size() + 1 > bufferSize) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
        result.outcome = Outcome::Chosen;
        result.fileName = first;
        result.fileTitle = first.mid(firstCut + 1);
        return result;
    }

    if (firstCut < 0)
        return result;
    const QString folderPrefix = first.left(firstCut + 1); // with its '/'
    // A folder keeps no trailing '/' unless it is the root.
    QString text = firstCut == 0 ? QStringLiteral("/") : first.left(firstCut);
    text += Nul;
    for (const QString &path : files) {
        const QString name = path.mid(folderPrefix.size());
        // Names from another folder cannot be written after one folder.
        if (!path.startsWith(folderPrefix) || name.isEmpty() || name.contains(u'/'))
            return result;
        text += name;
        text += Nul;
    }
    // The list ends in a second NUL, which must fit too.
    if (text.size() + 1 > bufferSize) {
        result.outcome = Outcome::Cancelled;
        return result;
    }
    text.resize(qsizetype(bufferSize) + 1, Nul);
    result.outcome = Outcome::Chosen;
    result.fileName = text;
    return result;
}

} // namespace

clsCommonDialog::clsCommonDialog(DialogBackend &backend, Shell *shell)
    : m_backend(&backend), m_shell(shell)
{}

clsCommonDialog::clsCommonDialog(DialogBackend *backend, Shell *shell)
    : m_backend(backend), m_shell(shell)
{}

void clsCommonDialog::ShowOpen()
{
    ShowFileDialog(FileDialogKind::Open);
}

void clsCommonDialog::ShowSave()
{
    ShowFileDialog(FileDialogKind::Save);
}

void clsCommonDialog::ShowFileDialog(FileDialogKind kind)
{
    m_apiReturn = 0;
    m_extendedError = 0;
    const bool open = kind == FileDialogKind::Open;

    FileResult result;
    try {
        FileDialogRequest request;
        request.Title = DialogTitle;
        request.Filters = ParseFilter(Filter);
        if (FilterIndex >= 1 && FilterIndex <= request.Filters.size())
            request.SelectedFilter = FilterIndex - 1;
        request.InitialDir = InitDir;
        request.DefaultSuffix = DefaultExt;
        request.MultiSelect = open && (Flags & OfnAllowMultiSelect);
        request.FileMustExist = open && (Flags & OfnFileMustExist);
        // A file that must exist needs its folder too.
        request.PathMustExist = Flags & (OfnPathMustExist | OfnFileMustExist);
        request.ConfirmOverwrite = !open && (Flags & OfnOverwritePrompt);

        const int32_t bufferSize = MaxFileSize > 0 ? MaxFileSize : DefaultMaxFileSize;
        if (!m_backend) {
            result.outcome = Outcome::Cancelled;
        } else if (open) {
            if (const auto files = m_backend->ChooseFilesToOpen(request))
                result = ResultText(*files, request.MultiSelect, bufferSize);
            else
                result.outcome = Outcome::Cancelled;
        } else {
            if (const auto file = m_backend->ChooseFileToSave(request))
                result = ResultText({*file}, false, bufferSize);
            else
                result.outcome = Outcome::Cancelled;
        }
    } catch (...) {
        return;
    }

    switch (result.outcome) {
    case Outcome::Chosen:
        m_apiReturn = 1;
        FileName = result.fileName;
        FileTitle = result.fileTitle;
        return;
    case Outcome::Cancelled:
        Cancelled();
        return;
    case Outcome::Failed:
        return;
    }
}

template <typename Ask>
auto clsCommonDialog::Choose(Ask ask) -> decltype(ask(std::declval<DialogBackend &>()))
{
    decltype(ask(std::declval<DialogBackend &>())) chosen;
    try {
        if (m_backend)
            chosen = ask(*m_backend);
    } catch (...) {
        // A dialog that could not be shown: the operation ends quietly.
        return std::nullopt;
    }
    if (!chosen)
        Cancelled();
    return chosen;
}

void clsCommonDialog::ShowColor()
{
    Action = 3;
    m_apiReturn = 0;
    m_extendedError = 0;

    ColorDialogRequest request;
    // Without the start-from-Color bit the dialog starts from black.
    if (Flags & CcRgbInit) {
        request.Initial = FromBgr(Color);
        if (Color < 0)
            request.InitialSystemColor = Color & 0xFF;
    }
    // Custom colours are not kept from one dialog to the next.
    request.CustomColors.fill(RgbColor{0xFF, 0xFF, 0xFF});
    request.ShowColorMixer = Flags & CcFullOpen;

    const std::optional<RgbColor> chosen =
        Choose([&](DialogBackend &backend) { return backend.ChooseColor(request); });
    if (!chosen)
        return;
    m_apiReturn = 1;
    Color = ToBgr(*chosen);
}

void clsCommonDialog::ShowFont()
{
    Action = 4;
    m_apiReturn = 0;
    m_extendedError = 0;
    Flags |= CfInitToLogFontStruct;

    FontChoice initial;
    initial.Family = FontName;
    initial.PointSize = FontSize;
    initial.Weight = FontBold ? BoldWeight : NormalWeight;
    initial.Italic = FontItalic;
    initial.Underline = FontUnderline;
    initial.StrikeOut = FontStrikethru;

    const std::optional<FontChoice> chosen =
        Choose([&](DialogBackend &backend) { return backend.ChooseFont(initial); });
    if (!chosen)
        return;
    m_apiReturn = 1;
    FontName = chosen->Family;
    FontSize = qRound(chosen->PointSize);
    FontBold = chosen->Weight >= BoldWeight;
    FontItalic = chosen->Italic;
    FontUnderline = chosen->Underline;
    FontStrikethru = chosen->StrikeOut;
}

void clsCommonDialog::ShowPrinter()
{
    Action = 5;
    m_apiReturn = 0;
    m_extendedError = 0;

    PrintDialogRequest request;
    request.Copies = Copies;
    request.FromPage = FromPage;
    request.ToPage = ToPage;
    request.MinPage = Min;
    request.MaxPage = Max;
    request.PageRangeEnabled = !(Flags & PdNoPageNums);
    request.PageRangeSelected = Flags & PdPageNums;
    request.KeepAsCurrentPrinter = PrinterDefault;

    const std::optional<PrintChoice> chosen =
        Choose([&](DialogBackend &backend) { return backend.ChoosePrinter(request); });
    if (!chosen)
        return;
    m_apiReturn = 1;
    Copies = chosen->Copies;
    FromPage = chosen->FromPage;
    ToPage = chosen->ToPage;
}

void clsCommonDialog::ShowHelp()
{
    Action = 6;
    m_apiReturn = 0;
    m_extendedError = 0;

    // Linux has no WinHelp engine. The help file goes to the desktop, which
    // opens it with its own program; HelpCommand and HelpContext name topics
    // inside a WinHelp file and have nothing to address there. Only the quit
    // command is honoured: it must not open anything.
    if (HelpCommand == HelpQuit) {
        m_apiReturn = 1;
        return;
    }
    if (!m_shell)
        return;
    int code = 0;
    try {
        code = m_shell->Open(HelpFile);
    } catch (...) {
        return;
    }
    // The shell reports success above 32 and an error number otherwise.
    if (code > 32)
        m_apiReturn = 1;
    else
        m_extendedError = code;
}

void clsCommonDialog::Cancelled() const
{
    if (CancelError)
        throw RuntimeError(CancelErrorNumber, QStringLiteral("Cancel Pressed"));
}

QStringList PickedPaths(const QString &FileName)
{
    const qsizetype firstNul = FileName.indexOf(Nul);
    if (firstNul < 0)
        return {FileName};
    // The folder, then each picked name, every one ended by a NUL.
    QString folder = FileName.left(firstNul);
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    const QString names = FileName.mid(firstNul + 1) + Nul;
    QStringList paths;
    qsizetype start = 0;
    while (start < names.size()) {
        const qsizetype end = names.indexOf(Nul, start);
        if (end < 0 || end == start)
            break;
        paths << folder + names.mid(start, end - start);
        start = end + 1;
    }
    return paths;
}
