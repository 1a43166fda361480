/*
 * Resolves the writer and receiver dialog. instance() returns the implementation held in the
 * ServiceSlot, or else a static adapter that calls the window class's static function. install()
 * only stores into that slot, so later instance() calls see the change.
 */
#include "IManInfoDialog.h"

#include "frmEDIManInfo.h"
#include "platform/ServiceSlot.h"

namespace {

class WindowManInfo : public IManInfoDialog {
public:
    // The nullptr defaults come from the interface, because calls go through an IManInfoDialog
    // reference; each pointer is passed on as given.
    bool GetCheongGuInfoByVersionAndCatagory(
        QWidget* frmOwner, int intFormat, int intChadungOption, qint32 lngCheongGuNum,
        QString& strYoyang, QString& strCheongGuName, QString& strName, QString& strSSN,
        QDate& dWriteDate, QString& strSusinCode, QString& strDocTitle, qint16* intDoctorCount,
        qint16* intDayCount, double* dblChadungJisu, qint32* lngChadungCheonggu,
        QString* strTestSungin, QString* strDaeHaeng) override {
        return frmEDIManInfo::GetCheongGuInfoByVersionAndCatagory(
            frmOwner, intFormat, intChadungOption, lngCheongGuNum, strYoyang, strCheongGuName,
            strName, strSSN, dWriteDate, strSusinCode, strDocTitle, intDoctorCount, intDayCount,
            dblChadungJisu, lngChadungCheonggu, strTestSungin, strDaeHaeng);
    }
};

} // namespace

IManInfoDialog& IManInfoDialog::instance() {
    if (IManInfoDialog* installed = ServiceSlot<IManInfoDialog>::get())
        return *installed;
    static WindowManInfo window;
    return window;
}

void IManInfoDialog::install(std::shared_ptr<IManInfoDialog> impl) {
    ServiceSlot<IManInfoDialog>::set(std::move(impl));
}
