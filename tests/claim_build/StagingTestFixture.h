#pragma once

// A small clinic for the staging steps: the main database, the fee schedule and the clinic's own
// codes made from the project's schemas and set as the module-wide connections, a component
// folder holding the claim-database template, and a builder whose temporary claim database is a
// fresh copy of it. Helpers put one case's rows in by hand and read staged rows back.

#include "claim_build/clsEDITemp060.h"
#include "platform/BundledDatabases.h"
#include "platform/ComponentHome.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable texts in failure messages (internal to each test file that includes this header).
static inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
static inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{' << l.join(QStringLiteral("|")).toStdString() << '}';
}

// One treatment line of the clinic's Detail table.
struct StagingLine {
    qint32 customerPk = 1;
    QString txDate = QStringLiteral("2004-11-05");
    QString insuCode = QStringLiteral("10100");
    QVariant insuYes = 1;
    QVariant boninPercent = 0;
    QVariant isDrug = 3;
    QVariant txCount = 1;
    QVariant txMoney = 1000;
    QVariant dayTu = 1;
    QVariant dxName = QStringLiteral("요통");
    QVariant pxName = QStringLiteral("진찰료");
    QVariant txTime = QVariant();
};

// One day receipt of the clinic's Receipt table.
struct StagingReceipt {
    qint32 customerPk = 1;
    QString txDate = QStringLiteral("2004-11-05");
    QString calcuType = QStringLiteral("1");
    QString vCalcuType = QStringLiteral("1");
    QString iCalcuType = QStringLiteral("0");
    QVariantList vMoney = {100, 200, 0, 300, 0}; // Bonin, CheongGu, Handicap, NotAdd, Add
    QVariantList iMoney = {0, 0, 0, 0, 0};
};

class StagingFixture : public ::testing::Test {
protected:
    TempHome home;
    FakeServices services;
    TempDatabase master{QStringLiteral("data/schema/master.sql")};
    TempDatabase insuPx{QStringLiteral("data/schema/insupx.sql")};
    TempDatabase insuUsPx{QStringLiteral("data/schema/insuuspx.sql")};
    std::unique_ptr<clsEDITemp060> builder = std::make_unique<clsEDITemp060>();
    QList<int> maxInfo;
    QList<int> currentInfo;

    void SetUp() override {
        modGlobal::cnMaster = master.db();
        modGlobal::cnInsuPx = insuPx.db();
        modGlobal::cnInsuUsPx = insuUsPx.db();
        // The fixtures are thrown away after each test: no need to wait for the disk.
        for (const TempDatabase* d : {&master, &insuPx, &insuUsPx})
            run(d->db(), QStringLiteral("PRAGMA synchronous=OFF"));
        QString error;
        ASSERT_TRUE(BundledDatabases::ensureTemplate(&error)) << error.toStdString();
        watch(*builder);
    }

    void TearDown() override {
        builder.reset();
        modGlobal::cnMaster = QSqlDatabase();
        modGlobal::cnInsuPx = QSqlDatabase();
        modGlobal::cnInsuUsPx = QSqlDatabase();
    }

    void watch(clsEDITemp060& b) {
        QObject::connect(&b, &clsEDITemp060::MaxInfo, [this](int n) { maxInfo << n; });
        QObject::connect(&b, &clsEDITemp060::CurrentInfo, [this](int n) { currentInfo << n; });
    }

    // The wizard's opening of a new build: period, fresh temporary claim database, connection.
    void startBuild(int insu = 0, int kind = 0, const QDate& start = QDate(2004, 11, 1),
                    const QDate& end = QDate(2004, 11, 30)) {
        builder->EP_SetSelectPeriod(insu, kind, start, end);
        ASSERT_TRUE(builder->EW_CloseConnect());
        builder->EP_SetTempDataBaseFileName();
        ASSERT_TRUE(builder->EW_CopyEDITempDataBase());
        ASSERT_TRUE(builder->EW_CreateConnect());
        maxInfo.clear();
        currentInfo.clear();
    }

    QSqlDatabase edi() const { return builder->m_cnEDI; }

    static void run(QSqlDatabase db, const QString& sql, const QVariantList& binds = {}) {
        QString error;
        ASSERT_TRUE(SqlUtil::exec(db, sql, binds, &error))
            << error.toStdString() << " in " << sql.toStdString();
    }

    static qint64 insertRow(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant& v : binds)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        return q.lastInsertId().toLongLong();
    }

    qint32 addCustomer(const QString& name, const QVariant& pk = QVariant()) {
        return static_cast<qint32>(insertRow(
            master.db(),
            QStringLiteral("INSERT INTO Customer (Customer_PK, sn, name, ssn1, ssn2, insu_symbol, "
                           "insu_name, insu_no, insu_owner, insu_new, insu_type, insu_boho_type) "
                           "VALUES (?, 'C-1', ?, '700101', '1234567', 'S1', '보험공단', 'N1', "
                           "'세대주', 1, '보험', '')"),
            {pk, name}));
    }

    void addReceipt(const StagingReceipt& r) {
        insertRow(master.db(),
                  QStringLiteral(
                      "INSERT INTO Receipt (Customer_PK, TxDate, Calcu_Type, v_CalcuType, "
                      "i_CalcuType, v_Bonin, v_CheongGu, v_Handicap, v_NotAdd, v_Add, i_Bonin, "
                      "i_CheongGu, i_Handicap, i_NotAdd, i_Add) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  QVariantList{r.customerPk, r.txDate, r.calcuType, r.vCalcuType, r.iCalcuType} +
                      r.vMoney + r.iMoney);
    }

    qint32 addLine(const StagingLine& l) {
        return static_cast<qint32>(insertRow(
            master.db(),
            QStringLiteral("INSERT INTO Detail (Customer_PK, SN, TxDate, TxTime, DxName, PxName, "
                           "TxCount, InsuYes, InsuCode, IsDrug, TxMoney, DayTu, BoninPercent) "
                           "VALUES (?, 'C-1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {l.customerPk, l.txDate, l.txTime, l.dxName, l.pxName, l.txCount, l.insuYes, l.insuCode,
             l.isDrug, l.txMoney, l.dayTu, l.boninPercent}));
    }

    void addPoint(qint32 detailPk, const QString& pointName, qint32 customerPk = 1) {
        insertRow(master.db(),
                  QStringLiteral("INSERT INTO SubDetail (Detail_PK, Customer_PK, PointName, "
                                 "PointBosa) VALUES (?, ?, ?, '')"),
                  {detailPk, customerPk, pointName});
    }

    // Every row of a query, each as its list of values.
    static QList<QVariantList> rows(QSqlDatabase db, const QString& sql,
                                    const QVariantList& binds = {}) {
        QList<QVariantList> out;
        QSqlQuery q(db);
        EXPECT_TRUE(SqlUtil::select(q, sql, binds)) << sql.toStdString();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }

    QList<QVariantList> staged(const QString& sql, const QVariantList& binds = {}) const {
        return rows(edi(), sql, binds);
    }

    qint64 countOf(const QString& table) const {
        return SqlUtil::scalar(edi(), QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    // The failure the builder recorded: its step, and the texts its cause must hold (the file
    // and the driver's own words). The builder itself shows nothing: its caller tells the clerk.
    void expectFailure(const QString& step, const QStringList& causeParts) {
        const clsEDITemp060::Failure& failure = builder->EW_LastFailure();
        EXPECT_EQ(failure.strStep, step);
        for (const QString& part : causeParts)
            EXPECT_TRUE(failure.strCause.contains(part, Qt::CaseInsensitive))
                << "cause \"" << failure.strCause.toStdString() << "\" lacks \""
                << part.toStdString() << '"';
        EXPECT_TRUE(services.messages().shown().isEmpty())
            << messageTexts().join(' ').toStdString();
    }

    // The texts of the messages shown so far.
    QStringList messageTexts() { return messageList(false); }
    QStringList messageTitles() { return messageList(true); }

private:
    QStringList messageList(bool titles) {
        QStringList out;
        for (const auto& m : services.messages().shown())
            out << (titles ? m.title : m.text);
        return out;
    }
};

// Row values as text, for compact comparisons of whole rows.
inline QStringList asTexts(const QVariantList& row) {
    QStringList out;
    for (const QVariant& v : row) {
        if (SqlUtil::isNull(v))
            out << QStringLiteral("<null>");
        else if (v.typeId() == QMetaType::Double)
            out << QString::number(v.toDouble(), 'g', 15);
        else
            out << v.toString();
    }
    return out;
}

inline const QString kConnectFailure =
    QStringLiteral("데이터베이스 접속에 문제가 발생했습니다. 네트워크를 확인하세요.");
