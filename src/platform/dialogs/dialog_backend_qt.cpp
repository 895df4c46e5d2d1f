#include "dialog_backend_qt.h"

#include "on_demand_module.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QMessageBox>
#include <QPalette>

namespace {

// QFileDialog lets two choices through that the callers rely on being
// refused: a typed name in a folder that does not exist (when an existing
// folder is asked for; with an existing file asked for, Qt checks that
// itself), and names typed with their folders that lie in several folders,
// which cannot be reported as one folder and its names. Both get a warning and
// leave the dialog open, as Qt does for a missing file.
class CheckedFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;
    bool pathMustExist = false;

protected:
    void accept() override;
};

void CheckedFileDialog::accept()
{
    const QStringList files = selectedFiles();
    QString firstFolder;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (info.isDir())
            continue; // Qt enters the folder
        const QString folder = QDir::cleanPath(info.absolutePath());
        if (pathMustExist && !QFileInfo(folder).isDir()) {
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("%1\nPath not found.\nPlease verify the "
                                                "correct path was given.")
                                     .arg(folder));
            return;
        }
        if (firstFolder.isNull()) {
            firstFolder = folder;
        } else if (folder != firstFolder) {
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("Please choose files from one folder."));
            return;
        }
    }
    QFileDialog::accept();
}

QString NameFilter(const FileTypeFilter &filter)
{
    QStringList patterns;
    for (const QString &pattern : filter.Patterns)
        patterns.append(pattern == u"*.*" ? QStringLiteral("*") : pattern);
    if (patterns.isEmpty())
        patterns.append(QStringLiteral("*"));
    return filter.Description + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

// The extension a type's first pattern gives a name typed without one
// ("*.m3u8" gives "m3u8"), or fallback when that pattern names none.
QString SuffixOf(const FileTypeFilter &filter, const QString &fallback)
{
    const QString first = filter.Patterns.value(0);
    if (!first.startsWith(u"*.") || first.size() < 3)
        return fallback;
    QString suffix = first.mid(2);
    for (const QChar c : std::as_const(suffix)) {
        if (c == u'*' || c == u'?' || c == u'.' || c == u'[')
            return fallback;
    }
    return suffix;
}

void SetUp(CheckedFileDialog &dialog, const FileDialogRequest &request,
           QFileDialog::AcceptMode mode)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The type list shows the descriptions alone, as the callers wrote them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The accept mode picks the default caption ("Open", "Save As"), which an
    // empty title keeps.
    dialog.setAcceptMode(mode);
    if (!request.Title.isEmpty())
        dialog.setWindowTitle(request.Title);
    if (!request.InitialDir.isEmpty() && QFileInfo(request.InitialDir).isDir())
        dialog.setDirectory(request.InitialDir);
    if (!request.Filters.isEmpty()) {
        QStringList names;
        for (const FileTypeFilter &filter : request.Filters)
            names.append(NameFilter(filter));
        dialog.setNameFilters(names);
        dialog.selectNameFilter(names.value(request.SelectedFilter, names.first()));
        // A name typed without an extension gets the one of the type the user
        // picked: "list" under "M3U Playlist" is saved as list.m3u8, not as
        // list.ply.
        if (mode == QFileDialog::AcceptSave && !request.DefaultSuffix.isEmpty()) {
            QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                             [&dialog, names, filters = request.Filters,
                              fallback = request.DefaultSuffix](const QString &selected) {
                                 // With the details hidden, the text is the description alone.
                                 qsizetype index = names.indexOf(selected);
                                 for (qsizetype i = 0; index < 0 && i < filters.size(); ++i) {
                                     if (filters.at(i).Description == selected)
                                         index = i;
                                 }
                                 dialog.setDefaultSuffix(
                                     index < 0 ? fallback : SuffixOf(filters.at(index), fallback));
                             });
        }
    }
    dialog.setDefaultSuffix(request.DefaultSuffix);
    dialog.pathMustExist = request.PathMustExist;
}

QStringList AbsolutePaths(const QFileDialog &dialog)
{
    QStringList paths;
    const QDir folder = dialog.directory();
    for (const QString &file : dialog.selectedFiles())
        paths.append(QDir::cleanPath(folder.absoluteFilePath(file)));
    return paths;
}

QColor ToQColor(RgbColor color)
{
    return QColor(color.Red, color.Green, color.Blue);
}

// The style's colour for a system colour index (the window colours of the
// desktop the program runs on).
QColor SystemColor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 5: // window background
        return palette.color(QPalette::Base);
    case 8:  // window text
    case 18: // button text
        return palette.color(QPalette::Text);
    case 13: // highlight
        return palette.color(QPalette::Highlight);
    case 15: // button face, the design colour of a window
    default:
        return palette.color(QPalette::Button);
    }
}

} // namespace

std::optional<QStringList> DialogBackendQt::ChooseFilesToOpen(const FileDialogRequest &request)
{
    CheckedFileDialog dialog(Owner());
    SetUp(dialog, request, QFileDialog::AcceptOpen);
    dialog.setFileMode(request.MultiSelect     ? QFileDialog::ExistingFiles
                       : request.FileMustExist ? QFileDialog::ExistingFile
                                               : QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList files = AbsolutePaths(dialog);
    if (files.isEmpty())
        return std::nullopt;
    if (!request.MultiSelect)
        files = files.mid(0, 1);
    return files;
}

std::optional<QString> DialogBackendQt::ChooseFileToSave(const FileDialogRequest &request)
{
    CheckedFileDialog dialog(Owner());
    SetUp(dialog, request, QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.ConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = AbsolutePaths(dialog);
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

std::optional<RgbColor> DialogBackendQt::ChooseColor(const ColorDialogRequest &request)
{
    // Qt keeps one set of custom colours for every colour dialog; they are
    // set before the dialog is built so that it shows them from the start.
    const int slots = qMin(QColorDialog::customCount(), int(request.CustomColors.size()));
    for (int i = 0; i < slots; ++i)
        QColorDialog::setCustomColor(i, ToQColor(request.CustomColors[size_t(i)]));

    QColorDialog dialog(Owner());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setCurrentColor(request.InitialSystemColor >= 0 ? SystemColor(request.InitialSystemColor)
                                                           : ToQColor(request.Initial));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QColor chosen = dialog.selectedColor().toRgb();
    return RgbColor{uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue())};
}

std::optional<FontChoice> DialogBackendQt::ChooseFont(const FontChoice &initial)
{
    QFont font;
    if (!initial.Family.isEmpty())
        font.setFamily(initial.Family);
    if (initial.PointSize > 0)
        font.setPointSizeF(initial.PointSize);
    font.setWeight(static_cast<QFont::Weight>(qBound(1, initial.Weight, 1000)));
    font.setItalic(initial.Italic);
    font.setUnderline(initial.Underline);
    font.setStrikeOut(initial.StrikeOut);

    QFontDialog dialog(Owner());
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setCurrentFont(font);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;

    const QFont chosen = dialog.selectedFont();
    FontChoice choice;
    choice.Family = chosen.family();
    // A font sized in pixels has no point size of its own.
    choice.PointSize =
        chosen.pointSizeF() > 0 ? chosen.pointSizeF() : QFontInfo(chosen).pointSizeF();
    choice.Weight = chosen.weight();
    choice.Italic = chosen.italic();
    choice.Underline = chosen.underline();
    choice.StrikeOut = chosen.strikeOut();
    return choice;
}

std::optional<PrintChoice> DialogBackendQt::ChoosePrinter(const PrintDialogRequest &request)
{
    QString error;
    const auto choose = reinterpret_cast<PrintModule::ChooseFunction>(OnDemandModule::Resolve(
        QLatin1String(PrintModule::ModuleName), PrintModule::ChooseSymbol, &error));
    if (!choose) {
        qWarning("cantorix: no print dialog: %s", qUtf8Printable(error));
        return std::nullopt;
    }
    PrintChoice choice;
    if (!choose(&request, &m_printer, Owner(), &choice))
        return std::nullopt;
    return choice;
}
