#pragma once
// DialogBackendQt: the dialog service on Qt's own widget dialogs
// (QFileDialog, QColorDialog, QFontDialog, and QPrintDialog from the on-demand
// module of print/choose_printer.h, loaded at the first print dialog).
//
// The desktop's native dialogs are never used, so the dialogs behave the same
// on every desktop and under Xvfb or the offscreen platform. Every dialog is
// application-modal and runs a nested event loop until the user closes it.
// It belongs to the owner window while that is shown (a Wayland compositor
// then floats it over the window instead of tiling it beside), and to no
// window while the owner hides in the tray. Main thread only.
//
// File types list their patterns the way the callers write them, with one
// exception: "*.*" lists every file, as it does on Windows, not only names
// with a dot. Patterns match without regard to letter case.
//
// What Qt's dialogs cannot express is left out: several files can only be
// chosen among existing ones; the colour dialog always shows its colour mixer;
// the font dialog has no size limits and no text colour.

#include "choose_printer.h"
#include "services/dialog_backend.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class DialogBackendQt : public DialogBackend
{
public:
    // The window the dialogs belong to; not owned, may be null.
    void SetOwnerWindow(QWidget *owner) { m_owner = owner; }

    std::optional<QStringList> ChooseFilesToOpen(const FileDialogRequest &request) override;
    std::optional<QString> ChooseFileToSave(const FileDialogRequest &request) override;
    std::optional<RgbColor> ChooseColor(const ColorDialogRequest &request) override;
    std::optional<FontChoice> ChooseFont(const FontChoice &initial) override;
    std::optional<PrintChoice> ChoosePrinter(const PrintDialogRequest &request) override;

private:
    QWidget *Owner() const { return m_owner && m_owner->isVisible() ? m_owner.data() : nullptr; }

    QPointer<QWidget> m_owner;
    // The printer the next print dialog starts from.
    PrintModule::CurrentPrinter m_printer;
};
