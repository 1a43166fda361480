// Visit staging: T_Alpha rows per visit day and rate part.
#include "claim_build/StagingTestFixture.h"

using StagingVisits = StagingFixture;

namespace {

// Per-line overrides laid over a default StagingLine; the brace rows in the cases fill insuYes and
// boninPercent, so txTime stays null and txCount stays 1 unless a row names them too.
struct VisitLine {
    QVariant insuYes = 1;
    QVariant boninPercent = 0;
    QVariant txTime = QVariant();
    QVariant txCount = 1;
};

// vHandicap goes into the third slot of the receipt's outpatient money (Bonin, CheongGu, Handicap,
// NotAdd, Add), so a null there checks how an empty disabled-fund share is read.
struct VisitCase {
    const char* name;
    QString vCalcuType;
    QString iCalcuType;
    QList<VisitLine> lines;
    QVariant vHandicap = 0;
    // Expected rows: Treat_Type, Calcu_Type, Bonin, CheongGu, Handicap, NotAdd, Add, TxCount,
    // TxTime.
    QList<QStringList> expected;
};

} // namespace

// Each case gets its own customer, receipt and lines in one master database, and a single
// ET_MakeAlpha stages them all; the rows are then read back per customer.
TEST_F(StagingVisits, RowsPerVisitAndRatePart) {
    // In "shares 0 and 20", the share-0 line yields a Treat_Type 0 row with the receipt's v_ money
    // (100, 200, 0, 300, 0), and the share-20 line yields a Treat_Type 1 row with its i_ money
    // (10, 20, null, 30, 40), the null Handicap read back as "0".
    const QList<VisitCase> cases = {
        {"all lines share 0",
         "1",
         "0",
         {{1, 0}, {1, 0}},
         0,
         {{"0", "1", "100", "200", "0", "300", "0", "1", "12:00"}}},
        {"shares 0 and 20 give both parts",
         "2",
         "5",
         {{1, 0}, {1, 20}},
         0,
         {{"0", "2", "100", "200", "0", "300", "0", "1", "12:00"},
          {"1", "5", "10", "20", "0", "30", "40", "1", "12:00"}}},
        {"an empty share counts as share 0",
         "1",
         "0",
         {{1, QVariant()}},
         0,
         {{"0", "1", "100", "200", "0", "300", "0", "1", "12:00"}}},
        {"share 100 counts with the outpatient part",
         "6",
         "0",
         {{1, 100}},
         0,
         {{"0", "6", "100", "200", "0", "300", "0", "1", "12:00"}}},
        {"uninsured lines only", "1", "1", {{0, 0}, {0, 20}}, 0, {}},
        {"general payer category", "0", "0", {{1, 0}}, 0, {}},
        {"not claimed", "A", "0", {{1, 0}}, 0, {}},
        {"car insurance", "B", "0", {{1, 0}}, 0, {}},
        {"industrial accident", "C", "0", {{1, 0}}, 0, {}},
        {"medical aid in a health-insurance claim", "3", "0", {{1, 0}}, 0, {}},
        {"the latest time and the largest count",
         "1",
         "0",
         {{1, 0, QStringLiteral("09:10"), 1}, {1, 0, QStringLiteral("20:15"), 7}},
         0,
         {{"0", "1", "100", "200", "0", "300", "0", "7", "20:15"}}},
        {"an empty time stays empty",
         "1",
         "0",
         {{1, 0, QStringLiteral(""), QVariant()}},
         0,
         {{"0", "1", "100", "200", "0", "300", "0", "0", ""}}},
        {"an empty disabled-fund share reads 0",
         "1",
         "0",
         {{1, 0}},
         QVariant(),
         {{"0", "1", "100", "200", "0", "300", "0", "1", "12:00"}}},
    };
    // Customers are inserted in case order into a fresh Customer table, so case i gets PK i + 1;
    // the read-back query binds i + 1 and relies on that.
    for (int i = 0; i < cases.size(); ++i) {
        const VisitCase& c = cases[i];
        const qint32 pk = addCustomer(QString::fromUtf8(c.name));
        StagingReceipt r;
        r.customerPk = pk;
        r.vCalcuType = c.vCalcuType;
        r.iCalcuType = c.iCalcuType;
        r.vMoney = {100, 200, c.vHandicap, 300, 0};
        // The inpatient Handicap is left null on every receipt; the expected Treat_Type 1 row
        // shows it as "0".
        r.iMoney = {10, 20, QVariant(), 30, 40};
        addReceipt(r);
        for (const VisitLine& vl : c.lines) {
            StagingLine l;
            l.customerPk = pk;
            l.insuYes = vl.insuYes;
            l.boninPercent = vl.boninPercent;
            l.txTime = vl.txTime;
            l.txCount = vl.txCount;
            addLine(l);
        }
    }
    // startBuild clears maxInfo and currentInfo, so the progress checks below see only the signals
    // from ET_MakeAlpha.
    startBuild();
    ASSERT_TRUE(builder->ET_MakeAlpha());
    EXPECT_TRUE(services.messages().shown().isEmpty());
    for (int i = 0; i < cases.size(); ++i) {
        QList<QStringList> got;
        for (const QVariantList& row :
             staged(QStringLiteral("SELECT Treat_Type, Calcu_Type, Bonin_Money, CheongGu_Money, "
                                   "Handicap_Money, Calcu_NotAdd, Calcu_Add, TxCount, TxTime FROM "
                                   "T_Alpha WHERE Customer_PK=? ORDER BY Treat_Type"),
                    {i + 1}))
            got << asTexts(row);
        EXPECT_EQ(got, cases[i].expected) << cases[i].name;
    }
    // One MaxInfo per rate part: 7 outpatient-rate rows, 1 inpatient-rate row.
    EXPECT_EQ(maxInfo, (QList<int>{7, 1}));
    // CurrentInfo counts up to each part's MaxInfo and starts again at 1: seven rows for the
    // outpatient part (every case with a Treat_Type 0 row), then one for the only inpatient row.
    EXPECT_EQ(currentInfo, (QList<int>{1, 2, 3, 4, 5, 6, 7, 1}));
    EXPECT_EQ(staged(QStringLiteral("SELECT DISTINCT TxDate FROM T_Alpha")),
              (QList<QVariantList>{{QStringLiteral("2004-11-05")}}));

    // Afterwards the only distinct TxCount is 1, so the rows staged above with 7 and 0 are
    // expected to read 1.
    ASSERT_TRUE(builder->ET_RemakeAlphaForSocialWelfare());
    EXPECT_EQ(staged(QStringLiteral("SELECT DISTINCT TxCount FROM T_Alpha")),
              (QList<QVariantList>{{1}}));
}

// startBuild's default period is 2004-11-01 to 2004-11-30; of the four visit days, only the two
// that fall on these bounds are staged.
TEST_F(StagingVisits, PeriodBoundsAreIncluded) {
    addCustomer(QStringLiteral("가"), 1);
    for (const char* day : {"2004-10-31", "2004-11-01", "2004-11-30", "2004-12-01"}) {
        StagingReceipt r;
        r.txDate = QString::fromLatin1(day);
        addReceipt(r);
        StagingLine l;
        l.txDate = r.txDate;
        addLine(l);
    }
    startBuild();
    ASSERT_TRUE(builder->ET_MakeAlpha());
    EXPECT_EQ(
        staged(QStringLiteral("SELECT TxDate FROM T_Alpha ORDER BY TxDate")),
        (QList<QVariantList>{{QStringLiteral("2004-11-01")}, {QStringLiteral("2004-11-30")}}));
}

TEST_F(StagingVisits, ACustomerConditionStagesExactlyTheNamedVisits) {
    addCustomer(QStringLiteral("가"), 1);
    // A visit of October (outside the claim month) with a payer category of the other kind, and
    // two visits that are not named.
    for (const auto& [day, type] : QList<QPair<QString, QString>>{
             {"2004-10-20", "3"}, {"2004-11-05", "1"}, {"2004-11-06", "1"}}) {
        StagingReceipt r;
        r.txDate = day;
        r.vCalcuType = type;
        addReceipt(r);
        StagingLine l;
        l.txDate = day;
        addLine(l);
    }
    // One picked row, with the October date in column 2 and the value 1 in column 5; the staged
    // result shows that only this visit is taken, even though it lies outside the claim month and
    // has payer category 3.
    GridArray picked(1, 6);
    picked.setValue(0, 2, QDate(2004, 10, 20));
    picked.setValue(0, 5, 1);
    startBuild(0, 3);
    ASSERT_TRUE(builder->ET_MakeAlpha(clsEDITemp060::MakeCustomerSQLCondition(picked)));
    EXPECT_EQ(staged(QStringLiteral("SELECT TxDate, Calcu_Type FROM T_Alpha")),
              (QList<QVariantList>{{QStringLiteral("2004-10-20"), QStringLiteral("3")}}));
}

// With no customers or visits, the step still succeeds, leaves T_Alpha empty and emits no progress
// signal.
TEST_F(StagingVisits, NoQualifyingVisitRaisesNothing) {
    startBuild();
    EXPECT_TRUE(builder->ET_MakeAlpha());
    EXPECT_EQ(countOf(QStringLiteral("T_Alpha")), 0);
    EXPECT_TRUE(maxInfo.isEmpty());
    EXPECT_TRUE(currentInfo.isEmpty());
}

// Detail is dropped after startBuild, so the claim connection is already open and only the read
// from master fails; the step returns false, records its name and the driver's text, shows no
// message and stages no row.
TEST_F(StagingVisits, ASourceThatCannotBeReadFailsTheStepQuietly) {
    startBuild();
    run(master.db(), QStringLiteral("DROP TABLE Detail"));
    EXPECT_FALSE(builder->ET_MakeAlpha());
    expectFailure(QStringLiteral("ET_MakeAlpha"),
                  {QStringLiteral("test.db"), QStringLiteral("no such table: Detail")});
    EXPECT_EQ(countOf(QStringLiteral("T_Alpha")), 0);
}
