/*
 * Picks the object behind ISelectOldCheongGuDialog. A private adapter forwards both retrieval
 * calls, with every argument unchanged, to the static functions of frmSelectOldCheongGu060.
 * instance() returns what ServiceSlot holds, and returns that adapter only when the slot holds
 * nothing. install() writes the slot, so each call to instance() made after it sees the new
 * implementation.
 */
#include "ISelectOldCheongGuDialog.h"

#include "frmSelectOldCheongGu060.h"
#include "platform/ServiceSlot.h"

namespace {

// Holds no state. The out texts are set only as far as frmSelectOldCheongGu060 sets them.
class WindowSelectOldCheongGu : public ISelectOldCheongGuDialog {
public:
    bool RetrieveOldCheongGuSelect(QWidget* frmOwner, int intInsuSelect, int intYear, int intMonth,
                                   QString& strSelectedCheongGuNum, QString& strSelectedInsuType,
                                   QString& strSelectedGubun, QString& strSelectedDoctorCount,
                                   QString& strSelectedDateCount, QString& strSelectedChadungJisu,
                                   QString& strSelectedFileName) override {
        return frmSelectOldCheongGu060::RetrieveOldCheongGuSelect(
            frmOwner, intInsuSelect, intYear, intMonth, strSelectedCheongGuNum, strSelectedInsuType,
            strSelectedGubun, strSelectedDoctorCount, strSelectedDateCount, strSelectedChadungJisu,
            strSelectedFileName);
    }

    bool RetrieveOldCheongGuAll(QWidget* frmOwner, QString& strSelectedCheongGuNum,
                                QString& strSelectedInsuType, QString& strSelectedGubun,
                                QString& strSelectedDoctorCount, QString& strSelectedDateCount,
                                QString& strSelectedChadungJisu,
                                QString& strSelectedFileName) override {
        return frmSelectOldCheongGu060::RetrieveOldCheongGuAll(
            frmOwner, strSelectedCheongGuNum, strSelectedInsuType, strSelectedGubun,
            strSelectedDoctorCount, strSelectedDateCount, strSelectedChadungJisu,
            strSelectedFileName);
    }
};

} // namespace

ISelectOldCheongGuDialog& ISelectOldCheongGuDialog::instance() {
    // The slot is read again on every call, so an install takes effect for the next caller. A
    // reference that was already returned keeps pointing at its old object.
    if (ISelectOldCheongGuDialog* installed = ServiceSlot<ISelectOldCheongGuDialog>::get())
        return *installed;
    // This is a function-local static. It is built on its first use and lives until the program
    // exits, so the same adapter comes back whenever no implementation is installed.
    static WindowSelectOldCheongGu window;
    return window;
}

void ISelectOldCheongGuDialog::install(std::shared_ptr<ISelectOldCheongGuDialog> impl) {
    ServiceSlot<ISelectOldCheongGuDialog>::set(std::move(impl));
}
