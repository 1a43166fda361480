#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <memory>

class QWidget;

// The writer and receiver dialog of the claim-file step, as the wizard opens it. intFormat is the
// claim-rule version (2 adds the agency page; 1 and 2 return the approval number);
// intChadungOption 0 to 3 chooses the differential-fee figures shown and returned. True when the
// clerk confirmed; only then are the outputs set. The optional outputs may be null.
class IManInfoDialog {
public:
    virtual ~IManInfoDialog() = default;

    virtual bool GetCheongGuInfoByVersionAndCatagory(
        QWidget* frmOwner, int intFormat, int intChadungOption, qint32 lngCheongGuNum,
        QString& strYoyang, QString& strCheongGuName, QString& strName, QString& strSSN,
        QDate& dWriteDate, QString& strSusinCode, QString& strDocTitle,
        qint16* intDoctorCount = nullptr, qint16* intDayCount = nullptr,
        double* dblChadungJisu = nullptr, qint32* lngChadungCheonggu = nullptr,
        QString* strTestSungin = nullptr, QString* strDaeHaeng = nullptr) = 0;

    // The installed implementation, or the real window when none is installed.
    static IManInfoDialog& instance();
    // Installs an implementation (tests script the clerk's choice); null goes back to the window.
    static void install(std::shared_ptr<IManInfoDialog> impl);
};
