/*
 * Chooses the patient-selection dialog. instance() returns the implementation held in the
 * ServiceSlot when get() yields one; otherwise it returns a static adapter that forwards to the
 * window class's static EDIS_SelectCustomer.
 */
#include "ISelectCustomerDialog.h"

#include "frmEDISelectCustomer060.h"
#include "platform/ServiceSlot.h"

namespace {

class WindowSelectCustomer : public ISelectCustomerDialog {
public:
    bool EDIS_SelectCustomer(QWidget* frmOwner, int intInsuSelect, int intYear, int intMonth,
                             GridArray& xSelected) override {
        // xSelected is passed by reference, so the window's picks reach the caller's list
        // directly.
        return frmEDISelectCustomer060::EDIS_SelectCustomer(frmOwner, intInsuSelect, intYear,
                                                            intMonth, xSelected);
    }
};

} // namespace

ISelectCustomerDialog& ISelectCustomerDialog::instance() {
    if (ISelectCustomerDialog* installed = ServiceSlot<ISelectCustomerDialog>::get())
        return *installed;
    static WindowSelectCustomer window;
    return window;
}

void ISelectCustomerDialog::install(std::shared_ptr<ISelectCustomerDialog> impl) {
    ServiceSlot<ISelectCustomerDialog>::set(std::move(impl));
}
