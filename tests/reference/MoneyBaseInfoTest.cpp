/*
 * Checks three lookups: the fee base table that clsMoneyBaseInfo returns for a date, the claim
 * rule version it picks for a calendar date, and clsSocialWelfare's visit fee code and dated
 * price. The first test sets every output to -9 before the call, so an output left unwritten
 * fails, and it compares the float rates exactly. The third test builds a FeeScheduleFixture and
 * ModuleConnections from the fixture's two connections before any price lookup. It then clears the
 * global fee-schedule connection to check the lookup with no connection.
 */
#include "FeeScheduleFixture.h"
#include "reference/clsMoneyBaseInfo.h"
#include "reference/clsSocialWelfare.h"
#include "startup/modGlobal.h"

#include <gtest/gtest.h>

TEST(clsMoneyBaseInfo, FlatSharesChangeOnJuly2001AndNothingElseDoes) {
    struct Case {
        QDate date;
        qint32 bohumBonin;
        qint32 bohumBoninOld;
    };
    const Case cases[] = {
        {QDate(1999, 1, 1), 2200, 1200},
        {QDate(2001, 6, 30), 2200, 1200},
        {QDate(2001, 7, 1), 3000, 1500},
        {QDate(2010, 12, 31), 3000, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        // Each output starts at -9, a value none of the expected results take, so an output the
        // call leaves untouched shows as a mismatch rather than passing by chance.
        qint32 baseMoney = -9, bohumBonin = -9, bohumBoninOld = -9, boho1 = -9, boho2 = -9,
               handicap = -9;
        qint16 oldMan = -9;
        float addBohum = -9, bohumRate = -9, addBoho = -9, addCar = -9, addSanJae = -9,
              ipwonBohum = -9, ipwonBoho = -9;
        clsMoneyBaseInfo().GetMoneyBaseInfo(c.date, baseMoney, addBohum, oldMan, bohumRate,
                                            bohumBonin, bohumBoninOld, boho1, boho2, handicap,
                                            addBoho, addCar, addSanJae, ipwonBohum, ipwonBoho);
        EXPECT_EQ(bohumBonin, c.bohumBonin);
        EXPECT_EQ(bohumBoninOld, c.bohumBoninOld);
        EXPECT_EQ(baseMoney, 15000);
        EXPECT_EQ(oldMan, 65);
        EXPECT_EQ(boho1, 0);
        EXPECT_EQ(boho2, 1500);
        EXPECT_EQ(handicap, 750);
        // Exactly the single-precision values, which callers compute with.
        EXPECT_EQ(addBohum, 0.15f);
        EXPECT_EQ(bohumRate, 0.30f);
        EXPECT_EQ(addBoho, 0.11f);
        EXPECT_EQ(addCar, 0.15f);
        EXPECT_EQ(addSanJae, 0.15f);
        EXPECT_EQ(ipwonBohum, 0.20f);
        EXPECT_EQ(ipwonBoho, 0.15f);
        // BaseInfoOn hands back the same table as a struct; only its flat share is checked, and it
        // must equal the output parameter for every date.
        EXPECT_EQ(clsMoneyBaseInfo::BaseInfoOn(c.date).lngBohumBonin, c.bohumBonin);
    }
    // The floats lie on the sides of the decimals that the claims' rounding depends on.
    EXPECT_LT(static_cast<double>(0.11f), 0.11);
    EXPECT_GT(static_cast<double>(0.15f), 0.15);
    EXPECT_GT(static_cast<double>(0.30f), 0.30);
    EXPECT_GT(static_cast<double>(0.20f), 0.20);
}

TEST(clsMoneyBaseInfo, ClaimRuleVersionBands) {
    struct Case {
        int year, month, day;
        qint16 version;
    };
    // Days on each side of every band edge, days before the first band and after the last, and
    // dates that do not exist (a 30th of February, a 13th month); the expected values put all of
    // the last three at version 0.
    const Case cases[] = {
        {1899, 12, 31, 0}, {1900, 1, 1, 0},  {2001, 6, 1, 0},  {2001, 6, 30, 0}, {2001, 7, 1, 1},
        {2004, 6, 1, 1},   {2004, 6, 30, 1}, {2004, 7, 1, 2},  {2010, 12, 1, 2}, {2010, 12, 31, 2},
        {2011, 1, 1, 0},   {2001, 2, 30, 0}, {2004, 13, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(clsMoneyBaseInfo().GetCheongGuVersion(c.year, c.month, c.day), c.version);
    }
    EXPECT_EQ(clsMoneyBaseInfo().GetCheongGuVersion(2004, 7), 2); // day omitted: the first
}

TEST(clsSocialWelfare, VisitFeeCodeAndDatedPrice) {
    FeeScheduleFixture fx;
    ModuleConnections connections(fx.insuPx(), fx.insuUsPx());
    struct Case {
        const char* name;
        QDate date;
        bool bohum;
        const char* code;
        bool found;
        float money;
    };
    // A period includes its first day, and the last day of an earlier period gets that period's
    // price. When no period covers the date, the call returns false and the price comes back as
    // -1, but the code is still set from the insurance kind.
    const Case cases[] = {
        {"health insurance, first day of a period", QDate(2002, 1, 1), true, "16303", true, 2000},
        {"health insurance, last day of a period", QDate(2001, 12, 31), true, "16303", true, 1000},
        {"health insurance, no period", QDate(2003, 1, 1), true, "16303", false, -1},
        {"medical aid", QDate(2002, 6, 1), false, "16300", true, 900},
        {"medical aid, no period", QDate(2001, 6, 1), false, "16300", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Code and money start with stale values, so each case proves both outputs are overwritten
        // even when nothing is found.
        QString code = QStringLiteral("stale");
        float money = 12345;
        EXPECT_EQ(clsSocialWelfare().GetSocialWelfareTxMoney(c.date, c.bohum, code, money),
                  c.found);
        EXPECT_EQ(code, QString::fromLatin1(c.code));
        EXPECT_EQ(money, c.money);
    }

    // Without a fee-schedule connection: the code is still set, the price is -1.
    modGlobal::cnInsuPx = QSqlDatabase();
    QString code;
    float money = 12345;
    EXPECT_FALSE(clsSocialWelfare().GetSocialWelfareTxMoney(QDate(2002, 1, 1), true, code, money));
    EXPECT_EQ(code, QStringLiteral("16303"));
    EXPECT_EQ(money, -1.0f);
}
