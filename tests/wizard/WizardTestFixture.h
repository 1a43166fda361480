// What the wizard's tests share: a small sample clinic opened as the host's four connections, a
// component folder with the template, dictionary and clinic identity, a KTEDI client root with its
// input folder, scripted messages and clock, and fakes of the dialogs the wizard opens.
#pragma once

#include "claim_build/clsEDITemp060.h"
#include "dialogs/IJinchalErrorReport.h"
#include "dialogs/IManInfoDialog.h"
#include "dialogs/ISelectCustomerDialog.h"
#include "dialogs/ISelectOldCheongGuDialog.h"
#include "platform/Cp949.h"
#include "platform/GridArray.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlUtil.h"
#include "sample/SampleClinic.h"
#include "startup/clsUserSetting.h"
#include "startup/modGlobal.h"
#include "support/TestSupport.h"
#include "wizard/ICheongGuSummaryPrint.h"
#include "wizard/clsEDI060Interface.h"
#include "wizard/clsKTEDIClient.h"
#include "wizard/frmEDIWork060.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace wizardtest {

// The writer dialog: answers from a script (false once it runs out) and records every call;
// onAsk, when set, runs each time the clerk has it open, before the answer.
class FakeManInfo : public IManInfoDialog {
public:
    // One record per ask, taken before the script is read, so a declined ask is recorded too; a
    // null count, index or amount pointer is stored as -1 so a test can tell an absent argument
    // from a zero, and strDocTitle is kept as the wizard passed it, before trimming.
    struct Call {
        int intFormat;
        int intChadungOption;
        qint32 lngCheongGuNum;
        qint16 intDoctorCount;
        qint16 intDayCount;
        double dblChadungJisu;
        qint32 lngChadungCheonggu;
        QString strDocTitle;
    };
    // One scripted reply; confirm false uses up this answer and declines like a cancelled dialog,
    // and the counts and index are written back only for the chadung options named in the field
    // comments.
    struct Answer {
        bool confirm = true;
        qint16 intDoctorCount = 0; // options 1 and 2
        qint16 intDayCount = 0;
        double dblChadungJisu = 0; // option 2
    };
    // Taken front to back, one per ask; once empty, every further ask declines.
    QList<Answer> answers;
    QList<Call> calls;
    // Handed back as the receiving code on each confirmed answer; a test may change it before the
    // wizard asks.
    QString susinCode = QStringLiteral("10100005");
    // Runs after the ask is recorded and before an answer is taken, so it can look at or change
    // the wizard, or the remaining answers, while the dialog counts as open.
    std::function<void()> onAsk;

    bool GetCheongGuInfoByVersionAndCatagory(
        QWidget*, int intFormat, int intChadungOption, qint32 lngCheongGuNum, QString& strYoyang,
        QString& strCheongGuName, QString& strName, QString& strSSN, QDate& dWriteDate,
        QString& strSusinCode, QString& strDocTitle, qint16* intDoctorCount, qint16* intDayCount,
        double* dblChadungJisu, qint32* lngChadungCheonggu, QString* strTestSungin,
        QString* strDaeHaeng) override {
        calls.append({intFormat, intChadungOption, lngCheongGuNum,
                      intDoctorCount ? *intDoctorCount : qint16(-1),
                      intDayCount ? *intDayCount : qint16(-1),
                      dblChadungJisu ? *dblChadungJisu : -1,
                      lngChadungCheonggu ? *lngChadungCheonggu : -1, strDocTitle});
        if (onAsk)
            onAsk();
        // A script that runs out declines, so a test that scripts too few answers sees the
        // wizard's cancelled path.
        if (answers.isEmpty())
            return false;
        const Answer a = answers.takeFirst();
        if (!a.confirm)
            return false;
        // The clinic identity is the same on every confirmed answer, whatever the script holds.
        strYoyang = QStringLiteral("12345678");
        strCheongGuName = QStringLiteral("김원장");
        strName = QStringLiteral("김원장");
        strSSN = QStringLiteral("650101-1234567");
        dWriteDate = QDate(2005, 4, 5);
        strSusinCode = susinCode;
        // The title goes back trimmed, so a test can tell whether the wizard uses the dialog's
        // value or its own.
        strDocTitle = strDocTitle.trimmed();
        // These pointers are written without a null check, so the wizard must pass them for
        // options 1 and 2; option 2 also gets the index, and lngChadungCheonggu is only read,
        // never written.
        if (intChadungOption == 1 || intChadungOption == 2) {
            *intDoctorCount = a.intDoctorCount;
            *intDayCount = a.intDayCount;
        }
        if (intChadungOption == 2)
            *dblChadungJisu = a.dblChadungJisu;
        // strTestSungin gets a fixed code for formats 1 and 2, and strDaeHaeng is cleared for
        // format 2, each only when its pointer is given.
        if ((intFormat == 1 || intFormat == 2) && strTestSungin)
            *strTestSungin = QStringLiteral("T-01");
        if (intFormat == 2 && strDaeHaeng)
            *strDaeHaeng = QString();
        return true;
    }
};

// The old-claim picker declines by default; with confirm set it returns a fixed claim number,
// insurance and kind together with the test's file name, counts and index, and calls counts every
// ask, declined or not.
class FakeSelectOld : public ISelectOldCheongGuDialog {
public:
    bool confirm = false;
    QString fileName, doctorCount, dateCount, jisu;
    int calls = 0;

    bool RetrieveOldCheongGuSelect(QWidget*, int, int, int, QString& strNum, QString& strInsu,
                                   QString& strGubun, QString& strDoctor, QString& strDate,
                                   QString& strJisu, QString& strFile) override {
        ++calls;
        if (!confirm)
            return false;
        strNum = QStringLiteral("2005030001");
        strInsu = QStringLiteral("보험");
        strGubun = QStringLiteral("원청구");
        strDoctor = doctorCount;
        strDate = dateCount;
        strJisu = jisu;
        strFile = fileName;
        return true;
    }
    // The all-claims variant always declines and is not counted.
    bool RetrieveOldCheongGuAll(QWidget*, QString&, QString&, QString&, QString&, QString&,
                                QString&, QString&) override {
        return false;
    }
};

// The patient picker hands the wizard a copy of chosen when confirm is set and declines otherwise;
// calls counts every ask.
class FakeSelectCustomer : public ISelectCustomerDialog {
public:
    bool confirm = false;
    GridArray chosen;
    int calls = 0;

    bool EDIS_SelectCustomer(QWidget*, int, int, int, GridArray& xSelected) override {
        ++calls;
        if (!confirm)
            return false;
        xSelected = chosen;
        return true;
    }
};

// Keeps only the row count of each error list shown, one entry per call, so a test can check how
// many errors reached the report.
class FakeJinchalReport : public IJinchalErrorReport {
public:
    QList<int> shownRows;
    void ShowError(const GridArray& xErrorList, QWidget*) override {
        shownRows.append(xErrorList.rowCount());
    }
};

// Records each file it is asked to print and reports failure every time, so any test that reaches
// printing runs the wizard's failed-print path.
class FakeSummaryPrint : public ICheongGuSummaryPrint {
public:
    QStringList printed;
    bool PrintCheongguFileSummary(const QString& strFileName, QWidget*) override {
        printed.append(strFileName);
        return false;
    }
};

// A sample clinic of March 2005 made once per test program and copied for each test.
inline QString sampleClinicFolder() {
    // Static folder and flag make the clinic once per test program; the folder lasts until the
    // program ends, and each test copies its files rather than writing into it.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        SampleClinic::Options o;
        o.outDir = dir.filePath(QStringLiteral("clinic"));
        o.year = 2005;
        o.month = 3;
        o.seed = 7;
        o.patients = 12;
        QString error;
        SampleClinic clinic(o);
        // A failed write leaves made false, so the next test tries again and reports the error
        // again; the failure is not fatal.
        made = clinic.write(&error);
        EXPECT_TRUE(made) << error.toStdString();
    }
    return dir.filePath(QStringLiteral("clinic"));
}

class WizardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings live in this test's home folder, so none carry over between tests; TearDown
        // clears both paths.
        clsUserSetting::setStoreFile(home.file(QStringLiteral("settings.ini")));
        clsUserSetting::setKeyFile(home.file(QStringLiteral("settings.key")));
        // The clinic identity, so that the start-up shows no set-up notice.
        ASSERT_TRUE(Cp949::writeLines(home.file(QStringLiteral("MAININIT.INI")),
                                      {QStringLiteral("벨모라한의원"), QStringLiteral("서울"),
                                       QStringLiteral("123-45-67890"), QStringLiteral("12345678"),
                                       QStringLiteral("김원장"), QStringLiteral("650101-1234567"),
                                       QStringLiteral("02-123-4567")}));
        // Clears the host's global state left by an earlier test; TearDown does the same on the
        // way out.
        modGlobal::ResetForTests();

        // Both the value and whether it was set are saved, so TearDown can tell an empty value
        // from an unset one when it restores the variable.
        m_oldKtedi = qgetenv(clsKTEDIClient::kRootVariable);
        m_hadKtedi = qEnvironmentVariableIsSet(clsKTEDIClient::kRootVariable);
        qputenv(clsKTEDIClient::kRootVariable, ktedi.path().toLocal8Bit());
        // The fresh client root gets its input folder before any test step runs.
        ASSERT_TRUE(QDir().mkpath(ktedi.filePath(QStringLiteral("tr/GEN_IN"))));

        const QString source = sampleClinicFolder();
        for (const QString& name : SampleClinic::databaseFiles()) {
            // Each test works on its own copies, so writes never reach the shared sample; the copy
            // would fail on an existing target, which a fresh temporary folder rules out.
            ASSERT_TRUE(QFile::copy(QDir(source).filePath(name), clinicFile(name)));
            // Owner read and write are set on each copy, so the database can be written whatever
            // permissions the copy carries.
            QFile::setPermissions(clinicFile(name), QFile::ReadOwner | QFile::WriteOwner);
        }
        // The four connections the host hands to the wizard's entry in open(); TearDown closes and
        // removes them.
        master = SqlUtil::openSqlite(clinicFile(QStringLiteral("master.db")));
        insuPx = SqlUtil::openSqlite(clinicFile(QStringLiteral("insupx.db")));
        insuUsPx = SqlUtil::openSqlite(clinicFile(QStringLiteral("insuuspx.db")));
        ediHistory = SqlUtil::openSqlite(clinicFile(QStringLiteral("edihistory.db")));

        // The fakes are shared with the test, which keeps its own pointers, so it can script and
        // inspect them while the wizard uses them.
        IManInfoDialog::install(manInfo);
        ISelectOldCheongGuDialog::install(selectOld);
        ISelectCustomerDialog::install(selectCustomer);
        IJinchalErrorReport::install(jinchal);
        ICheongGuSummaryPrint::install(summaryPrint);
        // The scripted today lies after the claim month the tests use.
        services.clock().setToday(QDate(2005, 4, 10));
    }

    void TearDown() override {
        // The wizard goes first, while its dialogs and connections are still in place.
        frmEDIWork060::destroyInstance();
        IManInfoDialog::install(nullptr);
        ISelectOldCheongGuDialog::install(nullptr);
        ISelectCustomerDialog::install(nullptr);
        IJinchalErrorReport::install(nullptr);
        ICheongGuSummaryPrint::install(nullptr);
        clsKTEDIClient::SetStarter(nullptr);
        // The global handles are emptied before the fixture's connections are closed and removed,
        // so no handle still refers to a removed connection.
        modGlobal::cnMaster = modGlobal::cnInsuPx = modGlobal::cnInsuUsPx =
            modGlobal::cnEDIHistory = QSqlDatabase();
        SqlUtil::closeAndRemove(master);
        SqlUtil::closeAndRemove(insuPx);
        SqlUtil::closeAndRemove(insuUsPx);
        SqlUtil::closeAndRemove(ediHistory);
        modGlobal::ResetForTests();
        clsUserSetting::setStoreFile(QString());
        clsUserSetting::setKeyFile(QString());
        if (m_hadKtedi)
            qputenv(clsKTEDIClient::kRootVariable, m_oldKtedi);
        else
            qunsetenv(clsKTEDIClient::kRootVariable);
    }

    // Paths into this test's private copy of the clinic.
    QString clinicFile(const QString& name) const { return clinic.filePath(name); }

    // The host's entry for a new claim; the wizard as it stands afterwards.
    frmEDIWork060& open() {
        // The entry object is local; the wizard lives on as a singleton reached through instance()
        // until TearDown destroys it.
        clsEDI060Interface entry;
        entry.EDICheongGu060(master, insuPx, insuUsPx, ediHistory);
        return frmEDIWork060::instance();
    }

    // A missing widget is a non-fatal failure naming it, and null is returned; helpers such as
    // press() and settings() use the result without a check.
    template <class T> T* child(const QString& name) {
        T* found = frmEDIWork060::instance().findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QTabWidget* tabs() { return child<QTabWidget>(QStringLiteral("c1tabEDIWork")); }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(QString::fromLatin1(name)); }
    QAbstractButton* button(const QString& name) { return child<QAbstractButton>(name); }
    // Option buttons are named group(index); for example option("optInsuSelect", 0) looks up
    // "optInsuSelect(0)".
    QRadioButton* option(const char* group, int index) {
        return child<QRadioButton>(QStringLiteral("%1(%2)").arg(QLatin1String(group)).arg(index));
    }
    // Ticks a check box drawn as a button, as the clerk's click does.
    void press(const QString& name) { button(name)->setChecked(true); }

    // The claim settings of the first tab.
    void settings(int insu, int kind, const QString& year, const QString& month) {
        // insu and kind are indexes into the two option groups; year and month go in as typed
        // text.
        option("optInsuSelect", insu)->setChecked(true);
        option("optCheongGuSelect", kind)->setChecked(true);
        edit("txtCheongGuYear")->setText(year);
        edit("txtCheongGuMonth")->setText(month);
    }

    // Tabs 1 to 3 are the phases after a build; each helper checks all three, so a mix of enabled
    // and disabled tabs makes both false.
    bool phaseTabsEnabled() {
        return tabs()->isTabEnabled(1) && tabs()->isTabEnabled(2) && tabs()->isTabEnabled(3);
    }
    bool phaseTabsDisabled() {
        return !tabs()->isTabEnabled(1) && !tabs()->isTabEnabled(2) && !tabs()->isTabEnabled(3);
    }

    // Reaches into the wizard's claim builder for its temporary connection.
    QSqlDatabase temp() { return frmEDIWork060::instance().claimBuilder()->m_cnEDI; }
    qint64 count(QSqlDatabase db, const QString& sql, const QVariantList& binds = {}) {
        bool ok = false;
        // A failed query is a non-fatal failure naming the SQL, and its empty result counts as 0.
        const QVariant v = SqlUtil::scalar(db, sql, binds, &ok);
        EXPECT_TRUE(ok) << sql.toStdString();
        return v.toLongLong();
    }
    // The claim history's rows of the month the tests claim (March 2005).
    qint64 historyRows() {
        return count(ediHistory, QStringLiteral("SELECT COUNT(*) FROM EDIHistory WHERE "
                                                "YearNum=2005 AND MonthNum=3"));
    }
    SqlRecordset* statements() { return child<SqlRecordset>(QStringLiteral("rsK0201")); }
    // Leaves selected only the statements the pre-send checks pass (those without a status).
    void selectCleanStatements() {
        // Any statement with a status is unticked by writing 0 to EDI_Select; rows without a
        // status keep their selection and are not ticked here.
        auto* rs = statements();
        ASSERT_NE(rs, nullptr);
        for (int row = 0; row < rs->rowCount(); ++row) {
            if (!frmEDIWork060::instance().StatementStatusOfRow(row).isEmpty()) {
                ASSERT_TRUE(rs->setValue(row, QStringLiteral("EDI_Select"), 0));
            }
        }
    }

    QStringList shownTexts() {
        QStringList out;
        // Texts and titles of every message the fake services showed, in the order shown.
        for (const auto& s : services.messages().shown())
            out << s.text;
        return out;
    }
    QStringList shownTitles() {
        QStringList out;
        for (const auto& s : services.messages().shown())
            out << s.title;
        return out;
    }

    // A first health-insurance claim of March 2005 built on the sample clinic: the differential
    // fee does not enter a build, and the month has no history yet.
    void buildFirstClaim() {
        // Index 0 in both groups is health insurance and a plain claim; enabled phase tabs are
        // taken as a finished build.
        settings(0, 0, QStringLiteral("2005"), QStringLiteral("3"));
        press(QStringLiteral("cmdCreateEDI"));
        ASSERT_TRUE(phaseTabsEnabled());
    }

    // A health-insurance claim of left-out visits of March 2005: every visit of the two rate
    // parts chosen in the patient selection, the build confirmed.
    void buildLeftOutClaimOfEveryVisit() {
        // Each receipt of the claim month with rate type 1 or 2 becomes one row of the picker's
        // answer: column 2 holds the visit date, column 5 the patient key, and the other columns
        // stay empty.
        QSqlQuery q(master);
        ASSERT_TRUE(
            SqlUtil::select(q, QStringLiteral("SELECT Customer_PK, TxDate FROM Receipt WHERE "
                                              "TxDate LIKE '2005-03-%' AND Calcu_Type IN "
                                              "('1','2') ORDER BY Receipt_PK")));
        GridArray chosen(0, 6);
        while (q.next()) {
            const int row = chosen.appendRow();
            chosen.setValue(row, 2, QDate::fromString(q.value(1).toString(), Qt::ISODate));
            chosen.setValue(row, 5, q.value(0).toLongLong());
        }
        // An empty selection would leave the build with nothing to claim, so the test stops here.
        ASSERT_GT(chosen.rowCount(), 0);
        selectCustomer->confirm = true;
        selectCustomer->chosen = chosen;
        // Kind 3 is the left-out claim; the one scripted true answers the build's confirmation.
        settings(0, 3, QStringLiteral("2005"), QStringLiteral("3"));
        services.messages().scriptAnswers({true});
        press(QStringLiteral("cmdCreateEDIAfterInsuCustSelect"));
        ASSERT_TRUE(phaseTabsEnabled());
    }

    TempHome home;
    FakeServices services;
    // This test's private clinic copy; it is removed with the fixture, after TearDown has closed
    // the connections.
    QTemporaryDir clinic;
    // Root of the client for this test, reached through the environment variable that SetUp points
    // at it.
    QTemporaryDir ktedi;
    QSqlDatabase master, insuPx, insuUsPx, ediHistory;
    std::shared_ptr<FakeManInfo> manInfo = std::make_shared<FakeManInfo>();
    std::shared_ptr<FakeSelectOld> selectOld = std::make_shared<FakeSelectOld>();
    std::shared_ptr<FakeSelectCustomer> selectCustomer = std::make_shared<FakeSelectCustomer>();
    std::shared_ptr<FakeJinchalReport> jinchal = std::make_shared<FakeJinchalReport>();
    std::shared_ptr<FakeSummaryPrint> summaryPrint = std::make_shared<FakeSummaryPrint>();

private:
    QByteArray m_oldKtedi;
    bool m_hadKtedi = false;
};

} // namespace wizardtest
