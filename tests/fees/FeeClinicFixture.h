/*
 * Provides a test fixture for the visit fee calculator built on a temporary clinic database.
 * FeeClinic adds two more temporary databases, the fee schedule and the clinic codes, and points
 * the modGlobal connections at all three for each test before resetting them afterwards. Helpers
 * insert patients, treatment lines, analogous codes, welfare settings and fees, and receipts, and
 * calcu runs clsTreatMoney::TM_CalcuAndWrite for one patient and visit date. money() reads the
 * receipt rows back as one compact text per row, so a test can compare every written amount with a
 * single expected string.
 */
#pragma once

#include "fees/clsTreatMoney.h"
#include "records/RecordsFixture.h"
#include "startup/modGlobal.h"

#include <QDate>
#include <QStringList>

#include <vector>

// A small clinic for the fee calculator: the main database (patients, treatment lines, receipts,
// settings), the fee schedule (welfare visit fees) and the clinic codes (analogous codes), set as
// the module-wide connections; messages go to a scripted fake.
class FeeClinic : public RecordsFixture {
protected:
    TempDatabase insuPx{QStringLiteral("data/schema/insupx.sql")};
    TempDatabase insuUsPx{QStringLiteral("data/schema/insuuspx.sql")};
    FakeServices services;

    // The calculator also reads through the module-wide connections, so they must point at this
    // test's databases before any calculation runs.
    void SetUp() override {
        modGlobal::cnMaster = db();
        modGlobal::cnInsuPx = insuPx.db();
        modGlobal::cnInsuUsPx = insuUsPx.db();
    }
    // Resets the globals after each test so no later test keeps a connection to a database this
    // fixture has already removed.
    void TearDown() override {
        modGlobal::cnMaster = QSqlDatabase();
        modGlobal::cnInsuPx = QSqlDatabase();
        modGlobal::cnInsuUsPx = QSqlDatabase();
    }

    // Medical-aid grade 0 is health insurance; 1 to 4 the grades of medical aid.
    qint32 patient(const QString& name, const QString& sn, const QVariant& birth, int grade = 0) {
        // Grade 0 stores 보험 with an empty grade; grades 1 to 4 store 보호 and the grade number as
        // text in insu_boho_type.
        return static_cast<qint32>(
            insert(QStringLiteral("INSERT INTO Customer (name, sn, birth, insu_type, "
                                  "insu_boho_type) VALUES (?, ?, ?, ?, ?)"),
                   {name, sn, birth, grade == 0 ? QStringLiteral("보험") : QStringLiteral("보호"),
                    grade == 0 ? QString() : QString::number(grade)}));
    }

public:
    // One treatment line; QVariant() stands for Null.
    struct Line {
        // 1 for an insured line, 0 for an uninsured one; a Null value is written as Null.
        QVariant insuYes;
        // The patient's fixed share in per cent, stored as BoninPercent: 0 for none, 20 or 50 for
        // a reduced rate, 100 for full pay.
        QVariant percent;
        // Stored as IsDrug: the shorthands use 3 for ordinary lines and 1 for herbs.
        QVariant isDrug;
        QVariant code;
        QVariant money;
        // Stored as TxCount; only the herb shorthand sets a value other than 1.
        QVariant count = 1;
    };

protected:
    // Shorthands: an insured line with no fixed patient rate, one with a 20 per cent rate, an
    // uninsured line and a full-pay line.
    static Line v(const char* code, int money) { return {1, 0, 3, code, money}; }
    static Line i(const char* code, int money) { return {1, 20, 3, code, money}; }
    static Line gen(const char* code, int money) { return {0, 0, 3, code, money}; }
    static Line full(const char* code, int money, int insuYes = 0) {
        return {insuYes, 100, 3, code, money};
    }
    static Line herb(int money, int days, int insuYes = 1) {
        // The days go into TxCount; the shown cases expect the herb's money not to be multiplied
        // by them.
        return {insuYes, 0, 1, "30000", money, days};
    }

    void line(qint32 pk, const QString& date, const Line& l) {
        run(QStringLiteral("INSERT INTO Detail (Customer_PK, TxDate, InsuYes, BoninPercent, "
                           "IsDrug, PxCode, TxMoney, TxCount) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {pk, date, l.insuYes, l.percent, l.isDrug, l.code, l.money, l.count});
    }
    void lines(qint32 pk, const QString& date, const std::vector<Line>& ls) {
        for (const Line& l : ls)
            line(pk, date, l);
    }

    // Adds an analogous code to the clinic-codes database; its JY_12Gubun value decides whether
    // the calculator adds the add ratio to J codes with that serial.
    void junYong(int serial, const QVariant& gubun12) {
        QString error;
        ASSERT_TRUE(SqlUtil::exec(insuUsPx.db(),
                                  QStringLiteral("INSERT INTO t_JunYong (JY_Serial, JY_Name, "
                                                 "JY_12Gubun) VALUES (?, 'code', ?)"),
                                  {serial, gubun12}, &error))
            << error.toStdString();
    }

    // Marks the clinic as a social-welfare corporation in the settings table, which makes the
    // calculator price the VPart by the welfare fee.
    void setWelfare() {
        run(QStringLiteral("INSERT INTO t_HospSetup (HS_KEY, HS_Value) VALUES "
                           "('사회복지법인여부', '1')"));
    }
    // The default period runs from 2000 to 2010, so it covers every visit date the tests use
    // unless a test narrows it.
    void welfareFee(const QString& code, double fee, const QString& from = "2000-01-01",
                    const QString& to = "2010-12-31") {
        QString error;
        ASSERT_TRUE(SqlUtil::exec(insuPx.db(),
                                  QStringLiteral("INSERT INTO InsuSanjung (Code, TxMoney, "
                                                 "StartDate, EndDate) VALUES (?, ?, ?, ?)"),
                                  {code, fee, from, to}, &error))
            << error.toStdString();
    }

    static QDate day(const QString& date) { return QDate::fromString(date, Qt::ISODate); }

    bool calcu(qint32 pk, const QString& date) {
        // Passes the main database, fee schedule and clinic codes explicitly, in addition to the
        // module-wide connections set in SetUp.
        return clsTreatMoney::TM_CalcuAndWrite(db(), insuPx.db(), insuUsPx.db(), pk, day(date));
    }

    // The money of the visit's receipt rows as "v=Bonin/CheongGu/Handicap/NotAdd/Add/Type
    // i=(the same) t=Bonin/CheongGu/Handicap/General/NotAdd/Add/Type", one entry per row.
    QStringList money(qint32 pk, const QString& date) {
        // rows() returns each row as one string with its columns joined by '|', which the loop
        // below splits again.
        const QStringList all = rows(
            QStringLiteral(
                "SELECT v_Bonin, v_CheongGu, v_Handicap, v_NotAdd, v_Add, v_CalcuType, i_Bonin, "
                "i_CheongGu, i_Handicap, i_NotAdd, i_Add, i_CalcuType, Bonin_Money, "
                "CheongGu_Money, Handicap_Money, General_Money, Calcu_NotAdd, Calcu_Add, "
                "Calcu_Type FROM Receipt WHERE Customer_PK=? AND TxDate=? ORDER BY Receipt_PK"),
            {pk, date});
        QStringList out;
        for (const QString& row : all) {
            const QStringList c = row.split(QLatin1Char('|'));
            // Columns 0 to 5 form the v group, 6 to 11 the i group and 12 to 18 the seven totals;
            // for example, a row starting 3000|7000|0|10000|0|2 begins with
            // v=3000/7000/0/10000/0/2.
            out << QStringLiteral("v=%1 i=%2 t=%3")
                       .arg(c.mid(0, 6).join(QLatin1Char('/')), c.mid(6, 6).join(QLatin1Char('/')),
                            c.mid(12, 7).join(QLatin1Char('/')));
        }
        // One entry per receipt row, ordered by key, so a test can see how many rows a visit has
        // and what each one holds.
        return out;
    }

    qint64 receipt(qint32 pk, const QString& date, const QVariantList& vParts,
                   const QVariantList& iParts, const QVariant& general = 0) {
        // QList::value returns a default QVariant past the list's end, so an empty part list
        // writes Null into all three of its columns.
        return insert(QStringLiteral("INSERT INTO Receipt (Customer_PK, TxDate, v_Bonin, "
                                     "v_CheongGu, v_Handicap, i_Bonin, i_CheongGu, i_Handicap, "
                                     "General_Money) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {pk, date, vParts.value(0), vParts.value(1), vParts.value(2), iParts.value(0),
                       iParts.value(1), iParts.value(2), general});
    }
};
