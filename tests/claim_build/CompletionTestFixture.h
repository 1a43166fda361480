#pragma once

// A temporary claim database made from the template, opened as the builder's connection, with
// helpers to put the rows of one case in by hand. Optionally the fee schedule and the clinic's
// own codes, set as the module-wide connections.

#include "claim_build/clsEDITemp060.h"
#include "platform/BundledDatabases.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class CompletionFixture : public ::testing::Test {
private:
    // First, so that it outlives the connections to the files inside it.
    QTemporaryDir m_dir;
    QString m_path;

protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = QDir(m_dir.path()).filePath(QStringLiteral("EDITEMP.MDB"));
        QString error;
        ASSERT_TRUE(BundledDatabases::createFromScript(
            QString::fromLatin1(BundledDatabases::kTemplateScript), m_path, &error))
            << error.toStdString();
        builder.m_cnEDI = SqlUtil::openSqlite(m_path, &error);
        ASSERT_TRUE(builder.m_cnEDI.isValid()) << error.toStdString();
        builder.EP_SetSelectPeriod(0, 0, QDate(2004, 5, 1), QDate(2004, 5, 31));
        QObject::connect(&builder, &clsEDITemp060::MaxInfo, [this](int n) { maxInfo << n; });
        QObject::connect(&builder, &clsEDITemp060::CurrentInfo,
                         [this](int n) { currentInfo << n; });
    }

    void TearDown() override {
        modGlobal::cnInsuPx = QSqlDatabase();
        modGlobal::cnInsuUsPx = QSqlDatabase();
    }

    QSqlDatabase db() const { return builder.m_cnEDI; }

    void exec(const QString& sql, const QVariantList& binds = {}) {
        QString error;
        ASSERT_TRUE(SqlUtil::exec(db(), sql, binds, &error)) << error.toStdString();
    }

    // Every row of a query, each as its list of values.
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {}) {
        QList<QVariantList> out;
        QSqlQuery q(db());
        EXPECT_TRUE(SqlUtil::select(q, sql, binds)) << sql.toStdString();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }

    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        return SqlUtil::scalar(db(), sql, binds);
    }

    // The step failed on its own account: it recorded itself and a cause holding the database
    // file and the driver's words, and showed no message (the caller tells the clerk once).
    // Clears the failure for the next step.
    void expectFailure(const char* step, const QString& file, const QString& driverText) {
        const clsEDITemp060::Failure failure = builder.EW_LastFailure();
        EXPECT_EQ(failure.strStep, QString::fromLatin1(step));
        EXPECT_TRUE(failure.strCause.contains(file)) << failure.strCause.toStdString();
        EXPECT_TRUE(failure.strCause.contains(driverText)) << failure.strCause.toStdString();
        EXPECT_TRUE(services.messages().shown().isEmpty());
        builder.EW_ClearFailure();
    }

    void addStatement(const QString& serial, qint32 customerPk, const QString& calcuType,
                      int treatType = 0, int visitDays = 1, const QString& name = QString()) {
        exec(QStringLiteral("INSERT INTO K0201 (명세서일련번호, EDI_Customer_PK, EDI_Calcu_Type, "
                            "Treat_Type, 총내원일수, 수진자성명) VALUES (?, ?, ?, ?, ?, ?)"),
             {serial, customerPk, calcuType, treatType, visitDays,
              name.isNull() ? QStringLiteral("") : name});
    }

public:
    struct RawLine {
        QString serial;
        QString line;
        QString code;
        double dose = 100; // hundredths
        double times = 1;
        double price = 0; // hundredths
        qint64 amount = 0;
        QString codeKind = QStringLiteral("A");
        QString type12 = QStringLiteral("2");
        QString pxName = QString();
        QString junYong = QString(140, QLatin1Char(' '));
        QString checkCode = QString();
    };

protected:
    void addRawLine(const RawLine& l) {
        exec(QStringLiteral(
                 "INSERT INTO K0203_C (청구번호, 명세서일련번호, 항번호, 목번호, 줄번호, 코드구분, "
                 "타입12구분, 코드, 준용명, 변경일자, 투여횟수, 실시횟수, 단가, 금액, 가감등구분, "
                 "확인코드, PxName, ContentsName, Treat_Type) VALUES ('', ?, '04', '01', ?, ?, ?, "
                 "?, ?, '        ', ?, ?, ?, ?, '     ', ?, ?, '', 0)"),
             {l.serial, l.line, l.codeKind, l.type12, l.code, l.junYong, l.dose, l.times, l.price,
              l.amount, l.checkCode.isNull() ? QStringLiteral("") : l.checkCode,
              l.pxName.isNull() ? QStringLiteral("") : l.pxName});
    }

    // The fee schedule and the clinic's own codes as module-wide connections.
    void openReferenceDatabases() {
        insuPx = std::make_unique<TempDatabase>(QStringLiteral("data/schema/insupx.sql"));
        insuUsPx = std::make_unique<TempDatabase>(QStringLiteral("data/schema/insuuspx.sql"));
        modGlobal::cnInsuPx = insuPx->db();
        modGlobal::cnInsuUsPx = insuUsPx->db();
    }

    FakeServices services;
    clsEDITemp060 builder;
    QList<int> maxInfo;
    QList<int> currentInfo;
    std::unique_ptr<TempDatabase> insuPx;
    std::unique_ptr<TempDatabase> insuUsPx;
};
