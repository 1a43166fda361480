// Statement money and the claim sheet.

#include "CompletionTestFixture.h"
#include "claim_build/clsK010RowBuilder.h"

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
        const auto r = rows(QStringLiteral("SELECT 기본진료약제소계, 진료행위소계, 가산금액, "
                                           "요양급여비용총액, 본인일부부담금, 청구액, 장애인의료비 "
                                           "FROM K0201 WHERE 명세서일련번호 = ?"),
                            {serial});
        return r.isEmpty() ? QVariantList() : r.first();
    }

    using Raw = CompletionFixture::RawLine;
};

struct MoneyCase {
    const char* name;
    QDate month;
    const char* calcuType;
    int treatType;
    int days;
    qint64 s1, s2;
    qint64 add, total, bonin, handicap, claim;
};

TEST_F(MoneyTest, WorkedExamples) {
    const QDate may2004(2004, 5, 1);
    const QDate may2001(2001, 5, 1);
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
    for (const MoneyCase& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM K0201"));
        exec(QStringLiteral("DELETE FROM K0203_C"));
        builder.EP_SetSelectPeriod(0, 0, c.month, c.month.addMonths(1).addDays(-1));
        addStatement(QStringLiteral("00001"), 1, QString::fromLatin1(c.calcuType), c.treatType,
                     c.days);
        addLines(QStringLiteral("00001"), c.s1, c.s2);
        ASSERT_TRUE(builder.EW_RefillK0201MoneySum());
        EXPECT_EQ(money(QStringLiteral("00001")),
                  (QVariantList{c.s1, c.s2, c.add, c.total, c.bonin, c.claim, c.handicap}));
    }
}

TEST_F(MoneyTest, EachStatementSumsItsOwnLinesAndReportsProgress) {
    addStatement(QStringLiteral("00002"), 2, QStringLiteral("6"));
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("6"));
    addLines(QStringLiteral("00001"), 1000, 0);
    addLines(QStringLiteral("00002"), 0, 2000);
    ASSERT_TRUE(builder.EW_RefillK0201MoneySum());
    EXPECT_EQ(money(QStringLiteral("00001")), (QVariantList{1000, 0, 0, 1000, 0, 1000, 0}));
    EXPECT_EQ(money(QStringLiteral("00002")), (QVariantList{0, 2000, 300, 2300, 0, 2300, 0}));
    EXPECT_EQ(maxInfo, (QList<int>{2}));
    EXPECT_EQ(currentInfo, (QList<int>{1, 2}));
}

TEST_F(MoneyTest, EmptyStatementsRaiseNothing) {
    ASSERT_TRUE(builder.EW_RefillK0201MoneySum());
    EXPECT_TRUE(maxInfo.isEmpty());
    EXPECT_TRUE(currentInfo.isEmpty());
}

// Statements whose lines cannot be summed are not claimed at 0 won: the step fails and leaves
// every statement as it was.
TEST_F(MoneyTest, UnreadableSubtotalsFailTheStep) {
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("2"), 0, 3);
    exec(QStringLiteral("UPDATE K0201 SET 청구액 = 77"));
    exec(QStringLiteral("DROP TABLE K0203_C"));
    EXPECT_FALSE(builder.EW_RefillK0201MoneySum());
    expectFailure("EW_RefillK0201MoneySum", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0203_C"));
    EXPECT_EQ(money(QStringLiteral("00001")), (QVariantList{0, 0, 0, 0, 0, 77, 0}));
}

TEST_F(MoneyTest, UnreadableStatementsFailTheStep) {
    exec(QStringLiteral("DROP TABLE K0201"));
    EXPECT_FALSE(builder.EW_RefillK0201MoneySum());
    expectFailure("EW_RefillK0201MoneySum", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0201"));
}

// ---- Claim sheet ----

class SheetTest : public CompletionFixture {
protected:
    QVariantList sheet(const QString& columns) {
        const auto r = rows(QStringLiteral("SELECT %1 FROM K010").arg(columns));
        EXPECT_EQ(r.size(), 1);
        return r.isEmpty() ? QVariantList() : r.first();
    }
};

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
        SCOPED_TRACE(c.insu * 10 + c.cheongGu);
        exec(QStringLiteral("DELETE FROM K010"));
        builder.EP_SetSelectPeriod(c.insu, c.cheongGu, QDate(2004, 5, 1), QDate(2004, 5, 31));
        ASSERT_TRUE(builder.EW_MakeK010());
        EXPECT_EQ(sheet(QStringLiteral("서식번호, 보험자종별구분, 청구구분, 진료년월")),
                  (QVariantList{QString::fromLatin1(c.form), QString::fromLatin1(c.insurer),
                                QString::fromLatin1(c.claimKind), QStringLiteral("200405")}));
    }
}

TEST_F(SheetTest, TotalsAreWrittenTwice) {
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"));
    exec(QStringLiteral("UPDATE K0201 SET 요양급여비용총액 = 12940, 본인일부부담금 = 3880, "
                        "청구액 = 9060, 장애인의료비 = 0, EDI_Select = 0"));
    ASSERT_TRUE(builder.EW_MakeK010());
    EXPECT_EQ(sheet(QStringLiteral("건수, 요양급여비용총액, 본인일부부담금, 청구액, 장애인의료비, "
                                   "건수계, 요양급여비용총계, 본인일부부담금계, "
                                   "본인부담상한액초과금, 청구액계, 장애인의료비계")),
              (QVariantList{1, 12940, 3880, 9060, 0, 1, 12940, 3880, 0, 9060, 0}));
    EXPECT_EQ(sheet(QStringLiteral("서식버전, 명세서서식버전, 청구번호, 요양기관기호, 수신기관, "
                                   "청구단위구분, 진료구분, 진료분야구분, 진료형태, 청구인성명, "
                                   "작성자성명, 작성자주민등록번호, 검사승인번호, 대행청구단체, "
                                   "참조란")),
              (QVariantList{QStringLiteral("060"), QStringLiteral("060"), QString(), QString(),
                            QStringLiteral("1"), QStringLiteral(" "), QStringLiteral("9"),
                            QStringLiteral(" "), QStringLiteral("9"), QString(), QString(),
                            QString(), QString(), QString(), QString()}));
}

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
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM K010")).toInt(), 0);

    exec(QStringLiteral("DROP TABLE K010"));
    EXPECT_FALSE(builder.EW_MakeK010());
    expectFailure("EW_MakeK010", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K010"));
}

TEST(K010RowBuilder, ClaimMonthAndKinds) {
    EXPECT_EQ(clsK010RowBuilder::ClaimMonth(2004, 5), QStringLiteral("200405"));
    EXPECT_EQ(clsK010RowBuilder::ClaimMonth(2010, 12), QStringLiteral("201012"));
    EXPECT_EQ(clsK010RowBuilder::ClaimKind(3), QStringLiteral(" "));
}

} // namespace
