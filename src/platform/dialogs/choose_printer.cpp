#include "choose_printer.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

extern "C" Q_DECL_EXPORT bool cantorix_choose_printer(const PrintDialogRequest *request,
                                                      PrintModule::CurrentPrinter *current,
                                                      QWidget *owner, PrintChoice *choice)
{
    QPrinter printer;
    if (!current->name.isEmpty())
        printer.setPrinterName(current->name);
    printer.setPageOrientation(current->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(current->duplex));
    if (current->pageSizeId >= 0)
        printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(current->pageSizeId)));
    if (current->resolution > 0)
        printer.setResolution(current->resolution);
    printer.setCopyCount(qMax(1, request->Copies));

    QPrintDialog dialog(&printer, owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, request->PageRangeEnabled);
    if (request->MaxPage > 0 && request->MinPage <= request->MaxPage)
        dialog.setMinMax(request->MinPage, request->MaxPage);
    if (request->FromPage > 0 && request->ToPage >= request->FromPage)
        printer.setFromTo(request->FromPage, request->ToPage);
    if (request->PageRangeEnabled && request->PageRangeSelected)
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    *choice = PrintChoice{printer.copyCount(), request->FromPage, request->ToPage};
    if (printer.printRange() == QPrinter::PageRange) {
        choice->FromPage = printer.fromPage();
        choice->ToPage = printer.toPage();
    }
    if (request->KeepAsCurrentPrinter) {
        current->name = printer.printerName();
        current->landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
        current->duplex = printer.duplex();
        current->pageSizeId = printer.pageLayout().pageSize().id();
        current->resolution = printer.resolution();
    }
    return true;
}
