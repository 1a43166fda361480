#include "clsEDI060Interface.h"

#include "frmEDIWork060.h"
#include "claim_output/SamDictionary.h"
#include "platform/BundledDatabases.h"
#include "platform/EdiError.h"
#include "startup/modGlobal.h"

clsEDI060Interface::clsEDI060Interface() {
    modGlobal::EnsureStarted();
    // A missing claim-database template or claim-file dictionary is made from the bundled data;
    // a failure shows later, where a claim needs the file.
    BundledDatabases::ensureTemplate();
    SamDictionary::ensureDictionary();
}

void clsEDI060Interface::EDICheongGu060(QSqlDatabase cnMaster, QSqlDatabase cnInsuPx,
                                        QSqlDatabase cnInsuUsPx, QSqlDatabase cnEDIHistory) {
    modGlobal::cnMaster = cnMaster;
    modGlobal::cnInsuPx = cnInsuPx;
    modGlobal::cnInsuUsPx = cnInsuUsPx;
    modGlobal::cnEDIHistory = cnEDIHistory;
    try {
        frmEDIWork060& wizard = frmEDIWork060::instance();
        wizard.placeForEntry(0.9);
        wizard.EDICheongGu060();
    } catch (const EdiError&) {
        // Nothing may reach the host; the wizard reports its own failures to the clerk.
    }
}

void clsEDI060Interface::BrowseOldEDI(const QString& strSelectedCheongGuNum,
                                      const QString& strSelectedInsuType,
                                      const QString& strSelectedGubun,
                                      const QString& strSelectedFileName) {
    Q_UNUSED(strSelectedCheongGuNum);
    Q_UNUSED(strSelectedInsuType);
    Q_UNUSED(strSelectedGubun);
    Q_UNUSED(strSelectedFileName);
    try {
        frmEDIWork060& wizard = frmEDIWork060::instance();
        wizard.placeForEntry(0.9);
        // The browse load itself belongs to the wizard's browse mode.
    } catch (const EdiError&) {
    }
}
