#pragma once

#include <QString>

#include <memory>

class QPagedPaintDevice;
class QWidget;

// The choice of a printer before a print document is printed. The platform implementation shows
// the print dialog; tests install one that hands out a PDF writer, so no printer is needed.
class IPrinterChoice {
public:
    struct Choice {
        std::unique_ptr<QPagedPaintDevice> device;
        QString printerName;
        QString portName;
        // The pages to print, counted from 1; 0 and 0 for every page.
        int fromPage = 0;
        int toPage = 0;
    };

    virtual ~IPrinterChoice() = default;

    // The device to print pageCount pages on; false when the clerk cancelled.
    virtual bool ChoosePrinter(QWidget* owner, int pageCount, Choice& choice) = 0;

    static IPrinterChoice& instance();
    static void install(std::shared_ptr<IPrinterChoice> impl);
};
