#include "ICheongGuSummaryPrint.h"

#include "platform/ServiceSlot.h"

ICheongGuSummaryPrint* ICheongGuSummaryPrint::installed() {
    return ServiceSlot<ICheongGuSummaryPrint>::get();
}

void ICheongGuSummaryPrint::install(std::shared_ptr<ICheongGuSummaryPrint> impl) {
    ServiceSlot<ICheongGuSummaryPrint>::set(std::move(impl));
}
