#pragma once
// The print dialog, in the on-demand module "cantorix-print" (see
// on_demand_module.h): the printing library is loaded only when a print
// dialog is first asked for.

#include "services/dialog_backend.h"

#include <QString>

class QWidget;

namespace PrintModule {

inline constexpr char ModuleName[] = "cantorix-print";
inline constexpr char ChooseSymbol[] = "cantorix_choose_printer";

// The printer the next print dialog starts from; print dialogs that keep
// their choice (KeepAsCurrentPrinter) change it. Empty name: the system's
// default printer.
struct CurrentPrinter
{
    QString name;
    bool landscape = false;
    int duplex = 0;      // QPrinter::DuplexMode
    int pageSizeId = -1; // QPageSize::PageSizeId; -1: the printer's own
    int resolution = 0;  // dots per inch; 0: the printer's own
};

// Shows the print dialog over owner (none: no owner), application modal.
// True with the choice in *choice when the user accepted; *printer is
// updated when the request keeps the choice.
using ChooseFunction = bool (*)(const PrintDialogRequest *request, CurrentPrinter *printer,
                                QWidget *owner, PrintChoice *choice);

} // namespace PrintModule
