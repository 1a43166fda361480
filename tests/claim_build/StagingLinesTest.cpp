// Treatment-line staging: T_Gamma rows, the insurance-code classifier, acupuncture points and
// the lines paid in full.
#include "claim_build/StagingTestFixture.h"

using StagingLines = StagingFixture;

// Each case stages one line with only its insurance code, and staged row i must match case i. The
// t_JunYong row with JY_Serial 12 is what gives "J12" 항번호 "03", 목번호 "05" and 타입12구분 "2", taken
// from its JY_Hang, JY_Mok and JY_12Gubun. "J999" and "Jx" find no row and keep only 코드구분 "B".
TEST_F(StagingLines, InsuranceCodesAreClassified) {
    run(insuUsPx.db(), QStringLiteral("INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_Sanchul, "
                                      "JY_12Gubun, JY_Hang, JY_Mok) VALUES (12, '준용', "
                                      "'산출', '2', '03', '05')"));
    addCustomer(QStringLiteral("가"), 1);
    addReceipt(StagingReceipt());
    struct Case {
        QString code;
        // Holds the four columns in the order the SELECT below lists them after InsuCode.
        QStringList expected; // 항번호, 목번호, 코드구분, 타입12구분
    };
    // Every line is classified afresh: a code no rule knows never carries the values of the
    // line before it.
    const QList<Case> cases = {
        {"10100", {"01", "01", "A", "1"}}, {"10200", {"01", "02", "A", "1"}},
        {"19999", {"01", "", "A", "1"}},   {"13100", {"01", "99", "A", "1"}},
        {"16303", {"01", "02", "A", "1"}}, {"20000", {"05", "01", "A", "2"}},
        {"30000", {"03", "02", "A", "2"}}, {"40300", {"04", "02", "A", "2"}},
        {"40310", {"04", "03", "A", "2"}}, {"40400", {"04", "99", "A", "2"}},
        {"45000", {"04", "04", "A", "2"}}, {"40011", {"04", "01", "A", "2"}},
        {"41000", {"04", "01", "A", "2"}}, {"B0001", {"03", "01", "C", "1"}},
        {"C12", {"03", "01", "C", "1"}},   {"K0001", {"04", "99", "H", "1"}},
        {"X100", {"", "", "", ""}},        {"J12", {"03", "05", "B", "2"}},
        {"J999", {"", "", "B", ""}},       {"Jx", {"", "", "B", ""}},
        {"b0001", {"", "", "", ""}},       {"", {"", "", "", ""}},
    };
    // Lines are added in case order, and the comparison relies on Detail_PK following that order.
    for (const Case& c : cases) {
        StagingLine l;
        l.insuCode = c.code;
        addLine(l);
    }
    startBuild();
    // ASSERT rather than EXPECT, because with a failed step there are no rows worth comparing.
    ASSERT_TRUE(builder->ET_MakeGamma());
    const auto got = staged(QStringLiteral(
        "SELECT InsuCode, 항번호, 목번호, 코드구분, 타입12구분 FROM T_Gamma ORDER BY Detail_PK"));
    ASSERT_EQ(got.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(got[i][0].toString(), cases[i].code);
        // mid(1) drops InsuCode, already compared just above; the streamed code names the failing
        // case in the output.
        EXPECT_EQ(asTexts(got[i]).mid(1), cases[i].expected) << cases[i].code.toStdString();
    }
}

// Patient 1's receipt claims both rate parts, under Calcu_Type "1" and "2". Patient 2's outpatient
// part is "0", and only its inpatient part "5" is claimed. The six lines cover share 0, share 20,
// uninsured share 100, a herbal line, a needling line and an insured share-100 line.
TEST_F(StagingLines, LinesOfBothRatePartsAndThoseMadeInFull) {
    addCustomer(QStringLiteral("가"), 1);
    addCustomer(QStringLiteral("나"), 2);
    // Patient 1: both parts of the visit belong to the claim.
    StagingReceipt both;
    both.vCalcuType = QStringLiteral("1");
    both.iCalcuType = QStringLiteral("2");
    addReceipt(both);
    // Patient 2: only the inpatient-rate part belongs to it.
    StagingReceipt onlyI;
    onlyI.customerPk = 2;
    onlyI.vCalcuType = QStringLiteral("0");
    onlyI.iCalcuType = QStringLiteral("5");
    addReceipt(onlyI);

    // l is reused, so each later line keeps every field not reset before its addLine.
    StagingLine l;
    l.insuCode = QStringLiteral("20000");
    const qint32 ordinary = addLine(l);
    // A share of 20 moves the line into the inpatient-rate part: it is staged with Treat_Type 1
    // and Calcu_Type "2".
    l.boninPercent = 20;
    const qint32 inpatient = addLine(l);
    // Uninsured with share 100 is still staged, in the outpatient-rate part with InsuYes 0.
    l.boninPercent = 100;
    l.insuYes = 0;
    const qint32 paidInFull = addLine(l);
    l.insuYes = 1;
    l.boninPercent = 0;
    l.isDrug = 1;
    l.insuCode = QStringLiteral("B0001");
    // Only this IsDrug 1 line keeps its count of 7. The needling line and patient 2's line carry
    // txCount 3 yet are staged with TxCount 1.
    l.txCount = 7;
    const qint32 herbal = addLine(l);
    l.isDrug = 2;
    l.insuCode = QStringLiteral("40300");
    l.txCount = 3;
    const qint32 needling = addLine(l);
    // Still insured (insuYes 1) with a share of 100: the row expects Treat_Type 1 and patient 2's
    // inpatient Calcu_Type "5".
    l.customerPk = 2;
    l.isDrug = 3;
    l.insuCode = QStringLiteral("30000");
    l.boninPercent = 100;
    const qint32 fullOfTwo = addLine(l);

    startBuild();
    ASSERT_TRUE(builder->ET_MakeGamma());
    // Ordering by Treat_Type first lists every outpatient-rate row before the two inpatient-rate
    // rows.
    EXPECT_EQ(staged(QStringLiteral("SELECT Detail_PK, Customer_PK, Calcu_Type, Treat_Type, "
                                    "TxCount, InsuYes, BoninPercent FROM T_Gamma "
                                    "ORDER BY Treat_Type, Detail_PK")),
              (QList<QVariantList>{{ordinary, 1, "1", 0, 1, 1, 0},
                                   {paidInFull, 1, "1", 0, 1, 0, 100},
                                   {herbal, 1, "1", 0, 7, 1, 0},
                                   {needling, 1, "1", 0, 1, 1, 0},
                                   {inpatient, 1, "2", 1, 1, 1, 20},
                                   {fullOfTwo, 2, "5", 1, 1, 1, 100}}));
    // Both passes: 4 outpatient-rate lines, then 3 inpatient-rate lines (one skipped).
    EXPECT_EQ(maxInfo, (QList<int>{4, 3}));
    // The current counter restarts at 1 for the second pass, so progress is counted per pass. The
    // two passes count 7 lines while 6 rows are staged.
    EXPECT_EQ(currentInfo, (QList<int>{1, 2, 3, 4, 1, 2, 3}));
}

// A fully filled line is followed by one whose fields are all empty. The second row must come out
// empty or zero rather than repeat 요통, 900, "20:00" or the 05/01 classification of the first.
TEST_F(StagingLines, EmptyFieldsGiveEmptyValuesNotThoseOfTheLineBefore) {
    addCustomer(QStringLiteral("가"), 1);
    addReceipt(StagingReceipt());
    StagingLine full;
    full.insuCode = QStringLiteral("20000");
    full.dxName = QStringLiteral("요통");
    full.pxName = QStringLiteral("침술");
    full.txMoney = 900;
    full.dayTu = 2;
    full.txTime = QStringLiteral("20:00");
    addLine(full);
    StagingLine empty;
    // QVariant().toString() yields an empty QString, since insuCode is a string field and cannot
    // hold a QVariant.
    empty.insuCode = QVariant().toString();
    empty.dxName = QVariant();
    empty.pxName = QVariant();
    empty.txMoney = QVariant();
    empty.dayTu = QVariant();
    empty.isDrug = QVariant();
    empty.txTime = QVariant();
    empty.boninPercent = QVariant(); // an empty share counts as share 0: staged, not dropped
    addLine(empty);
    // Forces the second line's stored code to a real NULL, whatever addLine wrote for the empty
    // string.
    run(master.db(), QStringLiteral("UPDATE Detail SET InsuCode=NULL WHERE Detail_PK=2"));

    startBuild();
    ASSERT_TRUE(builder->ET_MakeGamma());
    const auto got = staged(QStringLiteral(
        "SELECT InsuCode, DxName, PxName, TxMoney, DAYTU, IsDrug, TxTime, 항번호, 목번호, "
        "코드구분, 타입12구분, BoninPercent, Treat_Type FROM T_Gamma ORDER BY Detail_PK"));
    ASSERT_EQ(got.size(), 2);
    // IsDrug "3" comes from StagingLine's default. "20000" classifies as 05/01/A/2, as in the
    // classifier cases.
    EXPECT_EQ(asTexts(got[0]), (QStringList{"20000", "요통", "침술", "900", "2", "3", "20:00", "05",
                                            "01", "A", "2", "0", "0"}));
    // Numeric columns read back 0, and every text and classification column comes back empty.
    EXPECT_EQ(asTexts(got[1]),
              (QStringList{"", "", "", "0", "0", "0", "", "", "", "", "", "0", "0"}));
}

// Points are stored as 합곡, 족삼리, 없는혈, 태충. ContentsName lists all four names sorted and
// comma-joined. ContentsCode joins, with no separator and in that sorted order, the codes of the
// three known names: ST36, LR3, LI4. The unknown 없는혈 adds a name but no code.
TEST_F(StagingLines, AcupuncturePointsAreSortedAndCoded) {
    run(insuPx.db(), QStringLiteral("INSERT INTO InsuPoint (Point_PK, PointName, PointCode) VALUES "
                                    "(1, '족삼리', 'ST36'), (2, '태충', 'LR3'), "
                                    "(3, '합곡', 'LI4')"));
    addCustomer(QStringLiteral("가"), 1);
    addReceipt(StagingReceipt());
    StagingLine l;
    l.isDrug = 2;
    l.insuCode = QStringLiteral("40011");
    const qint32 first = addLine(l);
    // Stored out of order, one name the fee schedule does not know.
    for (const char* name : {"합곡", "족삼리", "없는혈", "태충"})
        addPoint(first, QString::fromUtf8(name));
    // 40080 gets no point rows. 40010 and 40081 each get 합곡 yet stage empty ContentsName and
    // ContentsCode, while 40080A keeps its 태충 / LR3.
    l.insuCode = QStringLiteral("40080");
    const qint32 noPoints = addLine(l);
    for (const char* code : {"40010", "40081"}) {
        l.insuCode = QString::fromLatin1(code);
        addPoint(addLine(l), QStringLiteral("합곡"));
    }
    l.insuCode = QStringLiteral("40080A");
    addPoint(addLine(l), QStringLiteral("태충"));

    startBuild();
    ASSERT_TRUE(builder->ET_MakeGamma());
    EXPECT_EQ(
        staged(QStringLiteral("SELECT InsuCode, ContentsName, ContentsCode FROM T_Gamma "
                              "ORDER BY Detail_PK")),
        (QList<QVariantList>{{"40011", QStringLiteral("없는혈,족삼리,태충,합곡"), "ST36LR3LI4"},
                             {"40080", "", ""},
                             {"40010", "", ""},
                             {"40081", "", ""},
                             {"40080A", QStringLiteral("태충"), "LR3"}}));
    // noPoints only labels its line; Q_UNUSED keeps the compiler quiet about it.
    Q_UNUSED(noPoints);
}

// Three runs on one setup. First the points read fine. Then the InsuPoint table is gone. Then the
// SubDetail table is gone too. Each later run expects less to be staged.
TEST_F(StagingLines, PointsThatCannotBeReadStopTheStep) {
    run(insuPx.db(), QStringLiteral("INSERT INTO InsuPoint (Point_PK, PointName, PointCode) "
                                    "VALUES (1, '합곡', 'LI4')"));
    addCustomer(QStringLiteral("가"), 1);
    addReceipt(StagingReceipt());
    StagingLine l;
    // The line's TxMoney is left at StagingLine's default, which reads back as 1000 below.
    l.insuCode = QStringLiteral("20000");
    addLine(l);
    // A point line paid in full whose record lacks InsuYes and TxMoney: staged all the same.
    l.insuCode = QStringLiteral("40011");
    l.insuYes = QVariant();
    l.txMoney = QVariant();
    l.boninPercent = 100;
    addPoint(addLine(l), QStringLiteral("합곡"));
    l.insuCode = QStringLiteral("30000");
    l.insuYes = 1;
    l.txMoney = 100;
    l.boninPercent = 0;
    addLine(l);

    startBuild();
    // A point line whose record has no InsuYes and no TxMoney is staged with 0 for both.
    EXPECT_TRUE(builder->ET_MakeGamma());
    EXPECT_EQ(staged(QStringLiteral("SELECT InsuCode, ContentsName, ContentsCode, InsuYes, "
                                    "TxMoney FROM T_Gamma ORDER BY Detail_PK")),
              (QList<QVariantList>{{"20000", "", "", 1, 1000},
                                   {"40011", QStringLiteral("합곡"), "LI4", 0, 0},
                                   {"30000", "", "", 1, 100}}));

    // The fee schedule cannot be read for a point line: the step stops there, no message.
    run(insuPx.db(), QStringLiteral("DROP TABLE InsuPoint"));
    // After the rerun only the 20000 row is found. The rows of the first run are gone, and staging
    // stops at the point line before reaching 30000.
    startBuild();
    EXPECT_FALSE(builder->ET_MakeGamma());
    EXPECT_EQ(staged(QStringLiteral("SELECT InsuCode FROM T_Gamma")),
              (QList<QVariantList>{{"20000"}}));

    // The point rows cannot be read: nothing is staged.
    run(master.db(), QStringLiteral("DROP TABLE SubDetail"));
    startBuild();
    EXPECT_FALSE(builder->ET_MakeGamma());
    // T_Gamma is empty here, so not even the 20000 line that precedes the point line remains.
    EXPECT_EQ(countOf(QStringLiteral("T_Gamma")), 0);
    // Checked once after both failed runs: neither failure recorded a shown message.
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// A customer condition built from a picked grid row stages that visit's lines. The share-0 line
// takes the receipt's outpatient Calcu_Type "A" with Treat_Type 0, and the share-20 line takes "C"
// with Treat_Type 1.
TEST_F(StagingLines, ACustomerConditionTakesEveryQualifyingLineOfItsVisits) {
    addCustomer(QStringLiteral("가"), 1);
    StagingReceipt r;
    r.txDate = QStringLiteral("2004-09-30");
    r.vCalcuType = QStringLiteral("A");
    r.iCalcuType = QStringLiteral("C");
    addReceipt(r);
    StagingLine l;
    l.txDate = r.txDate;
    addLine(l);
    l.boninPercent = 20;
    addLine(l);
    l.insuYes = 0;
    l.boninPercent = 0;
    addLine(l); // uninsured, not paid in full: never staged
    // One picked row of six columns; only column 2 (the visit date) and column 5 (customer 1) are
    // filled.
    GridArray picked(1, 6);
    picked.setValue(0, 2, QDate(2004, 9, 30));
    picked.setValue(0, 5, 1);

    // The second argument is the claim kind, as in ClaimKindCode; here kind 3.
    startBuild(0, 3);
    ASSERT_TRUE(builder->ET_MakeGamma(clsEDITemp060::MakeCustomerSQLCondition(picked)));
    EXPECT_EQ(staged(QStringLiteral("SELECT Calcu_Type, Treat_Type FROM T_Gamma "
                                    "ORDER BY Treat_Type")),
              (QList<QVariantList>{{"A", 0}, {"C", 1}}));
}

// With no customers, receipts or lines the step still succeeds, and maxInfo stays empty, so no
// progress range is ever set.
TEST_F(StagingLines, AnEmptyMonthStagesNothing) {
    startBuild();
    EXPECT_TRUE(builder->ET_MakeGamma());
    EXPECT_EQ(countOf(QStringLiteral("T_Gamma")), 0);
    EXPECT_TRUE(maxInfo.isEmpty());
}
