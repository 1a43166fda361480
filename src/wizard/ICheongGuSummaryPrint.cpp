/*
 * Resolves the summary printer the wizard calls: an implementation installed in ServiceSlot is
 * returned when present, otherwise a static adapter that forwards each request to the summary
 * print window's single instance.
 */
#include "ICheongGuSummaryPrint.h"

#include "claim_output/frmCheongGuSummaryPrint.h"
#include "platform/ServiceSlot.h"

namespace {

class WindowSummaryPrint : public ICheongGuSummaryPrint {
public:
    bool PrintCheongguFileSummary(const QString& strFileName, QWidget* frmOwner) override {
        return frmCheongGuSummaryPrint::instance().PrintCheongguFileSummary(strFileName, frmOwner);
    }
};

} // namespace

ICheongGuSummaryPrint& ICheongGuSummaryPrint::instance() {
    if (ICheongGuSummaryPrint* installed = ServiceSlot<ICheongGuSummaryPrint>::get())
        return *installed;
    // Created on first use and kept until exit, so the returned reference stays valid.
    static WindowSummaryPrint window;
    return window;
}

void ICheongGuSummaryPrint::install(std::shared_ptr<ICheongGuSummaryPrint> impl) {
    ServiceSlot<ICheongGuSummaryPrint>::set(std::move(impl));
}
