/*
 * Gets a printer from the clerk through the platform print dialog and returns the configured
 * device in a Choice; the ServiceSlot entry, when set, takes its place.
 */
#include "IPrinterChoice.h"

#include "platform/ServiceSlot.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

class PlatformPrinterChoice : public IPrinterChoice {
public:
    bool ChoosePrinter(QWidget* owner, int pageCount, Choice& choice) override {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setFullPage(true);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setFromTo(0, 0);
        QPrintDialog dlg(printer.get(), owner);
        dlg.setMinMax(1, std::max(1, pageCount));
        if (dlg.exec() != QDialog::Accepted)
            return false;
        choice.printerName = printer->printerName();
        // Printing to a file reports that file as the port, otherwise the printer name.
        choice.portName = printer->outputFileName().isEmpty() ? printer->printerName()
                                                              : printer->outputFileName();
        // Only a picked page range is copied, so otherwise fromPage and toPage keep the caller's
        // values, 0 and 0 in a fresh Choice.
        if (printer->printRange() == QPrinter::PageRange) {
            choice.fromPage = printer->fromPage();
            choice.toPage = printer->toPage();
        }
        // The device reaches choice only on acceptance; on cancel it is destroyed with printer.
        choice.device = std::move(printer);
        return true;
    }
};

} // namespace

IPrinterChoice& IPrinterChoice::instance() {
    if (IPrinterChoice* installed = ServiceSlot<IPrinterChoice>::get())
        return *installed;
    static PlatformPrinterChoice platform;
    return platform;
}

void IPrinterChoice::install(std::shared_ptr<IPrinterChoice> impl) {
    ServiceSlot<IPrinterChoice>::set(std::move(impl));
}
