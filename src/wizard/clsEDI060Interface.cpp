#include "clsEDI060Interface.h"

#include "claim_output/SamDictionary.h"
#include "frmEDIWork060.h"
#include "platform/BundledDatabases.h"
#include "platform/EdiError.h"
#include "platform/Services.h"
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
        frmEDIWork060& wizard = frmEDIWork060::instanceForEntry();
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
    try {
        frmEDIWork060& wizard = frmEDIWork060::instanceForEntry();
        wizard.placeForEntry(0.9);
        wizard.BrowseOldEDI(strSelectedCheongGuNum, strSelectedInsuType, strSelectedGubun,
                            strSelectedFileName);
    } catch (const EdiError& e) {
        // The load stopped where the claim database could not be read; the window stays as far
        // as it was set up. Nothing reaches the host, so the clerk is told here.
        Services::messages().notice(
            QStringLiteral("EDI 요양급여비용 청구서 확인"),
            {QStringLiteral("청구서 파일을 읽는 도중 오류가 발생했습니다."), e.description()},
            MessageService::Icon::Warning);
    }
}
