// Statement money and the claim sheet.

#include "CompletionTestFixture.h"
#include "claim_build/clsK010RowBuilder.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace {

class MoneyTest : public CompletionFixture {
protected:
    void addLines(const QString& serial, qint64 s1, qint64 s2) {
        Raw r;
        r.serial = serial;
        if (s1 != 0) {
            r.line = QStringLiteral("0001");
            r.type12 = QStringLiteral("1");
            r.amount = s1;
            addRawLine(r);
        }
        if (s2 != 0) {
            r.line = QStringLiteral("0002");
            r.type12 = QStringLiteral("2");
            r.amount = s2;
            addRawLine(r);
        }
    }

    // S1, S2, A, T, B, C, H of a statement.
    QVariantList money(const QString& serial) {
        // The columns come back in the order S1, S2, A, T, B, C, H, so 청구액 comes before 장애인의료비.
        // MoneyCase holds handicap before claim, and the expected list in WorkedExamples is put in
        // this column order.
        const auto r = rows(QStringLiteral("SELECT 기본진료약제소계, 진료행위소계, 가산금액, "
                                           "요양급여비용총액, 본인일부부담금, 청구액, 장애인의료비 "
                                           "FROM K0201 WHERE 명세서일련번호 = ?"),
                            {serial});
        // A missing statement gives an empty list, so the comparison fails instead of reading past
        // the end.
        return r.isEmpty() ? QVariantList() : r.first();
    }

    using Raw = CompletionFixture::RawLine;
};

// One worked statement: the payer category, in- or outpatient, visit days and month go in, and the
// two subtotals go in as line amounts; add, total, bonin, handicap and claim are what the step
// must write.
struct MoneyCase {
    const char* name;
    QDate month;
    const char* calcuType;
    int treatType;
    int days;
    qint64 s1, s2;
    qint64 add, total, bonin, handicap, claim;
};

// Worked through the first case: the surcharge is 645 on a 4,300 진료행위소계, so 8,000 + 4,300 + 645 =
// 12,945 is cut to a total of 12,940. Thirty percent of that is 3,882, cut to a share of 3,880,
// and the claim is 12,940 − 3,880 = 9,060. The claim is the total less the share and the 장애인의료비:
// 10,000 − 3,000 − 3,000 = 4,000 for 2종장애 outpatients.
TEST_F(MoneyTest, WorkedExamples) {
    const QDate may2004(2004, 5, 1);
    const QDate may2001(2001, 5, 1);
    // A flat share can exceed the total, as in 9,000 against 7,500, and the claim then goes
    // negative. The unknown payer category 7 keeps its subtotals and gets 0 for every figure
    // derived from them. Small surcharges are not simply cut: a surcharge of 50 gives 5 and a
    // total cut back to 50, and one of 10 gives 2 and a total of 10.
    const QList<MoneyCase> cases = {
        {"정률 outpatient", may2004, "1", 0, 2, 8000, 4300, 645, 12940, 3880, 0, 9060},
        {"정률 inpatient", may2004, "1", 1, 2, 8000, 4300, 645, 12940, 2580, 0, 10360},
        {"정액 per visit day", may2004, "2", 0, 3, 8000, 4300, 645, 12940, 9000, 0, 3940},
        {"정액 above the total", may2004, "2", 0, 3, 7500, 0, 0, 7500, 9000, 0, -1500},
        {"정액 before July 2001", may2001, "2", 0, 2, 7500, 0, 0, 7500, 4400, 0, 3100},
        {"경로우대 before July 2001", may2001, "5", 0, 2, 7500, 0, 0, 7500, 2400, 0, 5100},
        {"경로우대 from July 2001", may2004, "5", 0, 2, 7500, 0, 0, 7500, 3000, 0, 4500},
        {"공상", may2004, "6", 0, 2, 8000, 4300, 645, 12940, 0, 0, 12940},
        {"1종", may2004, "3", 0, 5, 12000, 0, 0, 12000, 0, 0, 12000},
        {"행려", may2004, "9", 1, 5, 12000, 0, 0, 12000, 0, 0, 12000},
        {"2종 outpatient", may2004, "4", 0, 2, 12000, 0, 0, 12000, 3000, 0, 9000},
        {"2종 inpatient", may2004, "4", 1, 2, 12340, 0, 0, 12340, 1850, 0, 10490},
        // A share is cut to 10 won, never rounded: 0.3 (a little more in single precision) of
        // 12,350 is 3,705.0001 and 0.15 of 12,330 is 1,849.5001. Rounding to 10 won would claim
        // 10 won less on both, rounding to the won before the cut on the second.
        {"정률 share of five won and more", may2004, "1", 0, 1, 12350, 0, 0, 12350, 3700, 0, 8650},
        {"2종 inpatient share of a half won", may2004, "4", 1, 1, 12330, 0, 0, 12330, 1840, 0,
         10490},
        {"2종장애 outpatient", may2004, "8", 0, 4, 10000, 0, 0, 10000, 3000, 3000, 4000},
        {"2종장애 inpatient", may2004, "8", 1, 4, 20000, 0, 0, 20000, 0, 3000, 17000},
        {"medical-aid surcharge just below a half", may2004, "3", 0, 1, 0, 12350, 1358, 13700, 0, 0,
         13700},
        {"medical-aid surcharge of 50", may2004, "3", 0, 1, 0, 50, 5, 50, 0, 0, 50},
        {"health-insurance surcharge just above a half", may2004, "6", 0, 1, 0, 10, 2, 10, 0, 0,
         10},
        {"no lines, flat share", may2004, "2", 0, 2, 0, 0, 0, 0, 6000, 0, -6000},
        {"unknown payer category keeps its subtotals", may2004, "7", 0, 2, 8000, 4300, 0, 0, 0, 0,
         0},
    };
    // Each case starts from empty statement and line tables, so it never sees the lines of an
    // earlier case.
    for (const MoneyCase& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM K0201"));
        exec(QStringLiteral("DELETE FROM K0203_C"));
        // The selected period runs from the first day of the case's month to its last day, so the
        // month decides which rules apply (May 2001 against May 2004).
        builder.EP_SetSelectPeriod(0, 0, c.month, c.month.addMonths(1).addDays(-1));
        addStatement(QStringLiteral("00001"), 1, QString::fromLatin1(c.calcuType), c.treatType,
                     c.days);
        addLines(QStringLiteral("00001"), c.s1, c.s2);
        ASSERT_TRUE(builder.EW_RefillK0201MoneySum());
        EXPECT_EQ(money(QStringLiteral("00001")),
                  (QVariantList{c.s1, c.s2, c.add, c.total, c.bonin, c.claim, c.handicap}));
    }
}

// The statements are added out of serial order. Each one must still get only its own lines. A
// 2,000 진료행위소계 alone gets a 300 surcharge and a total of 2,300.
TEST_F(MoneyTest, EachStatementSumsItsOwnLinesAndReportsProgress) {
    addStatement(QStringLiteral("00002"), 2, QStringLiteral("6"));
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("6"));
    addLines(QStringLiteral("00001"), 1000, 0);
    addLines(QStringLiteral("00002"), 0, 2000);
    ASSERT_TRUE(builder.EW_RefillK0201MoneySum());
    EXPECT_EQ(money(QStringLiteral("00001")), (QVariantList{1000, 0, 0, 1000, 0, 1000, 0}));
    EXPECT_EQ(money(QStringLiteral("00002")), (QVariantList{0, 2000, 300, 2300, 0, 2300, 0}));
    // Progress is reported once with the number of statements, then once per statement.
    EXPECT_EQ(maxInfo, (QList<int>{2}));
    EXPECT_EQ(currentInfo, (QList<int>{1, 2}));
}

// With no statements the step succeeds without raising any progress.
TEST_F(MoneyTest, EmptyStatementsRaiseNothing) {
    ASSERT_TRUE(builder.EW_RefillK0201MoneySum());
    EXPECT_TRUE(maxInfo.isEmpty());
    EXPECT_TRUE(currentInfo.isEmpty());
}

// Statements whose lines cannot be summed are not claimed at 0 won: the step fails and leaves
// every statement as it was.
TEST_F(MoneyTest, UnreadableSubtotalsFailTheStep) {
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("2"), 0, 3);
    // The preset 청구액 of 77 shows after the failure that no statement was rewritten.
    exec(QStringLiteral("UPDATE K0201 SET 청구액 = 77"));
    exec(QStringLiteral("DROP TABLE K0203_C"));
    EXPECT_FALSE(builder.EW_RefillK0201MoneySum());
    expectFailure("EW_RefillK0201MoneySum", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0203_C"));
    // The subtotals are still 0 and the 77 is kept, so a failed read of the lines writes nothing.
    EXPECT_EQ(money(QStringLiteral("00001")), (QVariantList{0, 0, 0, 0, 0, 77, 0}));
}

TEST_F(MoneyTest, UnreadableStatementsFailTheStep) {
    exec(QStringLiteral("DROP TABLE K0201"));
    EXPECT_FALSE(builder.EW_RefillK0201MoneySum());
    expectFailure("EW_RefillK0201MoneySum", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0201"));
}

// A statement's money is held in 32 bits: beyond them the step fails rather than wrap.
TEST_F(MoneyTest, MoneyBeyondThirtyTwoBitsFailsTheStep) {
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("6"));
    addStatement(QStringLiteral("00002"), 2, QStringLiteral("6"));
    addLines(QStringLiteral("00001"), 1000, 0);
    // Three billion won does not fit in 32 bits.
    addLines(QStringLiteral("00002"), 3000000000, 0);
    EXPECT_FALSE(builder.EW_RefillK0201MoneySum());
    EXPECT_EQ(builder.EW_LastFailure().strStep, QStringLiteral("EW_RefillK0201MoneySum"));
    EXPECT_EQ(builder.EW_LastFailure().strCause,
              QStringLiteral("명세서 00002의 금액(3,000,000,000원)이 명세서에 적을 수 있는 범위를 "
                             "넘습니다."));
    // The statement that fits was not written either: one statement out of range stops the whole
    // step before any write.
    EXPECT_EQ(money(QStringLiteral("00001")), (QVariantList{0, 0, 0, 0, 0, 0, 0}));
    // The cause is only recorded, and no message is shown to the user.
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// ---- Claim sheet ----

class SheetTest : public CompletionFixture {
protected:
    // Selects the given columns of the claim sheet and expects K010 to hold exactly one row.
    QVariantList sheet(const QString& columns) {
        const auto r = rows(QStringLiteral("SELECT %1 FROM K010").arg(columns));
        EXPECT_EQ(r.size(), 1);
        return r.isEmpty() ? QVariantList() : r.first();
    }
};

// Insurance kind 0 gives form H010 and insurer kind 4. Every other kind shown, 7 among them, gives
// H011 and 1. The claim kind copies 청구구분 only for 1 and 2 and is a blank otherwise.
TEST_F(SheetTest, KindsGiveTheirIdentifiers) {
    struct KindCase {
        int insu, cheongGu;
        const char *form, *insurer, *claimKind;
    };
    const QList<KindCase> cases = {
        {0, 0, "H010", "4", " "}, {1, 1, "H011", "1", "1"}, {1, 2, "H011", "1", "2"},
        {0, 3, "H010", "4", " "}, {7, 9, "H011", "1", " "},
    };
    for (const KindCase& c : cases) {
        // The trace value joins both inputs: kind 7 with 청구구분 9 shows as 79.
        SCOPED_TRACE(c.insu * 10 + c.cheongGu);
        exec(QStringLiteral("DELETE FROM K010"));
        builder.EP_SetSelectPeriod(c.insu, c.cheongGu, QDate(2004, 5, 1), QDate(2004, 5, 31));
        ASSERT_TRUE(builder.EW_MakeK010());
        EXPECT_EQ(sheet(QStringLiteral("서식번호, 보험자종별구분, 청구구분, 진료년월")),
                  (QVariantList{QString::fromLatin1(c.form), QString::fromLatin1(c.insurer),
                                QString::fromLatin1(c.claimKind), QStringLiteral("200405")}));
    }
}

// The statement has EDI_Select = 0 and is still counted, so the sheet counts every statement,
// selected or not. Each sum appears in its own field and again in its 계 field. 본인부담상한액초과금 stays 0.
TEST_F(SheetTest, TotalsAreWrittenTwice) {
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"));
    exec(QStringLiteral("UPDATE K0201 SET 요양급여비용총액 = 12940, 본인일부부담금 = 3880, "
                        "청구액 = 9060, 장애인의료비 = 0, EDI_Select = 0"));
    ASSERT_TRUE(builder.EW_MakeK010());
    EXPECT_EQ(sheet(QStringLiteral("건수, 요양급여비용총액, 본인일부부담금, 청구액, 장애인의료비, "
                                   "건수계, 요양급여비용총계, 본인일부부담금계, "
                                   "본인부담상한액초과금, 청구액계, 장애인의료비계")),
              (QVariantList{1, 12940, 3880, 9060, 0, 1, 12940, 3880, 0, 9060, 0}));
    // Fixed values are written as shown, and the name, number and reference fields are left
    // without a value.
    EXPECT_EQ(sheet(QStringLiteral("서식버전, 명세서서식버전, 청구번호, 요양기관기호, 수신기관, "
                                   "청구단위구분, 진료구분, 진료분야구분, 진료형태, 청구인성명, "
                                   "작성자성명, 작성자주민등록번호, 검사승인번호, 대행청구단체, "
                                   "참조란")),
              (QVariantList{QStringLiteral("060"), QStringLiteral("060"), QString(), QString(),
                            QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("9"),
                            QStringLiteral(" "), QStringLiteral("9"), QString(), QString(),
                            QString(), QString(), QString(), QString()}));
}

// An empty statement table gives a single sheet of zeros and raises no progress.
TEST_F(SheetTest, NoStatementsGiveZeroSums) {
    ASSERT_TRUE(builder.EW_MakeK010());
    EXPECT_EQ(sheet(QStringLiteral("건수, 요양급여비용총액, 본인일부부담금, 청구액, 장애인의료비, "
                                   "건수계, 청구액계")),
              (QVariantList{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(maxInfo.isEmpty());
}

TEST_F(SheetTest, Failures) {
    exec(QStringLiteral("DROP TABLE K0201"));
    EXPECT_FALSE(builder.EW_MakeK010());
    expectFailure("EW_MakeK010", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0201"));
    // A failed read of the statements leaves no half-written sheet behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM K010")).toInt(), 0);

    exec(QStringLiteral("DROP TABLE K010"));
    EXPECT_FALSE(builder.EW_MakeK010());
    expectFailure("EW_MakeK010", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K010"));
}

// ---- Figures beyond the sheet's fields ----

// Statements put straight into K0201 in one transaction: only their count matters here.
void addManyStatements(QSqlDatabase db, int count) {
    // One transaction holds all the inserts. Serials are padded to five digits (42 becomes
    // "00042"), the patient key equals the index, and each statement carries a total and a claim
    // of 10 and is selected.
    ASSERT_TRUE(db.transaction());
    QSqlQuery insert(db);
    ASSERT_TRUE(insert.prepare(QStringLiteral(
        "INSERT INTO K0201 (명세서일련번호, EDI_Customer_PK, EDI_Calcu_Type, 요양급여비용총액, "
        "청구액, EDI_Select) VALUES (?, ?, '1', 10, 10, 1)")));
    for (int i = 1; i <= count; ++i) {
        insert.addBindValue(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        insert.addBindValue(i);
        ASSERT_TRUE(insert.exec());
    }
    ASSERT_TRUE(db.commit());
}

TEST_F(SheetTest, StatementCountBeyondSixteenBitsIsRefusedNotWrapped) {
    // 32,767 is the largest count a signed 16-bit value holds; at a total of 10 each the sum is
    // 327,670.
    addManyStatements(db(), 32767);
    ASSERT_TRUE(builder.EW_MakeK010());
    EXPECT_EQ(sheet(QStringLiteral("건수, 건수계, 요양급여비용총액")),
              (QVariantList{32767, 32767, 327670}));
    EXPECT_TRUE(clsK010RowBuilder::CheckFits(db(), false));

    exec(QStringLiteral("DELETE FROM K010"));
    // A 32,768th selected statement, with no money, pushes the count past 16 bits.
    exec(QStringLiteral("INSERT INTO K0201 (명세서일련번호, EDI_Select) VALUES ('32768', 1)"));
    const QString cause =
        QStringLiteral("명세서 건수(32,768건)가 청구서에 적을 수 있는 범위를 넘습니다.");
    EXPECT_FALSE(builder.EW_MakeK010());
    EXPECT_EQ(builder.EW_LastFailure().strStep, QStringLiteral("EW_MakeK010"));
    EXPECT_EQ(builder.EW_LastFailure().strCause, cause);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM K010")).toInt(), 0);
    EXPECT_TRUE(services.messages().shown().isEmpty());
    // The failure is cleared so that the CheckFits and ET_TotalSummary calls below are judged on
    // causes they set themselves.
    builder.EW_ClearFailure();

    // The claim-file run asks before it writes anything, of the selected statements only.
    QString why;
    // With the flag set only selected statements are counted. Unselecting 00001 brings that count
    // back to 32,767, while the count over all statements still holds 32,768.
    EXPECT_FALSE(clsK010RowBuilder::CheckFits(db(), true, &why));
    EXPECT_EQ(why, cause);
    exec(QStringLiteral("UPDATE K0201 SET EDI_Select = 0 WHERE 명세서일련번호 = '00001'"));
    why.clear();
    EXPECT_TRUE(clsK010RowBuilder::CheckFits(db(), true, &why)) << why.toStdString();
    EXPECT_FALSE(clsK010RowBuilder::CheckFits(db(), false));

    // The totals panel fails rather than show -32,768.
    qint16 count = -1;
    qint32 cost = -1, bonin = -1, claim = -1;
    // Counting every statement, the summary fails and sets the count to 0. Counting only the
    // selected ones, it gives 32,767.
    EXPECT_FALSE(builder.ET_TotalSummary(count, cost, bonin, claim, false));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(builder.EW_LastFailure().strCause, cause);
    builder.EW_ClearFailure();
    EXPECT_TRUE(builder.ET_TotalSummary(count, cost, bonin, claim, true));
    EXPECT_EQ(count, 32767);
}

// Each case writes two statements into one column. The sum at the upper edge, 2,000,000,000 +
// 147,483,647 = 2,147,483,647, fits; one won more does not. 본인일부부담금 goes down to −999,999,999, and
// 청구액 reaches the 32-bit floor of −2,147,483,648.
TEST_F(SheetTest, MoneyBeyondItsFieldIsRefused) {
    // Two statements' amounts of one column; the other columns stay 0.
    struct MoneyCase {
        const char* column;
        qint64 first, second;
        const char* cause; // empty when the sum fits
    };
    const QList<MoneyCase> cases = {
        {"요양급여비용총액", 2000000000, 147483647, ""},
        {"요양급여비용총액", 2000000000, 147483648,
         "요양급여비용총액(2,147,483,648원)이 청구서에 적을 수 있는 범위를 넘습니다."},
        {"본인일부부담금", 4000000000, 4000000000,
         "본인일부부담금(8,000,000,000원)이 청구서에 적을 수 있는 범위를 넘습니다."},
        // Ten digits hold a minus sign and nine digits.
        {"본인일부부담금", -999999000, -999, ""},
        {"본인일부부담금", -999999000, -1000,
         "본인일부부담금(-1,000,000,000원)이 청구서에 적을 수 있는 범위를 넘습니다."},
        // 청구액 has eleven: the whole 32-bit range.
        {"청구액", -2000000000, -147483648, ""},
        {"청구액", -2000000000, -147483649,
         "청구액(-2,147,483,649원)이 청구서에 적을 수 있는 범위를 넘습니다."},
        {"장애인의료비", 1500000000, 1500000000,
         "장애인의료비(3,000,000,000원)가 청구서에 적을 수 있는 범위를 넘습니다."},
    };
    for (const MoneyCase& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.first + c.second));
        exec(QStringLiteral("DELETE FROM K0201"));
        exec(QStringLiteral("DELETE FROM K010"));
        addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"));
        addStatement(QStringLiteral("00002"), 2, QStringLiteral("1"));
        const QString column = QString::fromUtf8(c.column);
        // The column name is spliced into the SQL text, and the amount is bound as a parameter.
        exec(QStringLiteral("UPDATE K0201 SET %1 = ? WHERE 명세서일련번호 = '00001'").arg(column),
             {c.first});
        exec(QStringLiteral("UPDATE K0201 SET %1 = ? WHERE 명세서일련번호 = '00002'").arg(column),
             {c.second});
        const QString cause = QString::fromUtf8(c.cause);
        // The failure is cleared for each case, so an empty cause is expected whenever the sum
        // fits.
        builder.EW_ClearFailure();
        EXPECT_EQ(builder.EW_MakeK010(), cause.isEmpty());
        EXPECT_EQ(builder.EW_LastFailure().strCause, cause);
        QString why;
        // CheckFits over all statements must agree with EW_MakeK010, cause text included.
        EXPECT_EQ(clsK010RowBuilder::CheckFits(db(), false, &why), cause.isEmpty());
        EXPECT_EQ(why, cause);
        if (cause.isEmpty())
            EXPECT_EQ(SqlUtil::number(scalar(QStringLiteral("SELECT %1 FROM K010").arg(column))),
                      c.first + c.second);
        else
            EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM K010")).toInt(), 0);
    }
}

// The limits follow the H010 layout: the lowest negative amount of each money field is a minus
// sign and one digit fewer than its width.
TEST(K010RowBuilder, LimitsFollowTheClaimFileLayout) {
    // Only rows of six comma-separated fields whose second field is K010 are read; the fourth
    // field names the column and the sixth gives its width.
    QFile layout(QDir(sourceDir()).filePath(QStringLiteral("data/claim-file-layouts.csv")));
    ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
    QHash<QString, int> widths;
    while (!layout.atEnd()) {
        const QStringList f =
            QString::fromUtf8(layout.readLine()).trimmed().split(QLatin1Char(','));
        if (f.size() == 6 && f[1] == QLatin1String("K010"))
            widths.insert(f[3], f[5].toInt());
    }
    // Member pointers let one loop put each money field of Sums to the same three checks.
    const QList<QPair<QString, qint64 clsK010RowBuilder::Sums::*>> money = {
        {QStringLiteral("요양급여비용총액"), &clsK010RowBuilder::Sums::cost},
        {QStringLiteral("본인일부부담금"), &clsK010RowBuilder::Sums::bonin},
        {QStringLiteral("청구액"), &clsK010RowBuilder::Sums::cheonggu},
        {QStringLiteral("장애인의료비"), &clsK010RowBuilder::Sums::handicap},
    };
    for (const auto& [column, member] : money) {
        SCOPED_TRACE(column.toStdString());
        ASSERT_TRUE(widths.contains(column));
        // The lowest amount is −(10^(w−1) − 1), held no lower than the 32-bit minimum. A width of
        // 10 gives −999,999,999, and a width of 11 gives −9,999,999,999, which is raised to
        // −2,147,483,648.
        qint64 lowest = 1;
        for (int i = 1; i < widths.value(column); ++i)
            lowest *= 10;
        lowest = std::max<qint64>(-(lowest - 1), std::numeric_limits<qint32>::min());
        clsK010RowBuilder::Sums sums;
        sums.*member = lowest;
        EXPECT_TRUE(clsK010RowBuilder::Fits(sums));
        sums.*member = lowest - 1;
        EXPECT_FALSE(clsK010RowBuilder::Fits(sums));
        sums.*member = std::numeric_limits<qint32>::max();
        EXPECT_TRUE(clsK010RowBuilder::Fits(sums));
    }
    // The count is held in 16 bits, narrower than its five digits.
    ASSERT_GE(widths.value(QStringLiteral("건수")), 5);
    clsK010RowBuilder::Sums sums;
    sums.count = 32767;
    EXPECT_TRUE(clsK010RowBuilder::Fits(sums));
    sums.count = 32768;
    EXPECT_FALSE(clsK010RowBuilder::Fits(sums));
}

TEST(K010RowBuilder, ClaimMonthAndKinds) {
    // The month is padded to two digits, and an unknown claim kind such as 3 becomes a blank.
    EXPECT_EQ(clsK010RowBuilder::ClaimMonth(2004, 5), QStringLiteral("200405"));
    EXPECT_EQ(clsK010RowBuilder::ClaimMonth(2010, 12), QStringLiteral("201012"));
    EXPECT_EQ(clsK010RowBuilder::ClaimKind(3), QStringLiteral(" "));
}

} // namespace
