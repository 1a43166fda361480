#pragma once

#include <memory>

class GridArray;
class QWidget;

// The patient selection of a claim of left-out patients, as the wizard opens it. True when the
// clerk confirmed a non-empty list: xSelected then holds exactly the picked visits, six columns
// (name, chart number, visit date, claimed amount, patient share, patient key). False after a
// cancel or when the visits cannot be read; xSelected is then untouched.
class ISelectCustomerDialog {
public:
    virtual ~ISelectCustomerDialog() = default;

    virtual bool EDIS_SelectCustomer(QWidget* frmOwner, int intInsuSelect, int intYear,
                                     int intMonth, GridArray& xSelected) = 0;

    // The installed implementation, or the real window when none is installed.
    static ISelectCustomerDialog& instance();
    // Installs an implementation (tests script the clerk's choice); null goes back to the window.
    static void install(std::shared_ptr<ISelectCustomerDialog> impl);
};
