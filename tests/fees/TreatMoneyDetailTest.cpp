/*
 * Checks clsTreatMoney::TM_CalcuDetail, which sums a patient's lines for one day into per-category
 * amounts and also reads the shares stored on that day's Receipt row. Each test writes lines or a
 * receipt through the FeeClinic fixture, calls the function through detail() and compares the
 * outputs as the two strings from categories() and shares(). Every Breakdown field starts at 99,
 * so an output the function never writes can be told apart from a written 0. The case table
 * carries worked amounts for the add ratio, rounding and the days and night marks.
 */
#include "FeeClinicFixture.h"

// A visit broken down by treatment category, with the stored shares of its receipt.
class TreatMoneyDetail : public FeeClinic {
protected:
    struct Breakdown {
        float jinChal = 99, drug = 99, treat = 99, test = 99, etc = 99, genDrug = 99, genEtc = 99;
        float jiJinchal = 99, jiTreat = 99, jiTest = 99, jiEtc = 99;
        float bonIn = 99, cheongGu = 99, handicap = 99, general = 99;
        // treatCount, yagan and bonin100 are the outputs passed by address, which a caller may
        // leave out.
        int treatCount = 99, yagan = 99;
        float bonin100 = 99;

        // "JinChal/Drug/Treat/Test/Etc gen=GenDrug/GenEtc/General full=Bonin100 days=TreatCount
        // night=YaganHuil"
        QString categories() const {
            return QStringLiteral("%1/%2/%3/%4/%5 gen=%6/%7/%8 full=%9 days=%10 night=%11")
                .arg(jinChal)
                .arg(drug)
                .arg(treat)
                .arg(test)
                .arg(etc)
                .arg(genDrug)
                .arg(genEtc)
                .arg(general)
                .arg(bonin100)
                .arg(treatCount)
                .arg(yagan);
        }
        // Every case in CategoriesOfTheLines expects these all 0, because no Receipt row is
        // written there.
        QString shares() const {
            return QStringLiteral("%1/%2/%3 ji=%4/%5/%6/%7")
                .arg(bonIn)
                .arg(cheongGu)
                .arg(handicap)
                .arg(jiJinchal)
                .arg(jiTreat)
                .arg(jiTest)
                .arg(jiEtc);
        }
    };

    // Passes every output, including the addresses of the three optional ones, and returns whether
    // the query succeeded.
    bool detail(QSqlDatabase cn, qint32 pk, const QString& date, Breakdown& b) {
        return clsTreatMoney::TM_CalcuDetail(cn, pk, day(date), b.jinChal, b.drug, b.treat, b.test,
                                             b.etc, b.genDrug, b.genEtc, b.jiJinchal, b.jiTreat,
                                             b.jiTest, b.jiEtc, b.bonIn, b.cheongGu, b.handicap,
                                             b.general, &b.treatCount, &b.yagan, &b.bonin100);
    }
};

// grade goes to patient(): 0 for the health insurance cases and 2 for the medical aid one.
struct DetailCase {
    const char* name;
    int grade;
    std::vector<FeeClinic::Line> lines;
    const char* expected; // Breakdown::categories
};

// A 40011 line of 10000 becomes 11500 under grade 0 and 11100 under grade 2. For the full-pay
// pair, 1000 + 1001 × 1.15 = 2151.15 comes out as 2150 after a single rounding to 10 won.
TEST_F(TreatMoneyDetail, CategoriesOfTheLines) {
    using L = FeeClinic::Line;
    // Of herbal lines with 7, 1 and 3 days, the 1-day line does not set the days, so days ends at
    // 3. Uninsured 345 + 12000 = 12345 is rounded to 12350 only when no insured money is present.
    const DetailCase cases[] = {
        {"no lines: everything 0", 0, {}, "0/0/0/0/0 gen=0/0/0 full=0 days=0 night=0"},
        {"insured herbs and a consultation",
         0,
         {herb(20000, 7), v("10100", 9000)},
         "9000/20000/0/0/0 gen=0/0/0 full=0 days=7 night=0"},
        {"a later herbal line of one day keeps the days",
         0,
         {herb(20000, 7), herb(1000, 1), herb(500, 3)},
         "0/21500/0/0/0 gen=0/0/0 full=0 days=3 night=0"},
        {"treatment with the add ratio under health insurance",
         0,
         {v("40011", 10000)},
         "0/0/11500/0/0 gen=0/0/0 full=0 days=1 night=0"},
        {"treatment with the add ratio under medical aid",
         2,
         {v("40011", 10000)},
         "0/0/11100/0/0 gen=0/0/0 full=0 days=1 night=0"},
        {"tests and drug codes with the add ratio, herbs without",
         0,
         {v("20000", 1000), v("30000", 1000), herb(2000, 1)},
         "0/3150/0/1150/0 gen=0/0/0 full=0 days=1 night=0"},
        {"K and analogous codes in other: 12Gubun 1 without the add ratio",
         0,
         {v("K001", 1000), v("J1", 1000), v("J2", 1000), v("J77", 1000)},
         "0/0/0/0/4300 gen=0/0/0 full=0 days=1 night=0"},
        {"unknown family and a line without a code",
         0,
         {v("ZZ", 5000), L{1, 0, 3, QVariant(), 700}},
         "0/0/0/0/700 gen=0/0/0 full=0 days=1 night=0"},
        {"IPart lines count in their category",
         0,
         {i("13010", 1000), i("40011", 1000)},
         "1000/0/1150/0/0 gen=0/0/0 full=0 days=1 night=0"},
        {"night consultation: 8 characters, 7th character 1",
         0,
         {v("1010001X", 1000)},
         "1000/0/0/0/0 gen=0/0/0 full=0 days=1 night=1"},
        {"holiday treatment: 8 characters, 7th character 5",
         0,
         {v("4001005X", 1000)},
         "0/0/1150/0/0 gen=0/0/0 full=0 days=1 night=2"},
        {"7 or 9 characters, or a test code, carry no night mark",
         0,
         {v("1000001", 1000), v("400000100", 1000), v("2000001X", 1000)},
         "1000/0/1150/1150/0 gen=0/0/0 full=0 days=1 night=0"},
        {"an insured full-pay line counts in its category",
         0,
         {full("40011", 1000, 1)},
         "0/0/1150/0/0 gen=0/0/0 full=0 days=1 night=0"},
        {"uninsured full-pay lines: one rounding to 10 won",
         0,
         {full("13010", 1000), full("40011", 1001)},
         "0/0/0/0/0 gen=0/0/0 full=2150 days=1 night=0"},
        {"uninsured full-pay line without a code: outside the add ratio",
         0,
         {L{0, 100, 3, QVariant(), 1000}},
         "0/0/0/0/0 gen=0/0/0 full=1000 days=1 night=0"},
        {"only uninsured lines: general rounded to 10 won",
         0,
         {gen("ZZ", 12000), herb(345, 3, 0)},
         "0/0/0/0/0 gen=345/12000/12350 full=0 days=1 night=0"},
        {"uninsured lines beside insured money: general rounded to the won",
         0,
         {gen("ZZ", 12000), herb(345, 3, 0), v("10100", 1000)},
         "1000/0/0/0/0 gen=345/12000/12345 full=0 days=1 night=0"},
        {"Null InsuYes counts as uninsured, a Null amount as 0",
         0,
         {L{QVariant(), 0, 3, "ZZ", 500}, L{0, 0, 3, "ZZ", QVariant()}},
         "0/0/0/0/0 gen=0/500/500 full=0 days=1 night=0"},
    };
    junYong(1, "1");
    junYong(2, "2");
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case also gets a fresh patient, but the Detail table is shared, so the lines of
        // earlier cases are cleared first.
        run(QStringLiteral("DELETE FROM Detail"));
        const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01", c.grade);
        lines(pk, "2004-03-10", c.lines);
        Breakdown b;
        ASSERT_TRUE(detail(db(), pk, "2004-03-10", b));
        EXPECT_EQ(b.categories(), QString::fromLatin1(c.expected));
        EXPECT_EQ(b.shares(), QStringLiteral("0/0/0 ji=0/0/0/0"));
    }
}

// The shares 1500/3000/750 come back from the Receipt row both when the day has no lines and when
// it has a 9000 consultation line; the ji values stay 0.
TEST_F(TreatMoneyDetail, StoredSharesComeFromTheReceipt) {
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    run(QStringLiteral("INSERT INTO Receipt (Customer_PK, TxDate, Bonin_Money, CheongGu_Money, "
                       "Handicap_Money) VALUES (?, '2004-03-10', 1500, 3000, 750)"),
        {pk});
    Breakdown empty;
    ASSERT_TRUE(detail(db(), pk, "2004-03-10", empty));
    EXPECT_EQ(empty.shares(), QStringLiteral("1500/3000/750 ji=0/0/0/0"));

    lines(pk, "2004-03-10", {v("10100", 9000)});
    Breakdown b;
    ASSERT_TRUE(detail(db(), pk, "2004-03-10", b));
    EXPECT_EQ(b.shares(), QStringLiteral("1500/3000/750 ji=0/0/0/0"));
    // The same outputs again give the same values.
    const QString first = b.categories() + b.shares();
    // Reusing the filled b shows that the outputs are assigned, not added to; adding would turn
    // the 9000 consultation into 18000.
    ASSERT_TRUE(detail(db(), pk, "2004-03-10", b));
    EXPECT_EQ(b.categories() + b.shares(), first);
}

// With the welfare setting on, the consultation shows as 12000 for the insured patient and 9000
// for the grade 2 one. The herbal, treatment, J2 and test lines drop out of every insured
// category. The uninsured 500 stays in genEtc and general, and days and night read 1 and 0 despite
// the 7-day herbs and the night code.
TEST_F(TreatMoneyDetail, WelfareClinicShowsOnlyTheWelfareFee) {
    setWelfare();
    welfareFee(QStringLiteral("16303"), 12000);
    welfareFee(QStringLiteral("16300"), 9000);
    junYong(2, "2");
    const qint32 insured = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    const qint32 aid = patient(QStringLiteral("나"), QStringLiteral("2"), "1970-05-01", 2);
    const std::vector<Line> visit = {herb(20000, 7), v("1010001X", 9000), v("40011", 1000),
                                     v("J2", 1000),  i("20000", 1000),    gen("ZZ", 500)};
    lines(insured, "2004-03-10", visit);
    lines(aid, "2004-03-10", visit);
    Breakdown b;
    ASSERT_TRUE(detail(db(), insured, "2004-03-10", b));
    EXPECT_EQ(b.categories(), QStringLiteral("12000/0/0/0/0 gen=0/500/500 full=0 days=1 night=0"));
    ASSERT_TRUE(detail(db(), aid, "2004-03-10", b));
    EXPECT_EQ(b.categories(), QStringLiteral("9000/0/0/0/0 gen=0/500/500 full=0 days=1 night=0"));
}

// Without the three address arguments the rest is still filled. The uninsured full-pay 40011 line
// goes to none of the filled fields, so treat stays 0, while full, days and night keep 99.
TEST_F(TreatMoneyDetail, OptionalOutputsMayBeLeftOut) {
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    lines(pk, "2004-03-10", {herb(20000, 7), full("40011", 1000)});
    Breakdown b;
    EXPECT_TRUE(clsTreatMoney::TM_CalcuDetail(
        db(), pk, day("2004-03-10"), b.jinChal, b.drug, b.treat, b.test, b.etc, b.genDrug, b.genEtc,
        b.jiJinchal, b.jiTreat, b.jiTest, b.jiEtc, b.bonIn, b.cheongGu, b.handicap, b.general));
    EXPECT_EQ(b.categories(), QStringLiteral("0/20000/0/0/0 gen=0/0/0 full=99 days=99 night=99"));
}

// Neither a missing Detail table nor a default, unopened QSqlDatabase writes any output: every
// field still equals a fresh Breakdown's 99.
TEST_F(TreatMoneyDetail, FailedQueryLeavesEveryOutput) {
    const qint32 pk = patient(QStringLiteral("가"), QStringLiteral("1"), "1970-05-01");
    run(QStringLiteral("DROP TABLE Detail"));
    Breakdown b;
    EXPECT_FALSE(detail(db(), pk, "2004-03-10", b));
    EXPECT_FALSE(detail(QSqlDatabase(), pk, "2004-03-10", b));
    EXPECT_EQ(b.categories() + b.shares(), Breakdown().categories() + Breakdown().shares());
}
