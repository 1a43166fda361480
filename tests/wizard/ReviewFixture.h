/*
 * SetUp runs its steps in order: it points the user settings at files in a private temporary
 * folder, builds a claim database file from the bundled template script, resets the wizard
 * singleton and swaps the builder's connection for one to that file. TearDown destroys the wizard
 * and clears the master connection and the settings files. A test inserts rows, calls open() to
 * rebind the views, then reads or drives controls by object name. The home and services members
 * are built before SetUp, so the wizard already sees the temporary home and the fake services.
 */
#pragma once

// The wizard reset for a new claim, its claim builder connected to a small temporary claim
// database made from the template, with helpers to put statements, diagnoses, lines and notes
// in by hand and to reach the third tab's controls by their names.

#include "claim_build/clsEDITemp060.h"
#include "platform/BundledDatabases.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlUtil.h"
#include "startup/clsUserSetting.h"
#include "startup/modGlobal.h"
#include "support/TestSupport.h"
#include "wizard/frmEDIWork060.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Columns of one K0201 row, in the order addStatement binds them; select defaults to 1.
struct ReviewStatementRow {
    QString serial;
    qint32 customerPk = 0;
    QString name;
    QString ssn;
    QString symbol;
    QString insuNo;
    QString owner;
    int select = 1;
    QString bohoClass = QString(); // 의료보호종별구분
};

class ReviewFixture : public ::testing::Test {
private:
    QTemporaryDir m_dir; // outlives the connections to the files inside it

protected:
    TempHome home;
    FakeServices services;
    QString path;
    frmEDIWork060* w = nullptr;

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The settings files are set before the wizard instance exists, so it never reads or
        // writes the account's real store.
        clsUserSetting::setStoreFile(QDir(m_dir.path()).filePath(QStringLiteral("store.ini")));
        clsUserSetting::setKeyFile(QDir(m_dir.path()).filePath(QStringLiteral("key.bin")));
        path = QDir(m_dir.path()).filePath(QStringLiteral("EDITEMP.MDB"));
        QString error;
        // A failed assertion ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(BundledDatabases::createFromScript(
            QString::fromLatin1(BundledDatabases::kTemplateScript), path, &error))
            << error.toStdString();
        w = &frmEDIWork060::instance();
        w->EDICheongGu060();
        ASSERT_NE(builder(), nullptr);
        // Every later exec, scalar and view query goes through this connection to the temporary
        // file.
        builder()->m_cnEDI = SqlUtil::openSqlite(path, &error);
        ASSERT_TRUE(builder()->m_cnEDI.isValid()) << error.toStdString();
        // Messages shown during setup are dropped, so shownTexts() holds only what the test
        // caused.
        services.messages().clear();
    }

    void TearDown() override {
        frmEDIWork060::destroyInstance();
        // A default handle replaces the global master connection, so nothing carries over into the
        // next test.
        modGlobal::cnMaster = QSqlDatabase();
        clsUserSetting::setStoreFile(QString());
        clsUserSetting::setKeyFile(QString());
    }

    clsEDITemp060* builder() const { return w->claimBuilder(); }
    QSqlDatabase db() const { return builder()->m_cnEDI; }

    void exec(const QString& sql, const QVariantList& binds = {}) {
        QString error;
        // A failed assertion returns only from exec; the calling test goes on, marked failed.
        ASSERT_TRUE(SqlUtil::exec(db(), sql, binds, &error)) << error.toStdString();
    }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        // Errors are not checked; the caller gets whatever SqlUtil::scalar returns.
        return SqlUtil::scalar(db(), sql, binds);
    }

    void addStatement(const ReviewStatementRow& r) {
        exec(QStringLiteral("INSERT INTO K0201 (명세서일련번호, EDI_Customer_PK, 수진자성명, "
                            "수진자주민등록번호, 사업장기호, 증번호, 세대주성명, EDI_Select, "
                            "의료보호종별구분) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {r.serial, r.customerPk, r.name, r.ssn, r.symbol, r.insuNo, r.owner, r.select,
              r.bohoClass});
    }
    // A statement without error.
    void addGoodStatement(const QString& serial, qint32 pk, const QString& name) {
        // Takes the default select of 1 and an empty bohoClass from ReviewStatementRow.
        addStatement({serial, pk, name, QStringLiteral("7001011234567"), QStringLiteral("12345678"),
                      QStringLiteral("1234567890"), QStringLiteral("홍길동")});
    }
    void addDiagnosis(const QString& serial, const QString& code, const QString& subject = "80") {
        // The start date is fixed and the subject defaults to "80", so only serial and code tell
        // diagnoses apart.
        exec(QStringLiteral("INSERT INTO K0202 (명세서일련번호, 상병분류기호, 요양개시일, "
                            "진료과목, DxName) VALUES (?, ?, '20040501', ?, ?)"),
             {serial, code, subject, QStringLiteral("상병 ") + code});
    }
    void addLine(const QString& serial, const QString& line, const QString& code) {
        // Every line carries the same fixed price, counts and amount; only serial, line and code
        // vary.
        exec(
            QStringLiteral("INSERT INTO K0203 (명세서일련번호, 줄번호, 코드구분, 코드, PxName, "
                           "단가, 투여횟수, 실시횟수, 금액) VALUES (?, ?, '1', ?, '시술', 1000000, "
                           "100, 1, 10000)"),
            {serial, line, code});
    }
    qint64 addNote(const QString& serial, const QString& line, const QString& code,
                   const QString& isAuto = "0", const QString& hidden = "0") {
        // The second bind is "1" when line is blank after trimming and "2" otherwise;
        // addNote("S1", " ", "X") binds "1".
        exec(QStringLiteral(
                 "INSERT INTO K0204 (명세서일련번호, 발생단위구분, 줄번호, "
                 "특정내역구분, 특정내역, ISAuto, ISHidden) VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {serial, line.trimmed().isEmpty() ? "1" : "2", line, code,
              QStringLiteral("내역 ") + code, isAuto, hidden});
        // The new row's key is read back as the largest K0204_PK.
        return scalar(QStringLiteral("SELECT MAX(K0204_PK) FROM K0204")).toLongLong();
    }

    template <class T> T* find(const QString& name) const {
        T* found = w->findChild<T*>(name);
        // A missing control is recorded as a failure, the test goes on, and the caller gets
        // nullptr.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    SqlRecordset* rs(const char* name) const {
        return find<SqlRecordset>(QString::fromLatin1(name));
    }
    QTableView* grid(const char* name) const { return find<QTableView>(QString::fromLatin1(name)); }
    QString labelText(const char* name) const {
        return find<QLabel>(QString::fromLatin1(name))->text();
    }
    QString cell(const char* gridName, int row, int column) const {
        QTableView* g = grid(gridName);
        return g->model()->data(g->model()->index(row, column)).toString();
    }
    void press(const char* button) {
        // Checks the button rather than clicking it, so what reacts is its toggled signal.
        find<QAbstractButton>(QString::fromLatin1(button))->setChecked(true);
    }
    // The clerk moves the statement grid to a row.
    void selectStatement(int row) {
        QTableView* g = grid("dgK0201");
        // Only the current index is set (column 2 of the row); the wizard reacts to the change of
        // current row.
        g->setCurrentIndex(g->model()->index(row, 2));
    }
    void setInsuKind(int kind) {
        // Controls are found by names of the form "optInsuSelect(2)" for kind 2.
        find<QAbstractButton>(QStringLiteral("optInsuSelect(%1)").arg(kind))->setChecked(true);
    }
    QStringList shownTexts() {
        QStringList out;
        for (const auto& s : services.messages().shown())
            out << s.text;
        return out;
    }
    // Rebinding after rows were put in by hand: what a build's finish does (the later tabs
    // enabled, the statement view opened anew).
    void open() {
        auto* tabs = find<QTabWidget>(QStringLiteral("c1tabEDIWork"));
        // Tabs 1 to 3 are enabled; tab 0 is left as it is.
        for (int i = 1; i < 4; ++i)
            tabs->setTabEnabled(i, true);
        w->OpenReviewViews();
    }
};
