// Review summaries: one statement's lines by treatment category, the claim totals and the claim
// note.

#include "CompletionTestFixture.h"

#include <QMap>

namespace {

using Raw = CompletionFixture::RawLine;
using Summary = clsEDITemp060::K0203CSummary;

// The summary's outputs by name, so that a case names only those it expects to be set.
QMap<QString, qint64> byName(const Summary& s) {
    // Twenty-eight outputs are listed. Comparing maps makes a failure name the field that differs.
    // An output left out of this list would go unchecked.
    return {
        {"intChojin", s.intChojin},
        {"intJejin", s.intJejin},
        {"intJinchalETC", s.intJinchalETC},
        {"intJinchalNurse", s.intJinchalNurse},
        {"intChojinYagan", s.intChojinYagan},
        {"intJejinYagan", s.intJejinYagan},
        {"lngChojinMoney", s.lngChojinMoney},
        {"lngJejinMoney", s.lngJejinMoney},
        {"lngJinchalETCMoney", s.lngJinchalETCMoney},
        {"lngJinchalETCNurse", s.lngJinchalETCNurse},
        {"lngDrugMoney", s.lngDrugMoney},
        {"lngDrugMakeMoney", s.lngDrugMakeMoney},
        {"intChimCount", s.intChimCount},
        {"lngChimMoney", s.lngChimMoney},
        {"intGuCount", s.intGuCount},
        {"lngGuMoney", s.lngGuMoney},
        {"intBuCount", s.intBuCount},
        {"lngBuMoney", s.lngBuMoney},
        {"intChuchiCount", s.intChuchiCount},
        {"lngChuchiMoney", s.lngChuchiMoney},
        {"lngBungMoney", s.lngBungMoney},
        {"lngArtMoney", s.lngArtMoney},
        {"intYangCount", s.intYangCount},
        {"lngYangMoney", s.lngYangMoney},
        {"intMacCount", s.intMacCount},
        {"lngMacMoney", s.lngMacMoney},
        {"intKyeongCount", s.intKyeongCount},
        {"lngKyeongMoney", s.lngKyeongMoney},
    };
}

class SummaryTest : public CompletionFixture {
protected:
    // Every test in this fixture starts with these seven t_JunYong rows in the reference database,
    // which differ in JY_12Gubun, JY_Hang and JY_Mok.
    void SetUp() override {
        CompletionFixture::SetUp();
        openReferenceDatabases();
        insuUsPx->exec(QStringLiteral(
            "INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_12Gubun, JY_Hang, JY_Mok) VALUES "
            "(1, 'a', '1', '01', '01');\n"
            "INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_12Gubun, JY_Hang, JY_Mok) VALUES "
            "(2, 'b', '1', '04', '99');\n"
            "INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_12Gubun, JY_Hang, JY_Mok) VALUES "
            "(3, 'c', '2', '04', '99');\n"
            "INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_12Gubun, JY_Hang, JY_Mok) VALUES "
            "(4, 'd', '2', '02', '01');\n"
            "INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_12Gubun, JY_Hang, JY_Mok) VALUES "
            "(5, 'e', '1', '01', '99');\n"
            "INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_12Gubun, JY_Hang, JY_Mok) VALUES "
            "(6, 'f', '2', '04', '03');\n"
            "INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_12Gubun, JY_Hang, JY_Mok) VALUES "
            "(7, 'g', '1', '03', '02');\n"));
    }

    void addLine(const QString& codeKind, const QString& code, double times, qint64 amount) {
        Raw r;
        r.serial = QStringLiteral("00001");
        // Line numbers come from the fixture's own counter, padded to four digits: 0001, 0002 and
        // so on. Every line belongs to statement 00001.
        r.line = QStringLiteral("%1").arg(++m_line, 4, 10, QLatin1Char('0'));
        r.codeKind = codeKind;
        r.code = code;
        r.times = times;
        r.amount = amount;
        addRawLine(r);
    }

private:
    // Google Test builds a new fixture for each test, so numbering restarts at 0001 per test.
    // Within one test it keeps rising, even after a case clears K0203_C.
    int m_line = 0;
};

// Each case is one line with times 2 and amount 700. Count outputs take the times and money
// outputs take the amount. 1020005 also counts as a night visit. 19999, 20040, J4, J99 and Z123
// fall into no category.
TEST_F(SummaryTest, EachCodeGoesToItsCategory) {
    struct BucketCase {
        const char* codeKind;
        const char* code;
        QMap<QString, qint64> expected; // every other output stays 0
    };
    const QList<BucketCase> cases = {
        {"C", "10100", {{"lngDrugMoney", 700}}},
        {"A", "1020000", {{"intJejin", 2}, {"lngJejinMoney", 700}}},
        {"A", "1020005", {{"intJejin", 2}, {"lngJejinMoney", 700}, {"intJejinYagan", 2}}},
        {"A", "16303", {{"intJejin", 2}, {"lngJejinMoney", 700}}},
        {"A", "1310000", {{"intJinchalNurse", 2}, {"lngJinchalETCNurse", 700}}},
        {"A", "19999", {}},
        {"A", "20010", {{"intYangCount", 2}, {"lngYangMoney", 700}}},
        {"A", "20020", {{"intMacCount", 2}, {"lngMacMoney", 700}}},
        {"A", "20030", {{"intKyeongCount", 2}, {"lngKyeongMoney", 700}}},
        {"A", "20040", {}},
        {"A", "30010", {{"lngDrugMakeMoney", 700}}},
        {"A", "40300", {{"intGuCount", 2}, {"lngGuMoney", 700}}},
        {"A", "40310", {{"intBuCount", 2}, {"lngBuMoney", 700}}},
        {"A", "40400", {{"lngArtMoney", 700}}},
        {"A", "45000", {{"intChuchiCount", 2}, {"lngChuchiMoney", 700}}},
        {"A", "40011", {{"intChimCount", 2}, {"lngChimMoney", 700}}},
        {"H", "K0001", {{"lngBungMoney", 700}}},
        {"A", "J1", {{"intChojin", 2}, {"lngChojinMoney", 700}}},
        {"A", "J2", {{"lngBungMoney", 700}}},
        {"A", "J3", {{"lngArtMoney", 700}}},
        {"A", "J4", {}},
        {"A", "J5", {{"intJinchalETC", 2}, {"lngJinchalETCMoney", 700}}},
        {"A", "J6", {{"intBuCount", 2}, {"lngBuMoney", 700}}},
        {"A", "J7", {{"lngDrugMakeMoney", 700}}},
        {"A", "J99", {}},
        {"A", "Z123", {}},
    };
    for (const BucketCase& c : cases) {
        SCOPED_TRACE(c.code);
        exec(QStringLiteral("DELETE FROM K0203_C"));
        addLine(QString::fromLatin1(c.codeKind), QString::fromLatin1(c.code), 2, 700);
        Summary s;
        // A non-zero preset catches a method that only adds to its outputs, because the expected
        // values are built on an all-zero Summary.
        s.lngArtMoney = 12345; // every output is set afresh
        ASSERT_TRUE(builder.EW_K0203_CSummaryDetail(QStringLiteral("00001"), s));
        QMap<QString, qint64> expected = byName(Summary());
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            expected[it.key()] = it.value();
        EXPECT_EQ(byName(s), expected);
    }
}

TEST_F(SummaryTest, FirstVisitsCountTimesNotLines) {
    // The counts come from the times: 2 + 1 = 3 visits and 20000 + 13000 = 33000. intChojinYagan
    // is 1, which matches the 1010001 line's times alone.
    addLine(QStringLiteral("A"), QStringLiteral("1010000"), 2, 20000);
    addLine(QStringLiteral("A"), QStringLiteral("1010001"), 1, 13000);
    Summary s;
    ASSERT_TRUE(builder.EW_K0203_CSummaryDetail(QStringLiteral("00001"), s));
    EXPECT_EQ(s.intChojin, 3);
    EXPECT_EQ(s.lngChojinMoney, 33000);
    EXPECT_EQ(s.intChojinYagan, 1);
}

TEST_F(SummaryTest, NoLinesAndFailure) {
    addLine(QStringLiteral("A"), QStringLiteral("40011"), 2, 700);
    Summary s;
    s.intChimCount = 9;
    // A statement with no lines still succeeds and resets every output, including the preset 9, to
    // zero.
    ASSERT_TRUE(builder.EW_K0203_CSummaryDetail(QStringLiteral("00002"), s));
    EXPECT_EQ(byName(s), byName(Summary()));

    exec(QStringLiteral("DROP TABLE K0203_C"));
    s.intChimCount = 9;
    // On failure the outputs stay untouched, so the 9 remains. The failure is reported with the
    // method name, the database file and the SQLite error.
    EXPECT_FALSE(builder.EW_K0203_CSummaryDetail(QStringLiteral("00001"), s));
    EXPECT_EQ(s.intChimCount, 9);
    expectFailure("EW_K0203_CSummaryDetail", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0203_C"));
}

// ---- Claim totals and the claim note ----

TEST_F(SummaryTest, TotalsOfAllAndOfSelectedStatements) {
    // The -1 starting values show that even an empty K0201 overwrites every output with zero.
    qint16 count = -1;
    qint32 cost = -1, bonin = -1, claim = -1;
    ASSERT_TRUE(builder.ET_TotalSummary(count, cost, bonin, claim, false));
    EXPECT_EQ(QList<qint64>({count, cost, bonin, claim}), QList<qint64>({0, 0, 0, 0}));

    addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"));
    addStatement(QStringLiteral("00002"), 2, QStringLiteral("1"));
    addStatement(QStringLiteral("00003"), 3, QStringLiteral("1"));
    // Customers 1, 2 and 3 give costs of 1000 + 2000 + 3000 = 6000, patient shares of 600 and
    // claims of 5400. Only customer 2 is left unselected, so the selected totals are 2 statements,
    // 4000, 400 and 3600.
    exec(QStringLiteral("UPDATE K0201 SET 요양급여비용총액 = 1000 * EDI_Customer_PK, "
                        "본인일부부담금 = 100 * EDI_Customer_PK, 청구액 = 900 * EDI_Customer_PK, "
                        "EDI_Select = (EDI_Customer_PK <> 2)"));
    ASSERT_TRUE(builder.ET_TotalSummary(count, cost, bonin, claim, false));
    EXPECT_EQ(QList<qint64>({count, cost, bonin, claim}), QList<qint64>({3, 6000, 600, 5400}));
    ASSERT_TRUE(builder.ET_TotalSummary(count, cost, bonin, claim, true));
    EXPECT_EQ(QList<qint64>({count, cost, bonin, claim}), QList<qint64>({2, 4000, 400, 3600}));

    exec(QStringLiteral("UPDATE K0201 SET EDI_Select = 0"));
    ASSERT_TRUE(builder.ET_TotalSummary(count, cost, bonin, claim, true));
    EXPECT_EQ(QList<qint64>({count, cost, bonin, claim}), QList<qint64>({0, 0, 0, 0}));

    exec(QStringLiteral("DROP TABLE K0201"));
    EXPECT_FALSE(builder.ET_TotalSummary(count, cost, bonin, claim, false));
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

TEST_F(SummaryTest, ClaimNoteReadAndWrittenBack) {
    QString note = QStringLiteral("before");
    // Before any claim sheet exists, the read succeeds and leaves the caller's text as it was.
    ASSERT_TRUE(builder.EW_GetNoteOfK010(note));
    EXPECT_EQ(note, QStringLiteral("before")); // no claim sheet yet

    ASSERT_TRUE(builder.EW_MakeK010());
    ASSERT_TRUE(builder.EW_GetNoteOfK010(note));
    EXPECT_EQ(note, QString());

    // Quotes and SQL-like text must come back exactly as typed.
    const QString typed = QStringLiteral("원장's 메모 -- '; DROP TABLE K010");
    ASSERT_TRUE(builder.EW_EditNoteOfK010(typed));
    note.clear();
    ASSERT_TRUE(builder.EW_GetNoteOfK010(note));
    EXPECT_EQ(note, typed);

    // A NULL note is read as success but leaves the argument unchanged, so the earlier text stays.
    exec(QStringLiteral("UPDATE K010 SET 참조란 = NULL"));
    ASSERT_TRUE(builder.EW_GetNoteOfK010(note));
    EXPECT_EQ(note, typed);

    exec(QStringLiteral("DROP TABLE K010"));
    EXPECT_FALSE(builder.EW_GetNoteOfK010(note));
    EXPECT_FALSE(builder.EW_EditNoteOfK010(typed));
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

} // namespace
