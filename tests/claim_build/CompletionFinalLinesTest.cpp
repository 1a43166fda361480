// Final treatment lines: numbering, analogous codes and the expansion of the clinic's own
// prescriptions.

#include "CompletionTestFixture.h"

namespace {

// One final row of K0203 as the tests compare it. Dose and price are held at a hundred times their
// unit value: 300 means 3.00 a day and 10000 means 100 won. The amount is a whole number of won.
struct Expected {
    QString serial;
    QString line;
    QString code;
    QString groupMark;
    double dose;
    double times;
    double price;
    qint64 amount;
    QString pxName;
    QString junYong;
};

// One table-driven scenario. The name becomes the gtest trace, raw lines are fed into K0203_C in
// order, and expected lists the K0203 rows in insertion order.
struct Case {
    const char* name;
    QList<CompletionFixture::RawLine> raw;
    QList<Expected> expected;
};

class FinalLinesTest : public CompletionFixture {
protected:
    // The reference databases are opened after the base fixture is set up, because the inserts
    // below go through insuPx and insuUsPx. B0101 has a second price row from 2004. The header
    // expectations use 1500.5, so a lookup that ignored the price date and took the 9999 row would
    // fail them.
    void SetUp() override {
        CompletionFixture::SetUp();
        openReferenceDatabases();
        // Fee schedule: one base prescription with a price on the price date, extracts.
        insuPx->exec(QStringLiteral(
            "INSERT INTO InsuPx (PxCode, PxName, IsDrug) VALUES ('B0101', '기본처방', 1);\n"
            "INSERT INTO InsuYakSanjung (CODE, TxMoney, StartDate, EndDate) VALUES "
            "('B0101', 1500.5, '2001-01-01', '2003-12-31');\n"
            "INSERT INTO InsuYakSanjung (CODE, TxMoney, StartDate, EndDate) VALUES "
            "('B0101', 9999, '2004-01-01', '2009-12-31');\n"
            "INSERT INTO InsuYakEx (ExCode, ExName, ExDanga) VALUES ('EX001', '추출A', 12.5);\n"
            "INSERT INTO InsuYakEx (ExCode, ExName, ExDanga) VALUES ('EX002', '추출B', 20);\n"
            "INSERT INTO InsuYakEx (ExCode, ExName, ExDanga) VALUES ('EX003', '추출C', 7.3);\n"));
        // The clinic's prescriptions: 12, 13, 14 built on B0101; 7, 8, 9 composite; 15 with
        // neither a base price nor an extract price.
        insuUsPx->exec(QStringLiteral(
            "INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, BasePxCode) VALUES "
            "(12, '가감방', 0, '1', 'B0101');\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, ILTu, SortOrder) VALUES "
            "(12, 'EX001', 'x', 2, 1);\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, ILTu, SortOrder) VALUES "
            "(12, 'EX002', 'y', -1, 2);\n"
            "INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, BasePxCode) VALUES "
            "(13, '가감방2', 0, '1', 'B0101');\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, ILTu, SortOrder) VALUES "
            "(13, 'EX003', 'z', -0.5, 3);\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, ILTu, SortOrder) VALUES "
            "(13, 'EX001', 'x', 2, 1);\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, ILTu, SortOrder) VALUES "
            "(13, 'EX002', 'y', 1.5, 2);\n"
            "INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, BasePxCode) VALUES "
            "(14, '가감방3', 0, '1', 'B0101');\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, ILTu, SortOrder) VALUES "
            "(14, 'EX003', 'z', 0, 1);\n"
            "INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, BasePxCode) VALUES "
            "(7, '합방', 0, '2', '');\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, ILTu, SortOrder) VALUES "
            "(7, 'EX002', 'y', 0.125, 1);\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, ILTu, SortOrder) VALUES "
            "(7, 'EX001', 'x', 1, 2);\n"
            "INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, BasePxCode) VALUES "
            "(8, '합방2', 0, '2', NULL);\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, ILTu, SortOrder) VALUES "
            "(8, 'EX002', 'y', -0.125, 1);\n"
            "INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, BasePxCode) VALUES "
            "(9, '빈처방', 0, '2', '');\n"
            "INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney, Gubun, BasePxCode) VALUES "
            "(15, '값없음', 0, '1', 'B9999');\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, ILTu, SortOrder) VALUES "
            "(15, 'EX404', 'w', 1, 1);\n"));
    }

    // Reads every K0203 row in rowid order, which is the order the builder wrote them. It maps the
    // ten columns by position onto Expected, so the SELECT list must keep the same order as the
    // struct's fields.
    QList<Expected> finalLines() {
        QList<Expected> out;
        for (const QVariantList& r :
             rows(QStringLiteral("SELECT 명세서일련번호, 줄번호, 코드, 가감등구분, 투여횟수, "
                                 "실시횟수, 단가, 금액, PxName, 준용명 FROM K0203 ORDER BY rowid")))
            out << Expected{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                            r[4].toDouble(), r[5].toDouble(), r[6].toDouble(), r[7].toLongLong(),
                            r[8].toString(), r[9].toString()};
        return out;
    }
};

using Raw = CompletionFixture::RawLine;

// 140 spaces; nothing in these tests uses it.
const QString kBlank140(140, QLatin1Char(' '));
// Five spaces: the group mark every line gets when it passes through without expansion.
const QString kMark5 = QStringLiteral("     ");

// A line with no code kind, which the builder copies as it is: 1.00 a day, once, 5000 won, amount
// 5000.
Raw plain(const QString& serial, const QString& line, const QString& code) {
    Raw r;
    r.serial = serial;
    r.line = line;
    r.code = code;
    r.dose = 100;
    r.times = 1;
    r.price = 500000;
    r.amount = 5000;
    r.pxName = QStringLiteral("진찰");
    return r;
}

// A prescription line: 3.00 a day, given twice, priced 100 won, named 처방.
Raw prescription(const QString& serial, const QString& line, const QString& code) {
    Raw r;
    r.serial = serial;
    r.line = line;
    r.code = code;
    r.codeKind = QStringLiteral("C");
    r.type12 = QStringLiteral("1");
    r.dose = 300;
    r.times = 2;
    r.price = 10000;
    r.amount = 600;
    r.pxName = QStringLiteral("처방");
    return r;
}

// The expected copy of a raw line that is not expanded. Every value is kept except the line
// number, which the builder reassigns, and the group mark, which becomes five spaces.
Expected asIs(const Raw& r, const QString& line) {
    return {r.serial, line,    r.code,   kMark5,   r.dose,
            r.times,  r.price, r.amount, r.pxName, r.junYong};
}

// The amount is the unit price times the daily dose times the number of times: 1500.5 × 3.00 × 2 =
// 9003. The code doubles as the group mark, and the analogous name stays empty.
Expected nationalHeader(const QString& serial, const QString& line) {
    // 1500.5 won a unit on 2001-05-12: 3.00 a day, twice.
    return {serial,
            line,
            QStringLiteral("B0101"),
            QStringLiteral("B0101"),
            300,
            2,
            150050,
            9003,
            QStringLiteral("기본처방"),
            QString()};
}

// Expected line for one extract written under an expanded prescription. Callers give the mark,
// dose and amount the builder derives; the analogous name is always empty.
Expected component(const QString& serial, const QString& line, const QString& code,
                   const QString& mark, double dose, double times, double price, qint64 amount,
                   const QString& name) {
    return {serial, line, code, mark, dose, times, price, amount, name, QString()};
}

// A composite prescription's header keeps the raw line's dose, times, price and amount, and its
// name doubles as the analogous name. For digits "0007" the code is C0007000 and the mark is
// H0007, the same mark its components carry.
Expected compositeHeader(const QString& serial, const QString& line, const QString& digits) {
    return {serial,
            line,
            QStringLiteral("C") + digits + QStringLiteral("000"),
            QStringLiteral("H") + digits,
            300,
            2,
            10000,
            600,
            QStringLiteral("처방"),
            QStringLiteral("처방")};
}

Raw analogous() {
    Raw r = plain(QStringLiteral("00001"), QStringLiteral("0003"), QStringLiteral("J17"));
    r.junYong = QStringLiteral("준용 침술");
    r.price = 123456;
    r.amount = 1235;
    return r;
}

// Worked numbers for base-built prescriptions use EX001 with ILTu 2 under a 3.00 dose. That gives
// dose 600 (2 × 300), price 1250 (12.5 won), and amount 12.5 × 6.00 × 2 = 150 under mark A0101.
// Negative ILTu gives mark S0101 with a positive dose and a negative amount: ILTu -1 on EX002
// gives 300 and -(20 × 3.00 × 2) = -120. For C0013, EX003 with -0.5 gives 7.3 × 1.50 × 2 = 21.9,
// written as -22, and lines follow SortOrder, not insertion order. Composite extracts ignore the
// header dose and times: ILTu 0.125 becomes dose 13 (12.5 rounded up), times 1, amount 20 × 0.13 =
// 2.6, written as 3.
QList<Case> cases() {
    const QString s1 = QStringLiteral("00001");
    const QString s2 = QStringLiteral("00002");
    const Raw p1 = plain(s1, QStringLiteral("0001"), QStringLiteral("10100"));
    const Raw p2 = plain(s2, QStringLiteral("0001"), QStringLiteral("10200"));
    // The analogous raw line is 0003, but C0012 before it expanded into three lines (0002 to
    // 0004), so it lands on 0005.
    Expected jj = asIs(analogous(), QStringLiteral("0005"));
    jj.code = QStringLiteral("JJJJJJ");
    return {
        {"numbering restarts after an expansion; analogous code",
         {p1, prescription(s1, QStringLiteral("0002"), QStringLiteral("C0012")), analogous(), p2},
         {asIs(p1, QStringLiteral("0001")), nationalHeader(s1, QStringLiteral("0002")),
          component(s1, QStringLiteral("0003"), QStringLiteral("EX001"), QStringLiteral("A0101"),
                    600, 2, 1250, 150, QStringLiteral("추출A")),
          component(s1, QStringLiteral("0004"), QStringLiteral("EX002"), QStringLiteral("S0101"),
                    300, 2, 2000, -120, QStringLiteral("추출B")),
          jj, asIs(p2, QStringLiteral("0001"))}},
        {"two added extracts and one removed, in SortOrder",
         {prescription(s1, QStringLiteral("0001"), QStringLiteral("C0013"))},
         {nationalHeader(s1, QStringLiteral("0001")),
          component(s1, QStringLiteral("0002"), QStringLiteral("EX001"), QStringLiteral("A0101"),
                    600, 2, 1250, 150, QStringLiteral("추출A")),
          component(s1, QStringLiteral("0003"), QStringLiteral("EX002"), QStringLiteral("A0101"),
                    450, 2, 2000, 180, QStringLiteral("추출B")),
          component(s1, QStringLiteral("0004"), QStringLiteral("EX003"), QStringLiteral("S0101"),
                    150, 2, 730, -22, QStringLiteral("추출C"))}},
        {"an extract of ILTu 0 counts as removed",
         {prescription(s1, QStringLiteral("0001"), QStringLiteral("C0014"))},
         {nationalHeader(s1, QStringLiteral("0001")),
          component(s1, QStringLiteral("0002"), QStringLiteral("EX003"), QStringLiteral("S0101"), 0,
                    2, 730, 0, QStringLiteral("추출C"))}},
        {"composite serial 7: codes, markers, one unit per component, half rounded up",
         {prescription(s1, QStringLiteral("0001"), QStringLiteral("C0007"))},
         {compositeHeader(s1, QStringLiteral("0001"), QStringLiteral("0007")),
          component(s1, QStringLiteral("0002"), QStringLiteral("EX002"), QStringLiteral("H0007"),
                    13, 1, 2000, 3, QStringLiteral("추출B")),
          component(s1, QStringLiteral("0003"), QStringLiteral("EX001"), QStringLiteral("H0007"),
                    100, 1, 1250, 13, QStringLiteral("추출A"))}},
        {"a negated half rounds away from zero",
         {prescription(s1, QStringLiteral("0001"), QStringLiteral("C0008"))},
         {compositeHeader(s1, QStringLiteral("0001"), QStringLiteral("0008")),
          component(s1, QStringLiteral("0002"), QStringLiteral("EX002"), QStringLiteral("H0008"),
                    -13, 1, 2000, -3, QStringLiteral("추출B"))}},
        {"an empty component list gives the header alone",
         {prescription(s1, QStringLiteral("0001"), QStringLiteral("C0009")),
          plain(s1, QStringLiteral("0002"), QStringLiteral("40011"))},
         {compositeHeader(s1, QStringLiteral("0001"), QStringLiteral("0009")),
          asIs(plain(s1, QStringLiteral("0002"), QStringLiteral("40011")),
               QStringLiteral("0002"))}},
        {"lower-case c and j are plain lines",
         {plain(s1, QStringLiteral("0001"), QStringLiteral("c0012")),
          plain(s1, QStringLiteral("0002"), QStringLiteral("j17"))},
         {asIs(plain(s1, QStringLiteral("0001"), QStringLiteral("c0012")), QStringLiteral("0001")),
          asIs(plain(s1, QStringLiteral("0002"), QStringLiteral("j17")), QStringLiteral("0002"))}},
        {"a prescription that cannot be read after one that can stays as it is",
         {prescription(s1, QStringLiteral("0001"), QStringLiteral("C0007")),
          prescription(s1, QStringLiteral("0002"), QStringLiteral("C0099")),
          prescription(s1, QStringLiteral("0003"), QStringLiteral("CXY"))},
         {compositeHeader(s1, QStringLiteral("0001"), QStringLiteral("0007")),
          component(s1, QStringLiteral("0002"), QStringLiteral("EX002"), QStringLiteral("H0007"),
                    13, 1, 2000, 3, QStringLiteral("추출B")),
          component(s1, QStringLiteral("0003"), QStringLiteral("EX001"), QStringLiteral("H0007"),
                    100, 1, 1250, 13, QStringLiteral("추출A")),
          asIs(prescription(s1, QStringLiteral("0002"), QStringLiteral("C0099")),
               QStringLiteral("0004")),
          asIs(prescription(s1, QStringLiteral("0003"), QStringLiteral("CXY")),
               QStringLiteral("0005"))}},
        {"prices that cannot be found count as 0",
         {prescription(s1, QStringLiteral("0001"), QStringLiteral("C0015"))},
         {{s1, QStringLiteral("0001"), QStringLiteral("B9999"), QStringLiteral("B9999"), 300, 2, 0,
           0, QString(), QString()},
          component(s1, QStringLiteral("0002"), QStringLiteral("EX404"), QStringLiteral("A9999"),
                    300, 2, 0, 0, QString())}},
    };
}

// All scenarios share one fixture, so both tables are emptied before each case; otherwise rows
// from the previous case would be read back. Builder failures are asserted per case, but the check
// that no message was shown runs once, after every case.
TEST_F(FinalLinesTest, Cases) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM K0203_C"));
        exec(QStringLiteral("DELETE FROM K0203"));
        for (const Raw& r : c.raw)
            addRawLine(r);
        // Expansion runs over the whole of K0203_C in one call and returns false only when the
        // step fails.
        ASSERT_TRUE(builder.EW_MakeK0203FromK0203_C());
        const QList<Expected> got = finalLines();
        // The sizes are compared first, so a missing or extra line stops the case before indexing
        // past either list.
        ASSERT_EQ(got.size(), c.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected& e = c.expected[i];
            const Expected& g = got[i];
            EXPECT_EQ(g.serial, e.serial);
            EXPECT_EQ(g.line, e.line);
            EXPECT_EQ(g.code, e.code);
            EXPECT_EQ(g.groupMark, e.groupMark);
            // Dose, times and price are doubles read back from the table, so they are compared
            // with EXPECT_DOUBLE_EQ rather than exact equality.
            EXPECT_DOUBLE_EQ(g.dose, e.dose);
            EXPECT_DOUBLE_EQ(g.times, e.times);
            EXPECT_DOUBLE_EQ(g.price, e.price);
            EXPECT_EQ(g.amount, e.amount);
            EXPECT_EQ(g.pxName, e.pxName);
            EXPECT_EQ(g.junYong, e.junYong);
        }
    }
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// C0012 expands into a header and two extracts. All three lines must carry the same copied
// columns, including the check code set only on the raw line, with ContentsName empty and
// Treat_Type 0.
TEST_F(FinalLinesTest, CopiedColumnsKeepTheSourceValues) {
    Raw r = prescription(QStringLiteral("00003"), QStringLiteral("0001"), QStringLiteral("C0012"));
    r.checkCode = QStringLiteral("ABC");
    addRawLine(r);
    ASSERT_TRUE(builder.EW_MakeK0203FromK0203_C());
    const auto got =
        rows(QStringLiteral("SELECT 청구번호, 항번호, 목번호, 코드구분, 타입12구분, "
                            "변경일자, 확인코드, ContentsName, Treat_Type FROM K0203"));
    ASSERT_EQ(got.size(), 3);
    for (const QVariantList& row : got)
        EXPECT_EQ(row,
                  (QVariantList{QString(), QStringLiteral("04"), QStringLiteral("01"),
                                QStringLiteral("C"), QStringLiteral("1"),
                                QStringLiteral("        "), QStringLiteral("ABC"), QString(), 0}));
}

TEST_F(FinalLinesTest, KeepsTheFirstFinalLineOfEveryRawLine) {
    const QString s = QStringLiteral("00001");
    addRawLine(plain(s, QStringLiteral("0001"), QStringLiteral("10100")));
    addRawLine(prescription(s, QStringLiteral("0002"), QStringLiteral("C0013")));
    addRawLine(plain(s, QStringLiteral("0003"), QStringLiteral("40011")));
    ASSERT_TRUE(builder.EW_MakeK0203FromK0203_C());
    EXPECT_EQ(builder.FirstK0203Line(s, QStringLiteral("0001")), QStringLiteral("0001"));
    EXPECT_EQ(builder.FirstK0203Line(s, QStringLiteral("0002")), QStringLiteral("0002"));
    EXPECT_EQ(builder.FirstK0203Line(s, QStringLiteral("0003")), QStringLiteral("0006"));
    EXPECT_EQ(builder.FirstK0203Line(s, QStringLiteral("0004")), QString());
}

// The maximum is reported once, as the number of raw lines (2). The current position steps once
// per raw line, even though C0013 writes four final lines.
TEST_F(FinalLinesTest, ProgressCountsRawLinesOnly) {
    addRawLine(
        prescription(QStringLiteral("00001"), QStringLiteral("0001"), QStringLiteral("C0013")));
    addRawLine(plain(QStringLiteral("00001"), QStringLiteral("0002"), QStringLiteral("10100")));
    ASSERT_TRUE(builder.EW_MakeK0203FromK0203_C());
    EXPECT_EQ(maxInfo, (QList<int>{2}));
    EXPECT_EQ(currentInfo, (QList<int>{1, 2}));
}

// An empty K0203_C still succeeds. No progress is reported at all, not even a maximum of 0, and
// nothing is written.
TEST_F(FinalLinesTest, EmptySourceRaisesNothing) {
    ASSERT_TRUE(builder.EW_MakeK0203FromK0203_C());
    EXPECT_TRUE(maxInfo.isEmpty());
    EXPECT_TRUE(currentInfo.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM K0203")).toInt(), 0);
}

// With the source table gone, the step returns false. It must record a failure naming the step,
// the EDITEMP.MDB database and the database error text.
TEST_F(FinalLinesTest, UnreadableSourceFailsTheStep) {
    exec(QStringLiteral("DROP TABLE K0203_C"));
    EXPECT_FALSE(builder.EW_MakeK0203FromK0203_C());
    expectFailure("EW_MakeK0203FromK0203_C", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0203_C"));
}

} // namespace
