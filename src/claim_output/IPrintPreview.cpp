/*
 * Shows a print document modally in the maximized preview window; instance prefers an
 * implementation installed in the ServiceSlot and otherwise uses one static window-backed object.
 */
#include "IPrintPreview.h"

#include "PrintDocument.h"
#include "frmPreviewPrint.h"
#include "platform/ServiceSlot.h"

namespace {

class WindowPrintPreview : public IPrintPreview {
public:
    void ShowPreview(QWidget* owner, const PrintDocument& document) override {
        frmPreviewPrint window(owner);
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        // The document reaches the view before exec, which blocks until the window closes.
        window.vsPrint()->setDocument(document);
        window.exec();
    }
};

} // namespace

IPrintPreview& IPrintPreview::instance() {
    if (IPrintPreview* installed = ServiceSlot<IPrintPreview>::get())
        return *installed;
    static WindowPrintPreview window;
    return window;
}

void IPrintPreview::install(std::shared_ptr<IPrintPreview> impl) {
    ServiceSlot<IPrintPreview>::set(std::move(impl));
}
