#pragma once

#include <QString>

#include <memory>

class QWidget;

// The choice of an earlier claim database, as other classes open it. Both members return true
// when the clerk confirmed a claim, and only then set the seven texts: claim number, "보험" or
// "보호", the claim-kind text, doctor count, treatment-day count, differential index (the last
// three as texts, possibly empty) and the full path of the claim database.
class ISelectOldCheongGuDialog {
public:
    virtual ~ISelectOldCheongGuDialog() = default;

    // The claims of one month and insurance kind (0 health insurance, 1 medical aid).
    virtual bool RetrieveOldCheongGuSelect(QWidget* frmOwner, int intInsuSelect, int intYear,
                                           int intMonth, QString& strSelectedCheongGuNum,
                                           QString& strSelectedInsuType, QString& strSelectedGubun,
                                           QString& strSelectedDoctorCount,
                                           QString& strSelectedDateCount,
                                           QString& strSelectedChadungJisu,
                                           QString& strSelectedFileName) = 0;

    // Every claim database of the folder.
    virtual bool RetrieveOldCheongGuAll(QWidget* frmOwner, QString& strSelectedCheongGuNum,
                                        QString& strSelectedInsuType, QString& strSelectedGubun,
                                        QString& strSelectedDoctorCount,
                                        QString& strSelectedDateCount,
                                        QString& strSelectedChadungJisu,
                                        QString& strSelectedFileName) = 0;

    // The installed implementation, or the real window when none is installed.
    static ISelectOldCheongGuDialog& instance();
    // Installs an implementation (tests script the clerk's choice); null goes back to the window.
    static void install(std::shared_ptr<ISelectOldCheongGuDialog> impl);
};
