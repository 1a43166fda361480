// Consultation counts, the home-nursing symbol, insurance data, remarks and the visit-day check.

#include "CompletionTestFixture.h"

namespace {

using Raw = CompletionFixture::RawLine;

// The fixture adds helpers to write coded lines and read back the four consultation counts of one
// statement.
class StatementsTest : public CompletionFixture {
protected:
    // The line carries only a code and a count of times; its amount is left at the fixture's
    // default.
    void addLine(const QString& serial, const QString& line, const QString& code, double times) {
        Raw r;
        r.serial = serial;
        r.line = line;
        r.code = code;
        r.times = times;
        addRawLine(r);
    }

    // The counts come back in order: first visits, repeat visits, night or holiday first visits,
    // night or holiday repeat visits.
    QVariantList counts(const QString& serial) {
        const auto r = rows(QStringLiteral("SELECT 초진횟수, 재진횟수, 초진야간공휴횟수, "
                                           "재진야간공휴횟수 FROM K0201 WHERE 명세서일련번호 = ?"),
                            {serial});
        return r.isEmpty() ? QVariantList() : r.first();
    }
};

// ---- Consultation counts ----

TEST_F(StatementsTest, ConsultationCodes) {
    // 10100 counts as a first visit and 10200 as a repeat visit, each by its times value. Suffixes
    // 01 and 05 also count as night or holiday, and 02 does not. 16300 and 1630301 count as repeat
    // visits. 13100, 40011 and the four-digit 1010 count nothing.
    struct CodeCase {
        const char* code;
        double times;
        int chojin, jejin, chojinNight, jejinNight;
    };
    const QList<CodeCase> cases = {
        {"10100", 1, 1, 0, 0, 0},   {"10200", 3, 0, 3, 0, 0},   {"1020001", 2, 0, 2, 0, 2},
        {"1020005", 2, 0, 2, 0, 2}, {"1020002", 2, 0, 2, 0, 0}, {"1010015", 1, 1, 0, 1, 0},
        {"16300", 1, 0, 1, 0, 0},   {"1630301", 1, 0, 1, 0, 0}, {"13100", 1, 0, 0, 0, 0},
        {"40011", 5, 0, 0, 0, 0},   {"1010", 1, 0, 0, 0, 0},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        exec(QStringLiteral("DELETE FROM K0201"));
        exec(QStringLiteral("DELETE FROM K0203_C"));
        addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"));
        addLine(QStringLiteral("00001"), QStringLiteral("0001"), QString::fromLatin1(c.code),
                c.times);
        ASSERT_TRUE(builder.EW_ReFillK0201JinchalCount());
        EXPECT_EQ(counts(QStringLiteral("00001")),
                  (QVariantList{c.chojin, c.jejin, c.chojinNight, c.jejinNight}));
    }
}

TEST_F(StatementsTest, CountsAreRebuiltPerStatement) {
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"));
    addStatement(QStringLiteral("00003"), 3, QStringLiteral("1"));
    addStatement(QStringLiteral("00005"), 5, QStringLiteral("1"));
    // The preset 9s must be overwritten, and 00003 has no lines, so its counts must return to 0.
    exec(QStringLiteral("UPDATE K0201 SET 초진횟수 = 9, 재진야간공휴횟수 = 9"));
    addLine(QStringLiteral("00001"), QStringLiteral("0001"), QStringLiteral("10100"), 1);
    addLine(QStringLiteral("00001"), QStringLiteral("0002"), QStringLiteral("10200"), 3);
    // Lines of serials that have no statement: between two statements and after the last.
    addLine(QStringLiteral("00002"), QStringLiteral("0001"), QStringLiteral("10200"), 4);
    // Lines whose serial has no statement are skipped, whether they sort between two statements or
    // after the last one.
    addLine(QStringLiteral("00009"), QStringLiteral("0001"), QStringLiteral("10100"), 4);
    addLine(QStringLiteral("00005"), QStringLiteral("0001"), QStringLiteral("1020005"), 2);

    // A second run gives the same counts, so the counts are replaced and never added to.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(builder.EW_ReFillK0201JinchalCount());
        EXPECT_EQ(counts(QStringLiteral("00001")), (QVariantList{1, 3, 0, 0}));
        EXPECT_EQ(counts(QStringLiteral("00003")), (QVariantList{0, 0, 0, 0}));
        EXPECT_EQ(counts(QStringLiteral("00005")), (QVariantList{0, 2, 0, 2}));
    }
    EXPECT_EQ(maxInfo, (QList<int>{5, 5}));
    EXPECT_EQ(currentInfo.mid(0, 5), (QList<int>{1, 2, 3, 4, 5}));
}

TEST_F(StatementsTest, CountsFailWithoutTheirLines) {
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"));
    exec(QStringLiteral("UPDATE K0201 SET 초진횟수 = 9"));
    exec(QStringLiteral("DROP TABLE K0203_C"));
    EXPECT_FALSE(builder.EW_ReFillK0201JinchalCount());
    // The preset 9 survives the failure, so nothing is cleared before the lines are read.
    EXPECT_EQ(counts(QStringLiteral("00001")), (QVariantList{9, 0, 0, 0}));
    expectFailure("EW_ReFillK0201JinchalCount", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0203_C"));
}

// ---- Home-nursing symbol ----

TEST_F(StatementsTest, HomeNursingMarksDiagnosesOfTheLinesName) {
    // Patient 7 has an outpatient and an inpatient statement. The T_Gamma rows pair a code with a
    // diagnosis name for patients 7 and 8.
    addStatement(QStringLiteral("00001"), 7, QStringLiteral("1"), 0);
    addStatement(QStringLiteral("00002"), 7, QStringLiteral("1"), 1);
    addStatement(QStringLiteral("00003"), 8, QStringLiteral("1"), 0);
    const QString insertDx =
        QStringLiteral("INSERT INTO K0202 (명세서일련번호, DxName, 특정기호) VALUES (?, ?, ?)");
    exec(insertDx, {QStringLiteral("00001"), QStringLiteral("요통"), QStringLiteral("V001")});
    exec(insertDx, {QStringLiteral("00001"), QStringLiteral("두통"), QStringLiteral("")});
    exec(insertDx, {QStringLiteral("00002"), QStringLiteral("요통"), QStringLiteral("")});
    exec(insertDx, {QStringLiteral("00003"), QStringLiteral("요통"), QStringLiteral("")});
    const QString insertGamma = QStringLiteral(
        "INSERT INTO T_Gamma (Customer_PK, Calcu_Type, Treat_Type, InsuCode, DxName) "
        "VALUES (?, ?, ?, ?, ?)");
    exec(insertGamma,
         {7, QStringLiteral("1"), 0, QStringLiteral("1310000"), QStringLiteral("요통")});
    exec(insertGamma, {8, QStringLiteral("1"), 0, QStringLiteral("40011"), QStringLiteral("요통")});

    // Both 요통 diagnoses of patient 7 get V008, the inpatient one too and the one that held V001.
    // Patient 8's 40011 line marks nothing, and 두통 is left alone. The call returns 1 and raises no
    // progress.
    EXPECT_EQ(builder.EW_SetTugJungForNurse(), 1);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT 명세서일련번호, DxName, 특정기호 FROM K0202 ORDER BY rowid")),
        (QList<QVariantList>{
            {QStringLiteral("00001"), QStringLiteral("요통"), QStringLiteral("V008")},
            {QStringLiteral("00001"), QStringLiteral("두통"), QString()},
            {QStringLiteral("00002"), QStringLiteral("요통"), QStringLiteral("V008")},
            {QStringLiteral("00003"), QStringLiteral("요통"), QString()}}));
    EXPECT_TRUE(maxInfo.isEmpty());
}

TEST_F(StatementsTest, HomeNursingResults) {
    // With no statements the result is 0.
    EXPECT_EQ(builder.EW_SetTugJungForNurse(), 0);
    addStatement(QStringLiteral("00001"), 7, QStringLiteral("1"));
    exec(QStringLiteral("INSERT INTO K0202 (명세서일련번호, DxName) VALUES ('00001', '두통')"));
    exec(QStringLiteral("INSERT INTO T_Gamma (Customer_PK, Calcu_Type, InsuCode, DxName) "
                        "VALUES (7, '1', '13100', '요통')"));
    // The call returns 1 here although the only diagnosis, 두통, is not marked, so 1 alone does not
    // prove that a mark was written.
    EXPECT_EQ(builder.EW_SetTugJungForNurse(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 특정기호 FROM K0202")).toString(), QString());
    exec(QStringLiteral("DROP TABLE T_Gamma"));
    // A missing T_Gamma gives −1 with the cause recorded.
    EXPECT_EQ(builder.EW_SetTugJungForNurse(), -1);
    expectFailure("EW_SetTugJungForNurse", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: T_Gamma"));
}

// ---- Insurance data ----

class InsuInfoTest : public CompletionFixture {
protected:
    // Reads the insurance columns of every statement, in serial order.
    QList<QVariantList> insu() {
        return rows(
            QStringLiteral("SELECT 명세서일련번호, 사업장기호, 세대주성명, 수진자성명, 증번호, "
                           "수진자주민등록번호, 진료결과 FROM K0201 ORDER BY 명세서일련번호"));
    }
};

// Patient 7's values hold apostrophes and must come through unchanged. Patient 8 has nulls, which
// must become empty text. Patient 99 has no statement and adds nothing.
TEST_F(InsuInfoTest, CopiesEveryPatientIntoAllOfItsStatements) {
    addStatement(QStringLiteral("00001"), 7, QStringLiteral("1"), 0);
    addStatement(QStringLiteral("00002"), 7, QStringLiteral("1"), 1);
    addStatement(QStringLiteral("00003"), 8, QStringLiteral("3"), 0);
    exec(QStringLiteral("UPDATE K0201 SET 진료결과 = '5'"));
    const QString insert = QStringLiteral(
        "INSERT INTO T_Master (Customer_PK, name, ssn1, ssn2, insu_symbol, insu_name, insu_no, "
        "insu_owner) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    exec(insert, {7, QStringLiteral("O'Neil 김"), QStringLiteral("700101"),
                  QStringLiteral("1234567"), QStringLiteral("S1"), QStringLiteral("공단"),
                  QStringLiteral("N'1"), QStringLiteral("홍길동")});
    exec(insert, {8, QStringLiteral("박"), QStringLiteral("800101"), QVariant(), QVariant(),
                  QVariant(), QVariant(), QVariant()});
    exec(insert, {99, QStringLiteral("없음"), QStringLiteral("1"), QStringLiteral("2"),
                  QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")});

    ASSERT_TRUE(builder.EW_ReFillK0201InsuInfo());
    // The 주민등록번호 is ssn1 followed by ssn2, and the existing 진료결과 of 5 is kept.
    const QVariantList seven = {
        QStringLiteral("S1"),  QStringLiteral("홍길동"),        QStringLiteral("O'Neil 김"),
        QStringLiteral("N'1"), QStringLiteral("7001011234567"), QStringLiteral("5")};
    EXPECT_EQ(insu(), (QList<QVariantList>{QVariantList{QStringLiteral("00001")} + seven,
                                           QVariantList{QStringLiteral("00002")} + seven,
                                           {QStringLiteral("00003"), QString(), QString(),
                                            QStringLiteral("박"), QString(),
                                            QStringLiteral("800101"), QStringLiteral("5")}}));
    // Progress counts the three statements.
    EXPECT_EQ(maxInfo, (QList<int>{3}));
    EXPECT_EQ(currentInfo, (QList<int>{1, 2, 3}));
    // Text columns never receive Null.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM K0201 WHERE 사업장기호 IS NULL")).toInt(),
              0);
}

// Both setters change every statement of patient 7 and return 0. The fifth value passed in appears
// in none of the columns read back.
TEST_F(InsuInfoTest, Setters) {
    addStatement(QStringLiteral("00001"), 7, QStringLiteral("1"), 0);
    addStatement(QStringLiteral("00002"), 7, QStringLiteral("1"), 1);
    EXPECT_EQ(builder.EW_SetK0201InsuInfo(7, QStringLiteral("이"), QStringLiteral("111111"),
                                          QStringLiteral("2222222"), QStringLiteral("SYM"),
                                          QStringLiteral("무시"), QStringLiteral("NO"),
                                          QStringLiteral("OWN")),
              0);
    EXPECT_EQ(builder.EW_SetK0201TreatResult(7, QStringLiteral("2")), 0);
    const QVariantList values = {
        QStringLiteral("SYM"), QStringLiteral("OWN"),           QStringLiteral("이"),
        QStringLiteral("NO"),  QStringLiteral("1111112222222"), QStringLiteral("2")};
    EXPECT_EQ(insu(), (QList<QVariantList>{QVariantList{QStringLiteral("00001")} + values,
                                           QVariantList{QStringLiteral("00002")} + values}));
    // A null result is stored as empty text, not as Null.
    EXPECT_EQ(builder.EW_SetK0201TreatResult(7, QString()), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT 진료결과 FROM K0201 WHERE 명세서일련번호 = '00002'")),
              QVariant(QStringLiteral("")));
    // A patient without statements changes nothing.
    EXPECT_EQ(builder.EW_SetK0201InsuInfo(99, QStringLiteral("x"), QString(), QString(), QString(),
                                          QString(), QString(), QString()),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM K0201 WHERE 수진자성명 = 'x'")).toInt(),
              0);

    exec(QStringLiteral("DROP TABLE K0201"));
    // Once K0201 is gone, both setters return −1 and record their own step name.
    EXPECT_EQ(builder.EW_SetK0201InsuInfo(7, QString(), QString(), QString(), QString(), QString(),
                                          QString(), QString()),
              -1);
    expectFailure("EW_SetK0201InsuInfo", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0201"));
    EXPECT_EQ(builder.EW_SetK0201TreatResult(7, QStringLiteral("1")), -1);
    expectFailure("EW_SetK0201TreatResult", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0201"));
}

TEST_F(InsuInfoTest, MissingPatientTableFailsTheStep) {
    exec(QStringLiteral("DROP TABLE T_Master"));
    EXPECT_FALSE(builder.EW_ReFillK0201InsuInfo());
    expectFailure("EW_ReFillK0201InsuInfo", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: T_Master"));
}

// ---- Remarks ----

TEST_F(StatementsTest, RemarksBecomeOneLineWithoutLeadingBlanks) {
    // Leading blanks and line breaks are removed. Inside the text, a CR LF pair, a lone CR and a
    // lone LF each become one space, so "a\r\n\r\nb" gives two spaces. Trailing blanks are kept,
    // and a Null stays Null.
    struct NoteCase {
        QVariant stored;
        QVariant expected;
    };
    const QList<NoteCase> cases = {
        {QStringLiteral("  첫줄\r\n둘째줄"), QStringLiteral("첫줄 둘째줄")},
        {QStringLiteral("a\r\n\r\nb"), QStringLiteral("a  b")},
        {QStringLiteral("a\nb"), QStringLiteral("a b")},
        {QStringLiteral("a\rb\n"), QStringLiteral("a b ")},
        {QStringLiteral("\r\n  abc"), QStringLiteral("abc")},
        {QStringLiteral("\n\r x"), QStringLiteral("x")},
        {QStringLiteral("abc  "), QStringLiteral("abc  ")},
        {QStringLiteral(""), QStringLiteral("")},
        {QVariant(), QVariant()},
    };
    for (int i = 0; i < cases.size(); ++i) {
        // Serials run from 00000 to 00008, with the patient key equal to the index.
        addStatement(QStringLiteral("0000%1").arg(i), i, QStringLiteral("1"));
        exec(QStringLiteral("UPDATE K0201 SET 참조란 = ? WHERE EDI_Customer_PK = ?"),
             {cases[i].stored, i});
    }
    // The call returns 1 when some remark changed and 0 on a second run that finds nothing to
    // change.
    EXPECT_EQ(builder.EW_TrimLeadingSpaceReturnOfK0201Note(), 1);
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariant got =
            scalar(QStringLiteral("SELECT 참조란 FROM K0201 WHERE EDI_Customer_PK = ?"), {i});
        EXPECT_EQ(got.isNull(), cases[i].expected.isNull());
        EXPECT_EQ(got.toString(), cases[i].expected.toString());
    }
    EXPECT_EQ(maxInfo, (QList<int>{static_cast<int>(cases.size())}));
    // Nothing is left to change.
    EXPECT_EQ(builder.EW_TrimLeadingSpaceReturnOfK0201Note(), 0);
}

TEST_F(StatementsTest, RemarksFailures) {
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"));
    exec(QStringLiteral("UPDATE K0201 SET 참조란 = ' a'"));
    // The trigger aborts every update with the message "locked", which becomes the recorded cause.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON K0201 "
                        "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    EXPECT_EQ(builder.EW_TrimLeadingSpaceReturnOfK0201Note(), -1);
    expectFailure("EW_TrimLeadingSpaceReturnOfK0201Note", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("locked"));
    exec(QStringLiteral("DROP TABLE K0201"));
    EXPECT_EQ(builder.EW_TrimLeadingSpaceReturnOfK0201Note(), -1);
    expectFailure("EW_TrimLeadingSpaceReturnOfK0201Note", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0201"));
}

// ---- Visit-day check ----

TEST_F(StatementsTest, VisitDaysAgainstConsultations) {
    // Statement 00001 claims 4 days but has 1 first visit and 2 repeat visits, and its 40011 line
    // does not count, so it is listed with 3. Statement 00002 has 1 + 3 = 4 and agrees. Statement
    // 00003 has no lines and is listed with 0.
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"), 0, 4, QStringLiteral("가"));
    addLine(QStringLiteral("00001"), QStringLiteral("0001"), QStringLiteral("10100"), 1);
    addLine(QStringLiteral("00001"), QStringLiteral("0002"), QStringLiteral("10200"), 2);
    addLine(QStringLiteral("00001"), QStringLiteral("0003"), QStringLiteral("40011"), 9);
    addStatement(QStringLiteral("00002"), 2, QStringLiteral("1"), 0, 4, QStringLiteral("나"));
    addLine(QStringLiteral("00002"), QStringLiteral("0001"), QStringLiteral("10100"), 1);
    addLine(QStringLiteral("00002"), QStringLiteral("0002"), QStringLiteral("10200"), 3);
    addStatement(QStringLiteral("00003"), 3, QStringLiteral("1"), 0, 2, QString());

    GridArray list;
    // The result is 1 when any statement disagrees. The list gets one row per such statement, with
    // the serial, the name passed to addStatement, the visit days and the consultation count.
    EXPECT_EQ(builder.EW_CheckK0201Jinchal(list), 1);
    ASSERT_EQ(list.rowCount(), 2);
    ASSERT_EQ(list.colCount(), 4);
    EXPECT_EQ(list.text(0, 0), QStringLiteral("00001"));
    EXPECT_EQ(list.text(0, 1), QStringLiteral("가"));
    EXPECT_EQ(list.value(0, 2).toInt(), 4);
    EXPECT_EQ(list.value(0, 3).toInt(), 3);
    EXPECT_EQ(list.text(1, 0), QStringLiteral("00003"));
    EXPECT_EQ(list.value(1, 2).toInt(), 2);
    EXPECT_EQ(list.value(1, 3).toInt(), 0);
    // Progress is reported over the three statements.
    EXPECT_EQ(maxInfo, (QList<int>{3}));
    EXPECT_EQ(currentInfo, (QList<int>{1, 2, 3}));
}

TEST_F(StatementsTest, VisitDaysAllAgreeOrCannotBeRead) {
    addStatement(QStringLiteral("00001"), 1, QStringLiteral("1"), 0, 1);
    addLine(QStringLiteral("00001"), QStringLiteral("0001"), QStringLiteral("10100"), 1);
    // The list comes in with three rows and two columns.
    GridArray list(3, 2);
    // When all agree, the list is emptied to no rows and four columns, and the result is 0.
    EXPECT_EQ(builder.EW_CheckK0201Jinchal(list), 0);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.colCount(), 4);

    // Consultations that cannot be read fail the check: a partial list would pass for a whole.
    list.redim(1, 4);
    exec(QStringLiteral("DROP TABLE K0203_C"));
    // On failure the list keeps the single row it was given.
    EXPECT_EQ(builder.EW_CheckK0201Jinchal(list), -1);
    EXPECT_EQ(list.rowCount(), 1); // left as it was
    expectFailure("EW_CheckK0201Jinchal", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0203_C"));

    exec(QStringLiteral("DROP TABLE K0201"));
    EXPECT_EQ(builder.EW_CheckK0201Jinchal(list), -1);
    EXPECT_EQ(list.rowCount(), 1); // left as it was
    expectFailure("EW_CheckK0201Jinchal", QStringLiteral("EDITEMP.MDB"),
                  QStringLiteral("no such table: K0201"));
}

} // namespace
