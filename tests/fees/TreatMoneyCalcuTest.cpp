/*
 * Tests how clsTreatMoney works out a visit's money from its treatment lines and writes it into
 * the receipt row. SharesByPayerCategory runs a table of cases, each with a fresh patient and
 * fresh lines, through one calculation and compares the receipt with one expected string in the
 * fixture's money() format. Further tests cover welfare pricing, fallbacks for unknown grades and
 * codes, inserting versus rewriting a receipt, the month's recalculation mark, visits without
 * lines, failures that must leave receipts unchanged, and TM_ExistReceipt.
 */
#include "FeeClinicFixture.h"

#include "platform/EdiError.h"

// The visit's money by part, from its treatment lines, as written into the receipt row.
class TreatMoneyCalcu : public FeeClinic {};

// One row of the table-driven test; the lines are written for the visit date before the
// calculation.
struct CalcuCase {
    const char* name;
    int grade;         // 0 health insurance, 1 to 4 medical aid
    const char* birth; // the patient's birth date
    const char* date;  // the visit
    std::vector<FeeClinic::Line> lines;
    const char*
        expected; // v=Bonin/CheongGu/Handicap/NotAdd/Add/Type i=... t=B/C/H/General/NotAdd/Add/Type
};

TEST_F(TreatMoneyCalcu, SharesByPayerCategory) {
    using L = FeeClinic::Line;
    const CalcuCase cases[] = {
        // Health insurance: the flat share up to 15,000 won, 30 per cent above it.
        {"under 65: flat share",
         0,
         "1970-05-01",
         "2004-03-10",
         {v("10100", 10000), v("40011", 4000)},
         "v=3000/11600/0/10000/4000/2 i=0/0/0/0/0/0 t=3000/11600/0/0/10000/4000/2"},
        {"65th birthday on the visit date: elderly share",
         0,
         "1939-03-10",
         "2004-03-10",
         {v("10100", 10000), v("40011", 4000)},
         "v=1500/13100/0/10000/4000/5 i=0/0/0/0/0/0 t=1500/13100/0/0/10000/4000/5"},
        {"65th birthday the day after the visit: not yet elderly",
         0,
         "1939-03-11",
         "2004-03-10",
         {v("10100", 10000)},
         "v=3000/7000/0/10000/0/2 i=0/0/0/0/0/0 t=3000/7000/0/0/10000/0/2"},
        {"born on 29 February: 65 on 28 February of a common year",
         0,
         "1940-02-29",
         "2005-02-28",
         {v("10100", 10000)},
         "v=1500/8500/0/10000/0/5 i=0/0/0/0/0/0 t=1500/8500/0/0/10000/0/5"},
        {"no birth date: no elderly share",
         0,
         "",
         "2004-03-10",
         {v("10100", 10000)},
         "v=3000/7000/0/10000/0/2 i=0/0/0/0/0/0 t=3000/7000/0/0/10000/0/2"},
        {"total of exactly 15,000 won: flat share",
         0,
         "1970-05-01",
         "2004-03-10",
         {v("10100", 15000)},
         "v=3000/12000/0/15000/0/2 i=0/0/0/0/0/0 t=3000/12000/0/0/15000/0/2"},
        {"total of 15,010 won: 30 per cent cut to 10 won",
         0,
         "1970-05-01",
         "2004-03-10",
         {v("10100", 15010)},
         "v=4500/10510/0/15010/0/1 i=0/0/0/0/0/0 t=4500/10510/0/0/15010/0/1"},
        // 30 per cent of 15,650 is 4,695: the share is cut to 4,690, never rounded to 4,700.
        {"30 per cent share ending in 5 won is cut, not rounded",
         0,
         "1970-05-01",
         "2004-03-10",
         {v("10100", 15650)},
         "v=4690/10960/0/15650/0/1 i=0/0/0/0/0/0 t=4690/10960/0/0/15650/0/1"},
        {"total below the flat share: negative claim",
         0,
         "1970-05-01",
         "2004-03-10",
         {v("10100", 2000)},
         "v=3000/-1000/0/2000/0/2 i=0/0/0/0/0/0 t=3000/-1000/0/0/2000/0/2"},
        {"visit of 2001-06-30: old flat share",
         0,
         "1970-05-01",
         "2001-06-30",
         {v("10100", 10000)},
         "v=2200/7800/0/10000/0/2 i=0/0/0/0/0/0 t=2200/7800/0/0/10000/0/2"},
        {"visit of 2001-06-30: old elderly share",
         0,
         "1930-01-01",
         "2001-06-30",
         {v("10100", 10000)},
         "v=1200/8800/0/10000/0/5 i=0/0/0/0/0/0 t=1200/8800/0/0/10000/0/5"},
        {"visit of 2001-07-01: new flat share",
         0,
         "1970-05-01",
         "2001-07-01",
         {v("10100", 10000)},
         "v=3000/7000/0/10000/0/2 i=0/0/0/0/0/0 t=3000/7000/0/0/10000/0/2"},
        {"added VPart total is cut to 10 won",
         0,
         "1970-05-01",
         "2004-03-10",
         {v("40011", 1234)}, // 1234 x 1.15 = 1419.1 -> 1419 -> 1410
         "v=3000/-1590/0/0/1234/2 i=0/0/0/0/0/0 t=3000/-1590/0/0/0/1234/2"},
        // 20 per cent of 10,130 is 2,026: cut to 2,020, not rounded to 2,030.
        {"IPart share ending in 6 won is cut, not rounded",
         0,
         "1970-05-01",
         "2004-03-10",
         {i("13010", 10130)},
         "v=0/0/0/0/0/0 i=2020/8110/0/10130/0/1 t=2020/8110/0/0/10130/0/1"},
        {"IPart under health insurance: 20 per cent with the add ratio",
         0,
         "1970-05-01",
         "2004-03-10",
         {i("40011", 10000)}, // 11,500 -> 2,300 patient
         "v=0/0/0/0/0/0 i=2300/9200/0/0/10000/1 t=2300/9200/0/0/0/10000/1"},
        // Medical aid: flat VPart shares whatever the total, IPart by grade.
        {"grade 1",
         1,
         "1970-05-01",
         "2004-03-10",
         {v("10100", 20000), i("13010", 10000)},
         "v=0/20000/0/20000/0/3 i=0/10000/0/10000/0/3 t=0/30000/0/0/30000/0/3"},
        {"grade 2",
         2,
         "1970-05-01",
         "2004-03-10",
         {v("10100", 20000), i("13010", 10000)},
         "v=1500/18500/0/20000/0/4 i=1500/8500/0/10000/0/4 t=3000/27000/0/0/30000/0/4"},
        {"grade 3: the disabled-patient fund shares",
         3,
         "1970-05-01",
         "2004-03-10",
         {v("10100", 20000), i("13010", 10000)},
         "v=750/18500/750/20000/0/8 i=0/8500/1500/10000/0/8 t=750/27000/2250/0/30000/0/8"},
        {"grade 4",
         4,
         "1930-01-01",
         "2004-03-10",
         {v("10100", 20000), i("13010", 10000)},
         "v=0/20000/0/20000/0/9 i=0/10000/0/10000/0/9 t=0/30000/0/0/30000/0/9"},
        {"medical aid above 15,000 won keeps the flat share",
         2,
         "1970-05-01",
         "2004-03-10",
         {v("10100", 40000)},
         "v=1500/38500/0/40000/0/4 i=0/0/0/0/0/0 t=1500/38500/0/0/40000/0/4"},
        {"medical aid add ratio 0.11",
         2,
         "1970-05-01",
         "2004-03-10",
         {v("40011", 10000)}, // 11,100
         "v=1500/9600/0/0/10000/4 i=0/0/0/0/0/0 t=1500/9600/0/0/0/10000/4"},
        // Visits without VPart money.
        {"only IPart lines: the visit takes the IPart's category",
         0,
         "1970-05-01",
         "2004-03-10",
         {i("13010", 10000), gen("ZZ", 5000)},
         "v=0/0/0/0/0/0 i=2000/8000/0/10000/0/1 t=2000/8000/0/5000/10000/0/1"},
        {"only uninsured lines: general amount rounded to 10 won, half up",
         0,
         "1970-05-01",
         "2004-03-10",
         {gen("ZZ", 12000), gen("ZZ", 345)},
         "v=0/0/0/0/0/0 i=0/0/0/0/0/0 t=0/0/0/12350/0/0/0"},
        {"full pay under health insurance: 13 codes outside the add ratio",
         0,
         "1970-05-01",
         "2004-03-10",
         {full("13010", 1000), full("40011", 1000)},
         "v=0/0/0/0/0/0 i=0/0/0/0/0/0 t=0/0/0/2150/0/0/0"},
        {"full pay under medical aid, an insured full-pay line too",
         1,
         "1970-05-01",
         "2004-03-10",
         {full("13010", 1000), full("40011", 1000, 1)},
         "v=0/0/0/0/0/0 i=0/0/0/0/0/0 t=0/0/0/2110/0/0/0"},
        {"uninsured 20 per cent and 50 per cent lines count nowhere",
         0,
         "1970-05-01",
         "2004-03-10",
         {L{0, 20, 3, "40011", 5000}, L{1, 50, 3, "40011", 5000}},
         "v=0/0/0/0/0/0 i=0/0/0/0/0/0 t=0/0/0/0/0/0/0"},
        // Which lines are outside the add ratio.
        {"VPart: herbs, every 1 code and K codes are not added",
         0,
         "1970-05-01",
         "2004-03-10",
         {herb(3000, 5), v("13010", 1000), v("10100", 1000), v("K001", 1000), v("20000", 1000),
          v("30000", 1000), v("ZZ", 1000)},
         "v=3000/6450/0/6000/3000/2 i=0/0/0/0/0/0 t=3000/6450/0/0/6000/3000/2"},
        {"IPart: only 13 codes are not added",
         0,
         "1970-05-01",
         "2004-03-10",
         {i("13010", 1000), i("10100", 1000), i("K001", 1000)}, // 1000 + 2300 = 3300
         "v=0/0/0/0/0/0 i=660/2640/0/1000/2000/1 t=660/2640/0/0/1000/2000/1"},
        {"analogous codes: 12Gubun 1 not added, other or unknown added",
         0,
         "1970-05-01",
         "2004-03-10",
         {v("J1", 1000), v("J2x", 1000), v("J99", 1000), v("J", 1000)},
         "v=3000/1450/0/1000/3000/2 i=0/0/0/0/0/0 t=3000/1450/0/0/1000/3000/2"},
        // Null columns.
        {"Null patient share counts as 0, Null amount as 0",
         0,
         "1970-05-01",
         "2004-03-10",
         {L{1, QVariant(), 3, "10100", 10000}, L{1, 0, 3, "10100", QVariant()}},
         "v=3000/7000/0/10000/0/2 i=0/0/0/0/0/0 t=3000/7000/0/0/10000/0/2"},
        {"Null InsuYes: only a full-pay line counts",
         0,
         "1970-05-01",
         "2004-03-10",
         {L{QVariant(), 100, 3, "13010", 1000}, L{QVariant(), 0, 3, "10100", 5000},
          L{QVariant(), 20, 3, "13010", 5000}},
         "v=0/0/0/0/0/0 i=0/0/0/0/0/0 t=0/0/0/1000/0/0/0"},
        {"a line without a code does not hide the lines after it",
         0,
         "1970-05-01",
         "2004-03-10",
         {L{1, 0, 3, QVariant(), 1000}, L{0, 100, 3, QVariant(), 1000}, v("10100", 10000),
          full("13010", 1000)},
         "v=3000/8150/0/10000/1000/2 i=0/0/0/0/0/0 t=3000/8150/0/2150/10000/1000/2"},
        // Negative lines: rounding halves away from zero, cutting toward zero.
        {"negative amounts",
         0,
         "1970-05-01",
         "2004-03-10",
         {v("10100", -10005), gen("ZZ", -12345)},
         "v=3000/-13000/0/-10005/0/2 i=0/0/0/0/0/0 t=3000/-13000/0/-12350/-10005/0/2"},
    };
    // Analogous codes 1 and 2 are set once for all cases; the Detail and Receipt deletes below do
    // not touch them.
    junYong(1, "1");
    junYong(2, "2");
    for (const CalcuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears the lines and receipts, so only its own lines and a freshly inserted
        // receipt row are compared.
        run(QStringLiteral("DELETE FROM Detail"));
        run(QStringLiteral("DELETE FROM Receipt"));
        const qint32 pk =
            patient(QStringLiteral("환자"), QStringLiteral("0001"),
                    *c.birth ? QVariant(QString::fromLatin1(c.birth)) : QVariant(), c.grade);
        const QString date = QString::fromLatin1(c.date);
        lines(pk, date, c.lines);
        ASSERT_TRUE(calcu(pk, date));
        EXPECT_EQ(money(pk, date), QStringList{QString::fromLatin1(c.expected)});
    }
}

TEST_F(TreatMoneyCalcu, WelfareClinicPricesTheVPartByTheWelfareFee) {
    setWelfare();
    welfareFee(QStringLiteral("16303"), 12000);
    welfareFee(QStringLiteral("16300"), 9000);
    const qint32 insured = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    const qint32 aid = patient(QStringLiteral("나"), QStringLiteral("2"), "1970-05-01", 1);
    for (qint32 pk : {insured, aid})
        lines(pk, "2004-03-10",
              {v("10100", 30000), v("40011", 8000), v("J2", 500), i("40011", 10000)});
    junYong(2, "2");

    ASSERT_TRUE(calcu(insured, "2004-03-10"));
    ASSERT_TRUE(calcu(aid, "2004-03-10"));
    // The welfare fee replaces the VPart sums; the IPart keeps its lines.
    EXPECT_EQ(money(insured, "2004-03-10"),
              QStringList{"v=3000/9000/0/12000/0/2 i=2300/9200/0/0/10000/1 "
                          "t=5300/18200/0/0/12000/10000/2"});
    EXPECT_EQ(money(aid, "2004-03-10"),
              QStringList{"v=0/9000/0/9000/0/3 i=0/11100/0/0/10000/3 t=0/20100/0/0/9000/10000/3"});
    // A successful welfare lookup shows no message.
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST_F(TreatMoneyCalcu, WelfareClinicWithoutAFeeOnTheDateKeepsTheLines) {
    setWelfare();
    // The only priced row begins in 2005, so it does not cover the 2004 visit.
    welfareFee(QStringLiteral("16303"), 12000, "2005-01-01", "2010-12-31");
    {
        // A price row without a price is no price either.
        QString error;
        ASSERT_TRUE(SqlUtil::exec(insuPx.db(),
                                  QStringLiteral("INSERT INTO InsuSanjung (Code, TxMoney, "
                                                 "StartDate, EndDate) VALUES ('16303', NULL, "
                                                 "'2004-01-01', '2004-12-31')"),
                                  {}, &error))
            << error.toStdString();
    }
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    lines(pk, "2004-03-10", {v("10100", 10000)});
    ASSERT_TRUE(calcu(pk, "2004-03-10"));
    EXPECT_EQ(money(pk, "2004-03-10"),
              QStringList{"v=3000/7000/0/10000/0/2 i=0/0/0/0/0/0 t=3000/7000/0/0/10000/0/2"});
}

TEST_F(TreatMoneyCalcu, UnreadableWelfareFlagWarnsAndCountsAsNotWelfare) {
    welfareFee(QStringLiteral("16303"), 12000);
    // Dropping the settings table makes the welfare flag unreadable; the expected result is the
    // ordinary pricing plus one warning.
    run(QStringLiteral("DROP TABLE t_HospSetup"));
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    lines(pk, "2004-03-10", {v("10100", 10000)});
    ASSERT_TRUE(calcu(pk, "2004-03-10"));
    EXPECT_EQ(money(pk, "2004-03-10"),
              QStringList{"v=3000/7000/0/10000/0/2 i=0/0/0/0/0/0 t=3000/7000/0/0/10000/0/2"});
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown()[0].title, QStringLiteral("사회복지법인 여부 확인"));
}

TEST_F(TreatMoneyCalcu, UnknownGradeOrAnalogousCodesFallBack) {
    // Without the clinic-codes connection an analogous code counts as added.
    modGlobal::cnInsuUsPx = QSqlDatabase();
    junYong(1, "1");
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01", 2);
    // Grade 7 is no known medical-aid grade, so the patient is expected to be handled as health
    // insurance, flat share and type 2.
    run(QStringLiteral("UPDATE Customer SET insu_boho_type='7'")); // no known grade: insurance
    lines(pk, "2004-03-10", {v("J1", 10000)});
    ASSERT_TRUE(calcu(pk, "2004-03-10"));
    EXPECT_EQ(money(pk, "2004-03-10"),
              QStringList{"v=3000/8500/0/0/10000/2 i=0/0/0/0/0/0 t=3000/8500/0/0/0/10000/2"});
}

TEST_F(TreatMoneyCalcu, FirstCalculationInsertsSecondRewrites) {
    // The apostrophes in the name and chart number check that both are written as data, not
    // spliced into the SQL text.
    const qint32 pk = patient(QStringLiteral("O'Brien"), QStringLiteral("A'7"), "1970-05-01");
    lines(pk, "2004-03-10", {v("10100", 10000)});
    ASSERT_TRUE(calcu(pk, "2004-03-10"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Customer_PK, Customer_Name, TxDate, SN, HandWrite, "
                                  "VERSION, MisuMoney FROM Receipt")),
              QStringList{QStringLiteral("%1|O'Brien|2004-03-10|A'7|0|1|0").arg(pk)});

    // Kept by a rewrite: name and chart number of the first write, the hand-written flag, the
    // outstanding amount and the key. Replaced: every amount, the categories and the version.
    run(QStringLiteral("UPDATE Receipt SET HandWrite=1, MisuMoney=700, VERSION=2, "
                       "Bonin_Money=99999"));
    run(QStringLiteral("UPDATE Customer SET name='새 이름', sn='B9'"));
    const QString key = rows(QStringLiteral("SELECT Receipt_PK FROM Receipt")).value(0);
    run(QStringLiteral("DELETE FROM Detail"));
    lines(pk, "2004-03-10", {v("10100", 20000)});
    ASSERT_TRUE(calcu(pk, "2004-03-10"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Receipt_PK, Customer_Name, SN, HandWrite, VERSION, "
                                  "MisuMoney FROM Receipt")),
              QStringList{key + QStringLiteral("|O'Brien|A'7|1|1|700")});
    EXPECT_EQ(money(pk, "2004-03-10"),
              QStringList{"v=6000/14000/0/20000/0/1 i=0/0/0/0/0/0 t=6000/14000/0/0/20000/0/1"});
}

TEST_F(TreatMoneyCalcu, RecalculationClearsTheMonthsMark) {
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    lines(pk, "2004-03-10", {v("10100", 10000)});
    ASSERT_TRUE(calcu(pk, "2004-03-10"));
    // Marks March 2004 as recalculated, so the recalculation below can be checked to remove that
    // mark.
    ASSERT_TRUE(clsTreatMoney::TM_MarkRecalculated(2004, 3));
    ASSERT_TRUE(clsTreatMoney::TM_IsRecalculated(2004, 3));
    ASSERT_TRUE(calcu(pk, "2004-03-10"));
    EXPECT_FALSE(clsTreatMoney::TM_IsRecalculated(2004, 3));
}

TEST_F(TreatMoneyCalcu, VisitWithoutLinesIsWrittenWithZeros) {
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    const QString zero = QStringLiteral("v=0/0/0/0/0/0 i=0/0/0/0/0/0 t=0/0/0/0/0/0/0");
    // A visit with no lines still gets a receipt row, with every amount zero.
    ASSERT_TRUE(calcu(pk, "2004-03-10"));
    EXPECT_EQ(money(pk, "2004-03-10"), QStringList{zero});

    lines(pk, "2004-03-11", {v("10100", 10000)});
    ASSERT_TRUE(calcu(pk, "2004-03-11"));
    run(QStringLiteral("DELETE FROM Detail"));
    // Recalculating after the lines are gone overwrites the earlier amounts with zeros rather than
    // leaving them.
    ASSERT_TRUE(calcu(pk, "2004-03-11"));
    EXPECT_EQ(money(pk, "2004-03-11"), QStringList{zero});

    // A patient that does not exist: health insurance, no name or chart number.
    ASSERT_TRUE(calcu(4711, "2004-03-12"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Customer_Name, SN FROM Receipt WHERE Customer_PK=4711")),
              QStringList{QStringLiteral("|")});
}

TEST_F(TreatMoneyCalcu, TwoRowsOfAVisitAreBothRewritten) {
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    // Two receipt rows already exist for the same visit, with different dummy amounts.
    receipt(pk, "2004-03-10", {1, 1, 1}, {});
    receipt(pk, "2004-03-10", {2, 2, 2}, {});
    lines(pk, "2004-03-10", {v("10100", 10000)});
    ASSERT_TRUE(calcu(pk, "2004-03-10"));
    const QString written = QStringLiteral("v=3000/7000/0/10000/0/2 i=0/0/0/0/0/0 "
                                           "t=3000/7000/0/0/10000/0/2");
    // Both rows get the same newly calculated amounts; neither is removed or left as it was.
    EXPECT_EQ(money(pk, "2004-03-10"), (QStringList{written, written}));
}

TEST_F(TreatMoneyCalcu, FailuresWriteNothing) {
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    lines(pk, "2004-03-10", {v("10100", 10000)});
    // The 2004-03-11 visit already has a receipt, so its calculation takes the update path while
    // 2004-03-10 takes the insert path.
    receipt(pk, "2004-03-11", {1500, 3000, 0}, {});
    lines(pk, "2004-03-11", {v("10100", 10000)});
    // The receipt table is captured before the failures, so every failed attempt below can be
    // checked to have left it unchanged.
    const QStringList before = snapshot({QStringLiteral("Receipt")});

    // The insert or the update refused: false, the receipts as they were.
    failOn(QStringLiteral("Receipt"), QStringLiteral("INSERT"));
    failOn(QStringLiteral("Receipt"), QStringLiteral("UPDATE"));
    EXPECT_FALSE(calcu(pk, "2004-03-10"));
    EXPECT_FALSE(calcu(pk, "2004-03-11"));
    EXPECT_EQ(snapshot({QStringLiteral("Receipt")}), before);
    run(QStringLiteral("DROP TRIGGER fail_Receipt_INSERT"));
    run(QStringLiteral("DROP TRIGGER fail_Receipt_UPDATE"));

    // A date that is no date.
    EXPECT_FALSE(
        clsTreatMoney::TM_CalcuAndWrite(db(), QSqlDatabase(), QSqlDatabase(), pk, QDate()));
    // The lines cannot be read: no module-wide connection, or no Detail table.
    modGlobal::cnMaster = QSqlDatabase();
    EXPECT_FALSE(calcu(pk, "2004-03-10"));
    modGlobal::cnMaster = db();
    run(QStringLiteral("ALTER TABLE Detail RENAME TO Detail_gone"));
    EXPECT_FALSE(calcu(pk, "2004-03-10"));
    // The receipt's connection is closed.
    run(QStringLiteral("ALTER TABLE Detail_gone RENAME TO Detail"));
    // With an invalid receipt connection nothing can be written even though the lines are
    // readable.
    EXPECT_FALSE(clsTreatMoney::TM_CalcuAndWrite(QSqlDatabase(), QSqlDatabase(), QSqlDatabase(), pk,
                                                 day("2004-03-10")));
    EXPECT_EQ(snapshot({QStringLiteral("Receipt")}), before);
}

TEST_F(TreatMoneyCalcu, ExistReceipt) {
    QString type = QStringLiteral("x");
    // With no receipt for the day the result is false and the type is cleared to an empty string.
    EXPECT_FALSE(clsTreatMoney::TM_ExistReceipt(db(), 1, day("2004-03-10"), type));
    EXPECT_EQ(type, QString());

    run(QStringLiteral("INSERT INTO Receipt (Customer_PK, TxDate, Calcu_Type) VALUES "
                       "(1, '2004-03-10', '4'), (1, '2004-03-10', '1'), (1, '2004-03-11', NULL)"));
    EXPECT_TRUE(clsTreatMoney::TM_ExistReceipt(db(), 1, day("2004-03-10"), type));
    // Of two receipts for the day, the type of the one inserted first, 4, is returned.
    EXPECT_EQ(type, QStringLiteral("4"));
    type = QStringLiteral("x");
    EXPECT_TRUE(clsTreatMoney::TM_ExistReceipt(db(), 1, day("2004-03-11"), type));
    // A Null Calcu_Type still counts as an existing receipt and yields an empty type.
    EXPECT_EQ(type, QString());

    // Unlike the calculation, which reports false, an invalid connection or a missing Receipt
    // table makes TM_ExistReceipt throw DatabaseError.
    EXPECT_THROW(clsTreatMoney::TM_ExistReceipt(QSqlDatabase(), 1, day("2004-03-10"), type),
                 DatabaseError);
    run(QStringLiteral("DROP TABLE Receipt"));
    EXPECT_THROW(clsTreatMoney::TM_ExistReceipt(db(), 1, day("2004-03-10"), type), DatabaseError);
}
