#include "clsEDI060Interface.h"

#include "claim_output/SamDictionary.h"
#include "dialogs/clsMirrun.h"
#include "frmEDIWork060.h"
#include "platform/BundledDatabases.h"
#include "platform/EdiError.h"
#include "platform/Services.h"
#include "startup/modGlobal.h"

#include <exception>
#include <functional>

namespace {

// Runs one call of the host and tells the clerk, under strTitle, of whatever escapes it: the
// host is a program of its own and must never receive an exception of this module.
void RunForHost(const QString& strTitle, const QString& strFailure,
                const std::function<void()>& work) {
    QString strCause;
    try {
        work();
        return;
    } catch (const EdiError& e) {
        strCause = e.description();
    } catch (const std::exception& e) {
        strCause = QString::fromLocal8Bit(e.what());
    } catch (...) {
        strCause = QStringLiteral("알 수 없는 오류");
    }
    try {
        Services::messages().notice(strTitle, {strFailure, strCause},
                                    MessageService::Icon::Warning);
    } catch (...) {
        // Not even a message box that cannot be shown may reach the host.
    }
}

const QString kRunTitle = QStringLiteral("보험 청구 작업");
const QString kBrowseTitle = QStringLiteral("EDI 요양급여비용 청구서 확인");

} // namespace

clsEDI060Interface::clsEDI060Interface() {
    RunForHost(kRunTitle, QStringLiteral("보험 청구 모듈을 준비하는 도중 오류가 발생했습니다."),
               [] {
                   // The module's own already-claimed check, which every host has unless it (or
                   // a test) registered another one first.
                   clsMirrun::RegisterAsDefault();
                   modGlobal::EnsureStarted();
                   // A missing claim-database template or claim-file dictionary is made from
                   // the bundled data; a failure shows later, where a claim needs the file.
                   BundledDatabases::ensureTemplate();
                   SamDictionary::ensureDictionary();
               });
}

void clsEDI060Interface::EDICheongGu060(QSqlDatabase cnMaster, QSqlDatabase cnInsuPx,
                                        QSqlDatabase cnInsuUsPx, QSqlDatabase cnEDIHistory) {
    modGlobal::cnMaster = cnMaster;
    modGlobal::cnInsuPx = cnInsuPx;
    modGlobal::cnInsuUsPx = cnInsuUsPx;
    modGlobal::cnEDIHistory = cnEDIHistory;
    RunForHost(kRunTitle, QStringLiteral("보험 청구 작업을 시작하는 도중 오류가 발생했습니다."),
               [] {
                   frmEDIWork060& wizard = frmEDIWork060::instanceForEntry();
                   wizard.placeForEntry(0.9);
                   wizard.EDICheongGu060();
               });
}

void clsEDI060Interface::BrowseOldEDI(const QString& strSelectedCheongGuNum,
                                      const QString& strSelectedInsuType,
                                      const QString& strSelectedGubun,
                                      const QString& strSelectedFileName) {
    // A load that stops where the claim database cannot be read leaves the window in browse mode
    // as far as it was set up. A browse that cannot start at all, because another window or
    // program holds the claim work or the claim database is not there, leaves no wizard: the
    // window is abandoned (also a new claim the host showed in it before) before the clerk is
    // told, so that claim is neither seen behind the message nor built in place of the browsed
    // one.
    RunForHost(kBrowseTitle, QStringLiteral("청구서 파일을 읽는 도중 오류가 발생했습니다."), [&] {
        frmEDIWork060& wizard = frmEDIWork060::instanceForEntry();
        wizard.placeForEntry(0.9);
        wizard.BrowseOldEDI(strSelectedCheongGuNum, strSelectedInsuType, strSelectedGubun,
                            strSelectedFileName, [&wizard] { wizard.AbandonBrowse(); });
    });
}
