/*
 * Routes the error report to the implementation held in the ServiceSlot, or else to a static
 * adapter. The adapter calls the report window's static ShowError with the same list and owner.
 */
#include "IJinchalErrorReport.h"

#include "frmEDIJinchalErrorReport.h"
#include "platform/ServiceSlot.h"

namespace {

class WindowJinchalErrorReport : public IJinchalErrorReport {
public:
    void ShowError(const GridArray& xErrorList, QWidget* frmMain) override {
        frmEDIJinchalErrorReport::ShowError(xErrorList, frmMain);
    }
};

} // namespace

IJinchalErrorReport& IJinchalErrorReport::instance() {
    if (IJinchalErrorReport* installed = ServiceSlot<IJinchalErrorReport>::get())
        return *installed;
    static WindowJinchalErrorReport window;
    return window;
}

void IJinchalErrorReport::install(std::shared_ptr<IJinchalErrorReport> impl) {
    ServiceSlot<IJinchalErrorReport>::set(std::move(impl));
}
