// Statement heads (K0201), statement diagnoses (K0202) and raw treatment lines (K0203_C), each
// made from staging rows put in by hand.
#include "claim_build/StagingTestFixture.h"

// Writes the staging tables T_Alpha, T_Master and EDINote directly, so each K0201 test depends
// only on EW_MakeK0201 and not on the earlier staging steps.
class StagingStatements : public StagingFixture {
protected:
    // Inserts one visit. The count defaults to 1 and the time to "12:00"; callers pass QVariant()
    // to store NULL in either.
    void alpha(qint32 pk, const QString& calcuType, int treatType, const QString& date,
               const QVariant& count = 1, const QVariant& time = QStringLiteral("12:00")) {
        run(edi(),
            QStringLiteral("INSERT INTO T_Alpha (Customer_PK, Calcu_Type, TxDate, Treat_Type, "
                           "TxCount, TxTime) VALUES (?, ?, ?, ?, ?, ?)"),
            {pk, calcuType, date, treatType, count, time});
    }
    // EDI_OrderKey decides the payer-category columns and the statement order; the name is a
    // placeholder.
    void patient(qint32 pk, int orderKey) {
        run(edi(),
            QStringLiteral("INSERT INTO T_Master (Customer_PK, name, EDI_OrderKey) "
                           "VALUES (?, 'x', ?)"),
            {pk, orderKey});
    }
    // Notes are keyed by patient, year and month, and only the note of the claim month reaches
    // 참조란.
    void note(qint32 pk, int year, int month, const QString& text) {
        run(master.db(),
            QStringLiteral("INSERT INTO EDINote (Customer_PK, Year, Month, EDINote) VALUES "
                           "(?, ?, ?, ?)"),
            {pk, year, month, text});
    }
    // Reads the requested K0201 columns as text in 명세서일련번호 order, so rows are compared in serial
    // order whatever order they were written in.
    QList<QStringList> heads(const QString& columns) {
        QList<QStringList> out;
        for (const auto& row : staged(QStringLiteral("SELECT ") + columns +
                                      QStringLiteral(" FROM K0201 ORDER BY "
                                                     "명세서일련번호")))
            out << asTexts(row);
        return out;
    }
};

// ---------------------------------------------------------------------------------------------
// Statement heads

TEST_F(StagingStatements, CodeColumnsByPayerCategory) {
    // Rows are inserted after startBuild, so the build's own preparation cannot remove them.
    startBuild();
    struct Case {
        QString calcuType;
        int key;
        QStringList expected; // 서식번호, 의료보호종별구분, 공상등구분, 정액정율구분, 가산율
    };
    // Calcu_Type "3", "4", "8" and "9" with negative keys give K031 with 의료보호종별구분 "1", "2", "8"
    // and "4" and 가산율 11. "0" gives K031 with three empty strings rather than spaces.
    // Health-insurance types give K021 with 가산율 15; "1" alone has 정액정율구분 "9", and "6" alone has
    // 공상등구분 "1".
    const QList<Case> cases = {
        {"3", -4, {"K031", "1", " ", " ", "11"}}, {"4", -3, {"K031", "2", " ", " ", "11"}},
        {"8", -2, {"K031", "8", " ", " ", "11"}}, {"9", -1, {"K031", "4", " ", " ", "11"}},
        {"0", 0, {"K031", "", "", "", "11"}},     {"1", 1, {"K021", " ", " ", "9", "15"}},
        {"2", 9, {"K021", " ", " ", "0", "15"}},  {"5", 13, {"K021", " ", " ", "0", "15"}},
        {"6", 15, {"K021", " ", "1", "0", "15"}},
    };
    // The keys rise with the case index (-4 up to 15), so serial order equals case order and the
    // expected list can be built straight from the cases.
    for (int i = 0; i < cases.size(); ++i) {
        patient(i + 1, cases[i].key);
        alpha(i + 1, cases[i].calcuType, 0, QStringLiteral("2004-11-05"));
    }
    // Each patient gets one visit on 2004-11-05 in Treat_Type 0, so one head per case is expected.
    ASSERT_TRUE(builder->EW_MakeK0201());
    QList<QStringList> expected;
    for (const Case& c : cases)
        expected << c.expected;
    EXPECT_EQ(heads(QStringLiteral("서식번호, 의료보호종별구분, 공상등구분, 정액정율구분, 가산율")),
              expected);
    // The add ratio is exactly 15 and 11 per cent, not the float product's 15.000001.
    EXPECT_EQ(SqlUtil::scalar(edi(), QStringLiteral("SELECT COUNT(*) FROM K0201 WHERE 가산율 = 15 "
                                                    "OR 가산율 = 11")),
              QVariant(9));
}

// Kinds 0 and 3 both give a single space, while 1 and 2 give their own digit.
TEST_F(StagingStatements, ClaimKindCode) {
    for (const auto& [kind, code] :
         QList<QPair<int, QString>>{{0, " "}, {1, "1"}, {2, "2"}, {3, " "}}) {
        // Each pass restarts the build before adding the same patient again. One head is expected
        // per pass, so nothing of the previous pass may remain.
        startBuild(0, kind);
        patient(1, 1);
        alpha(1, QStringLiteral("1"), 0, QStringLiteral("2004-11-05"));
        ASSERT_TRUE(builder->EW_MakeK0201());
        EXPECT_EQ(heads(QStringLiteral("청구구분코드")), (QList<QStringList>{{code}}))
            << "claim kind " << kind;
    }
}

// Patient 1 visits on the 1st (count 2), 31st (count 3, 21:00) and 2nd (count NULL, 20:15). 당월요양일수
// is 2+3+0 = 5, 총내원일수 is 3, and 내원일 is a 31-character day map with "1" at days 1, 2 and 31. 참조란
// lists the two visits with times 20:15 and 21:00 but not the 12:00 one. The October note follows
// directly, while September's note is left out.
TEST_F(StagingStatements, VisitSummaryDayMapSpecialTimesAndNote) {
    startBuild(0, 0, QDate(2004, 10, 1), QDate(2004, 10, 31));
    note(1, 2004, 10, QStringLiteral("추나 요법 병행"));
    note(1, 2004, 9, QStringLiteral("지난달"));
    // Patient 2's only visit has a NULL time, so its 참조란 holds the note alone. Patient 3 has no
    // note and gets an empty 참조란.
    note(2, 2004, 10, QStringLiteral("메모만"));
    patient(1, 1);
    alpha(1, QStringLiteral("1"), 0, QStringLiteral("2004-10-01"), 2);
    alpha(1, QStringLiteral("1"), 0, QStringLiteral("2004-10-31"), 3, QStringLiteral("21:00"));
    alpha(1, QStringLiteral("1"), 0, QStringLiteral("2004-10-02"), QVariant(),
          QStringLiteral("20:15"));
    patient(2, 1);
    alpha(2, QStringLiteral("1"), 0, QStringLiteral("2004-10-03"), 1, QVariant());
    patient(3, 1);
    alpha(3, QStringLiteral("1"), 0, QStringLiteral("2004-10-04"));
    // 진료결과 "5" and EDI_Select "1" are the same on every head. The two 청구구분 columns are filled with
    // 7 and 8 spaces.
    ASSERT_TRUE(builder->EW_MakeK0201());
    EXPECT_EQ(
        heads(QStringLiteral("명세서일련번호, EDI_Customer_PK, 당월요양일수, 총내원일수, 내원일, "
                             "참조란, 진료결과, EDI_Order, EDI_Select, 청구구분접수번호, "
                             "청구구분입원개시일")),
        (QList<QStringList>{{"00001", "1", "5", "3", "11" + QString(28, '0') + "1",
                             "2004-10-02/20:15, 2004-10-31/21:00추나 요법 병행", "5", "1", "1",
                             "       ", "        "},
                            {"00002", "2", "1", "1", "001" + QString(28, '0'), "메모만", "5", "2",
                             "1", "       ", "        "},
                            {"00003", "3", "1", "1", "0001" + QString(27, '0'), "", "5", "3", "1",
                             "       ", "        "}}));
    // One progress pass over the three heads, advanced once per head.
    EXPECT_EQ(maxInfo, QList<int>{3});
    EXPECT_EQ(currentInfo, (QList<int>{1, 2, 3}));
}

// Statements are ordered by key and then by patient key. Within one patient they follow Calcu_Type
// and then Treat_Type. Serials and EDI_Order run together from 1 to 11.
TEST_F(StagingStatements, StatementsInSortKeyOrderWithRunningSerials) {
    startBuild();
    // A patient under "1" and "6" in both rate parts: four heads under one key.
    patient(20, 8);
    // Types are inserted "6" before "1" and Treat_Type 1 before 0, so the expected "1"/0, "1"/1,
    // "6"/0, "6"/1 order cannot come from insertion order.
    for (const char* type : {"6", "1"})
        for (int treat : {1, 0})
            alpha(20, QString::fromLatin1(type), treat, QStringLiteral("2004-11-05"));
    // One note of patient 20 appears in 참조란 on all four of its heads.
    note(20, 2004, 11, QStringLiteral("N"));
    // Medical aid first, then health insurance by key; patients of one key by patient key.
    const QList<QPair<qint32, int>> others = {{31, 15}, {30, 1}, {32, -4}, {33, -1},
                                              {34, 2},  {35, 2}, {36, 3}};
    // A negative key stands for medical aid and gets Calcu_Type "3"; the others get "2". Keys 2
    // and 2 (patients 34 and 35) test the patient-key tie-break.
    for (const auto& [pk, key] : others) {
        patient(pk, key);
        alpha(pk, key < 0 ? QStringLiteral("3") : QStringLiteral("2"), 0,
              QStringLiteral("2004-11-06"));
    }
    alpha(99, QStringLiteral("1"), 0, QStringLiteral("2004-11-06")); // no T_Master row
    // Patient 99 has a visit but no T_Master row, and no head is expected for it: eleven heads for
    // twelve patients.
    ASSERT_TRUE(builder->EW_MakeK0201());
    EXPECT_EQ(heads(QStringLiteral("명세서일련번호, EDI_Order, EDI_Customer_PK, EDI_Calcu_Type, "
                                   "Treat_Type, 참조란")),
              (QList<QStringList>{{"00001", "1", "32", "3", "0", ""},
                                  {"00002", "2", "33", "3", "0", ""},
                                  {"00003", "3", "30", "2", "0", ""},
                                  {"00004", "4", "34", "2", "0", ""},
                                  {"00005", "5", "35", "2", "0", ""},
                                  {"00006", "6", "36", "2", "0", ""},
                                  {"00007", "7", "20", "1", "0", "N"},
                                  {"00008", "8", "20", "1", "1", "N"},
                                  {"00009", "9", "20", "6", "0", "N"},
                                  {"00010", "10", "20", "6", "1", "N"},
                                  {"00011", "11", "31", "2", "0", ""}}));
}

// With no visits the step succeeds without ever touching the progress counters.
TEST_F(StagingStatements, NoVisitsNoHeads) {
    startBuild();
    EXPECT_TRUE(builder->EW_MakeK0201());
    EXPECT_EQ(countOf(QStringLiteral("K0201")), 0);
    EXPECT_TRUE(maxInfo.isEmpty());
    EXPECT_TRUE(currentInfo.isEmpty());
}

// Dropping K0201 after staging a visit makes the write fail. The failure message names the step,
// the database file and the SQLite error text.
TEST_F(StagingStatements, HeadsThatCannotBeWrittenAreReported) {
    startBuild();
    patient(1, 1);
    alpha(1, QStringLiteral("1"), 0, QStringLiteral("2004-11-05"));
    run(edi(), QStringLiteral("DROP TABLE K0201"));
    EXPECT_FALSE(builder->EW_MakeK0201());
    expectFailure(QStringLiteral("EW_MakeK0201"),
                  {QStringLiteral("EDITEMP.MDB"), QStringLiteral("no such table: K0201")});
}

// ---------------------------------------------------------------------------------------------
// Statement diagnoses

class StagingStatementDiagnoses : public StagingStatements {
protected:
    // Writes only the four K0201 columns that K0202 rows are hung on: serial, patient, Calcu_Type
    // and Treat_Type.
    void head(const QString& serial, qint32 pk, const QString& calcuType, int treatType) {
        run(edi(),
            QStringLiteral("INSERT INTO K0201 (명세서일련번호, EDI_Customer_PK, EDI_Calcu_Type, "
                           "Treat_Type) VALUES (?, ?, ?, ?)"),
            {serial, pk, calcuType, treatType});
    }
    // One staged diagnosis per visit date. Statement 1 takes the rows whose patient, Calcu_Type
    // and Treat_Type match its head.
    void beta(qint32 pk, const QString& calcuType, int treatType, const QString& date,
              const QString& name, const QString& code, const QString& kwaMok) {
        run(edi(),
            QStringLiteral("INSERT INTO T_Beta (Customer_PK, Calcu_Type, TxDate, Treat_Type, "
                           "DxName, DxCode, JinRyoKwaMok) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {pk, calcuType, date, treatType, name, code, kwaMok});
    }
    // A stored disease of the patient's list of the month.
    void stored(qint32 pk, int year, int month, const QString& name, const QString& code,
                const QString& main, int order, const QString& start = QString(),
                const QString& count = QString(), const QString& sangHae = QString(),
                const QString& tukJung = QString()) {
        // IDX_DxKwaMok is always '80', so every diagnosis that comes from the stored list shows
        // 진료과목 "80".
        run(master.db(),
            QStringLiteral("INSERT INTO t_InsuDisease (IDX_Customer_PK, IDX_Year, IDX_Month, "
                           "IDX_DxName, IDX_DxCode, IDX_DxKwaMok, IDX_TukJung, IDX_SangHae, "
                           "IDX_StartDate, IDX_DateCount, IDX_Main, IDX_Order) "
                           "VALUES (?, ?, ?, ?, ?, '80', ?, ?, ?, ?, ?, ?)"),
            {pk, year, month, name, code, tukJung, sangHae, start, count, main, order});
    }
    // rowid order is write order, so the expected lists also check the order in which the step
    // writes diagnoses.
    QList<QStringList> diagnoses() {
        QList<QStringList> out;
        for (const auto& row : staged(QStringLiteral(
                 "SELECT 명세서일련번호, DxName, 상병분류기호, 요양개시일, 요양일수, 진료과목, "
                 "상해외인, 특정기호, Calcu_Type, Treat_Type, 청구번호 FROM K0202 ORDER BY rowid")))
            out << asTexts(row);
        return out;
    }
};

// Statement 1 (Treat_Type 0) has staged rows B병 ×2 and D병. Statement 2 (Treat_Type 1) has none.
// The October disease 지난달병 belongs to another month and never appears.
TEST_F(StagingStatementDiagnoses, StoredListAndStagedDiagnosesMerge) {
    startBuild();
    // Stored: main A and B, secondary C; staged: B (two days) and D.
    stored(1, 2004, 11, QStringLiteral("A병"), QStringLiteral("A01"), QStringLiteral("M"), 1,
           QStringLiteral("2004-10-20"), QStringLiteral("4"), QStringLiteral("W1"),
           QStringLiteral("V1"));
    stored(1, 2004, 11, QStringLiteral(" B병 "), QStringLiteral("B01"), QStringLiteral("M"), 2,
           QString(), QString(), QStringLiteral("W2"), QStringLiteral("V2"));
    stored(1, 2004, 11, QStringLiteral("C병"), QStringLiteral("C01"), QString(), 3);
    stored(1, 2004, 10, QStringLiteral("지난달병"), QStringLiteral("Z01"), QStringLiteral("M"), 1);
    head(QStringLiteral("00001"), 1, QStringLiteral("1"), 0);
    head(QStringLiteral("00002"), 1, QStringLiteral("1"), 1);
    // The staged B병 merges with the stored " B병 " despite the surrounding spaces. No separate row
    // appears; the stored name keeps its spaces and its code B01, and it takes the staged earliest
    // date 20041108 and count 2.
    beta(1, QStringLiteral("1"), 0, QStringLiteral("2004-11-09"), QStringLiteral("B병"),
         QStringLiteral("BX"), QStringLiteral("85"));
    beta(1, QStringLiteral("1"), 0, QStringLiteral("2004-11-08"), QStringLiteral("B병"),
         QStringLiteral("BX"), QStringLiteral("85"));
    // D병 exists only in the staged rows. It keeps its own code D01 and 진료과목 84, with blank 상해외인
    // and 특정기호.
    beta(1, QStringLiteral("1"), 0, QStringLiteral("2004-11-10"), QStringLiteral("D병"),
         QStringLiteral("D01"), QStringLiteral("84"));
    ASSERT_TRUE(builder->EW_MakeK0202());
    EXPECT_EQ(diagnoses(),
              (QList<QStringList>{
                  // Statement 1: A (stored), B (stored, staged dates), D (staged), C (stored,
                  // the earliest staged date and the largest staged count).
                  {"00001", "A병", "A01", "20041020", "4", "80", "W1", "V1", "1", "0", ""},
                  {"00001", " B병 ", "B01", "20041108", "2", "80", "W2", "V2", "1", "0", ""},
                  {"00001", "D병", "D01", "20041110", "1", "84", "", "", "1", "0", ""},
                  {"00001", "C병", "C01", "20041108", "2", "80", "", "", "1", "0", ""},
                  // Statement 2 has no staged diagnoses: the stored list alone, empty dates
                  // becoming the last day of the month and empty counts 0.
                  {"00002", "A병", "A01", "20041020", "4", "80", "W1", "V1", "1", "1", ""},
                  {"00002", " B병 ", "B01", "20041130", "0", "80", "W2", "V2", "1", "1", ""},
                  {"00002", "C병", "C01", "20041130", "0", "80", "", "", "1", "1", ""}}));
    // One progress pass, counted per head (two), not per diagnosis row.
    EXPECT_EQ(maxInfo, QList<int>{2});
    EXPECT_EQ(currentInfo, (QList<int>{1, 2}));
}

// No stored list for patient 7: its staged rows are grouped by name. 요통 (the 3rd and 4th) becomes
// start 20040203, count 2, 진료과목 85, not the 84 of its earliest row. 관절통 follows with 20040205,
// count 1.
TEST_F(StagingStatementDiagnoses, WithoutStoredListTheStagedGroupsLead) {
    startBuild(0, 0, QDate(2004, 2, 1), QDate(2004, 2, 29));
    head(QStringLiteral("00001"), 7, QStringLiteral("2"), 0);
    head(QStringLiteral("00002"), 8, QStringLiteral("2"), 0);
    beta(7, QStringLiteral("2"), 0, QStringLiteral("2004-02-03"), QStringLiteral("요통"),
         QStringLiteral("M545"), QStringLiteral("84"));
    beta(7, QStringLiteral("2"), 0, QStringLiteral("2004-02-05"), QStringLiteral("관절통"),
         QStringLiteral("M255"), QStringLiteral("85"));
    beta(7, QStringLiteral("2"), 0, QStringLiteral("2004-02-04"), QStringLiteral("요통"),
         QStringLiteral("M545"), QStringLiteral("85"));
    // Patient 8: stored diseases without dates, nothing staged, February of a leap year.
    stored(8, 2004, 2, QStringLiteral("두통"), QStringLiteral("R51"), QStringLiteral("M"), 1);
    stored(8, 2004, 2, QStringLiteral("현훈"), QStringLiteral("R42"), QStringLiteral("M"), 2,
           QString(), QStringLiteral("abc"));
    // February 2004 has 29 days, so the undated stored 두통 gets 20040229 and count 0.
    ASSERT_TRUE(builder->EW_MakeK0202());
    EXPECT_EQ(diagnoses(),
              (QList<QStringList>{
                  {"00001", "요통", "M545", "20040203", "2", "85", "", "", "2", "0", ""},
                  {"00001", "관절통", "M255", "20040205", "1", "85", "", "", "2", "0", ""},
                  // A day count that is no number leaves its diagnosis out.
                  {"00002", "두통", "R51", "20040229", "0", "80", "", "", "2", "0", ""}}));
}

// Losing K0202 makes the write fail, and the failure names the step, the file and the SQLite
// error.
TEST_F(StagingStatementDiagnoses, DiagnosesThatCannotBeWrittenAreReported) {
    startBuild();
    run(edi(), QStringLiteral("DROP TABLE K0202"));
    EXPECT_FALSE(builder->EW_MakeK0202());
    expectFailure(QStringLiteral("EW_MakeK0202"),
                  {QStringLiteral("EDITEMP.MDB"), QStringLiteral("no such table: K0202")});
}

// With two heads waiting, losing T_Beta fails the step. K0202 stays empty, so nothing is written
// even for the first head.
TEST_F(StagingStatementDiagnoses, UnreadableStagedDiagnosesFailTheStep) {
    startBuild();
    head(QStringLiteral("00001"), 1, QStringLiteral("1"), 0);
    head(QStringLiteral("00002"), 2, QStringLiteral("1"), 0);
    run(edi(), QStringLiteral("DROP TABLE T_Beta"));
    EXPECT_FALSE(builder->EW_MakeK0202());
    expectFailure(QStringLiteral("EW_MakeK0202"),
                  {QStringLiteral("EDITEMP.MDB"), QStringLiteral("no such table: T_Beta")});
    EXPECT_EQ(countOf(QStringLiteral("K0202")), 0);
}

// ---------------------------------------------------------------------------------------------
// Raw treatment lines

class StagingRawLines : public StagingStatementDiagnoses {
protected:
    // Defaults describe one insured, non-drug line of patient 1 in statement 00001: code 20000,
    // 항번호 05, 목번호 01, one count at daily quantity 1.
    struct Gamma {
        qint32 pk = 1;
        QString calcuType = QStringLiteral("1");
        int treatType = 0;
        QString code = QStringLiteral("20000");
        QVariant dayTu = 1;
        int isDrug = 3;
        QVariant txCount = 1;
        QVariant txMoney = 0;
        QString pxName = QStringLiteral("시술");
        QString hang = QStringLiteral("05");
        QString mok = QStringLiteral("01");
        QString contentsCode;
        QString contentsName;
        int insuYes = 1;
    };
    // Running Detail_PK, incremented before each insert so the first line gets 1; each test starts
    // with a fresh fixture and so at 0.
    int m_detail = 0;
    // Every row gets TxDate 2004-11-05, 코드구분 'A' and 타입12구분 '2'; the other columns come from the
    // Gamma.
    void gamma(const Gamma& g) {
        run(edi(),
            QStringLiteral("INSERT INTO T_Gamma (Customer_PK, Calcu_Type, TxDate, Detail_PK, "
                           "InsuYes, InsuCode, PxName, TxCount, DAYTU, IsDrug, TxMoney, "
                           "ContentsName, ContentsCode, 항번호, 목번호, 코드구분, 타입12구분, "
                           "Treat_Type) VALUES (?, ?, '2004-11-05', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, 'A', '2', ?)"),
            {g.pk, g.calcuType, ++m_detail, g.insuYes, g.code, g.pxName, g.txCount, g.dayTu,
             g.isDrug, g.txMoney, g.contentsName, g.contentsCode, g.hang, g.mok, g.treatType});
    }
    // Reads K0203_C in write order, as text.
    QList<QStringList> lines(const QString& columns) {
        QList<QStringList> out;
        for (const auto& row : staged(QStringLiteral("SELECT ") + columns +
                                      QStringLiteral(" FROM K0203_C ORDER BY rowid")))
            out << asTexts(row);
        return out;
    }
};

// 투여횟수 is the daily quantity ×100 and 단가 the unit price ×100, while 금액 stays in whole won. For
// example B0001 at 12.35 gives 단가 1235, and 12.35 × 2 × 15 = 370.5 gives 금액 371. C12 and C12345
// take 3000 from serial 12 and 5000 from serial 1234.
TEST_F(StagingRawLines, UnitPricesAndAmounts) {
    run(insuPx.db(), QStringLiteral("INSERT INTO InsuYakSanjung (CODE, TxMoney, StartDate, "
                                    "EndDate) VALUES ('B0001', 12.35, '2004-01-01', "
                                    "'2004-12-31'), ('B0002', 99, '2004-11-16', '2004-12-31'), "
                                    "('B0002', 50, '2004-01-01', '2004-11-14')"));
    run(insuUsPx.db(), QStringLiteral("INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney) "
                                      "VALUES (1234, '가감방', 5000), (12, '고유방', 3000)"));
    run(insuUsPx.db(), QStringLiteral("INSERT INTO t_JunYong (JY_Serial, JY_Sanchul) VALUES "
                                      "(3, '준용 산출 근거')"));
    // The default claim month is November 2004, so drug prices are those valid on 2004-11-15.
    startBuild();
    head(QStringLiteral("00001"), 1, QStringLiteral("1"), 0);
    // Drug lines are IsDrug 1 under 항번호 03, built here so that only code, daily quantity and count
    // vary.
    auto drug = [](const QString& code, const QVariant& dayTu, const QVariant& count) {
        Gamma g;
        g.code = code;
        g.isDrug = 1;
        g.dayTu = dayTu;
        g.txCount = count;
        g.txMoney = 777; // a drug line's staged money plays no part
        g.hang = QStringLiteral("03");
        return g;
    };
    gamma(drug(QStringLiteral("B0001"), 2, 15));
    gamma(drug(QStringLiteral("B0002"), 1, 10)); // no price valid on the 15th
    gamma(drug(QStringLiteral("C12"), 1, 2));
    gamma(drug(QStringLiteral("C99"), 1, 2)); // no such prescription, after one that exists
    // A daily quantity of 0.5 gives 투여횟수 50 and 5000 × 0.5 × 3 = 7500.
    gamma(drug(QStringLiteral("C12345"), 0.5, 3));
    Gamma treatment;
    treatment.txMoney = 300;
    gamma(treatment);
    gamma(treatment);
    gamma(treatment); // three lines of 300 won: one line, count 3, money 900
    Gamma twicePerDay;
    twicePerDay.dayTu = 2;
    twicePerDay.txMoney = 1000;
    gamma(twicePerDay); // a daily quantity of 2: the unit price is half the money per count
    // Here the rows come out by 항번호 and then code rather than in staged order: C99, staged before
    // C12345, is written after it.
    treatment.code = QStringLiteral("30000");
    // With count 0 the unit price is 0, but 금액 keeps the staged 300.
    treatment.txCount = 0;
    gamma(treatment); // a zero count
    treatment.code = QStringLiteral("40000");
    treatment.txCount = 2;
    // With daily quantity 0 both 투여횟수 and 단가 are 0, while 금액 stays 300.
    treatment.dayTu = 0;
    gamma(treatment); // a zero daily quantity
    treatment.code = QStringLiteral("J3");
    treatment.dayTu = 1;
    treatment.txCount = 1;
    treatment.txMoney = 500;
    // J3 finds t_JunYong serial 3 and writes its JY_Sanchul into 준용명. J4 finds no row and gets an
    // empty 준용명, while the other lines get 140 spaces.
    gamma(treatment);
    treatment.code = QStringLiteral("J4");
    gamma(treatment);
    ASSERT_TRUE(builder->EW_MakeK0203_C());
    const QString blanks140(140, QLatin1Char(' '));
    EXPECT_EQ(lines(QStringLiteral("줄번호, 코드, 투여횟수, 실시횟수, 단가, 금액, 준용명")),
              (QList<QStringList>{{"0001", "B0001", "200", "15", "1235", "371", blanks140},
                                  {"0002", "B0002", "100", "10", "0", "0", blanks140},
                                  {"0003", "C12", "100", "2", "300000", "6000", blanks140},
                                  {"0004", "C12345", "50", "3", "500000", "7500", blanks140},
                                  {"0005", "C99", "100", "2", "0", "0", blanks140},
                                  {"0006", "20000", "100", "3", "30000", "900", blanks140},
                                  {"0007", "20000", "200", "1", "50000", "1000", blanks140},
                                  {"0008", "30000", "100", "0", "0", "300", blanks140},
                                  {"0009", "40000", "0", "2", "0", "300", blanks140},
                                  {"0010", "J3", "100", "1", "50000", "500", "준용 산출 근거"},
                                  {"0011", "J4", "100", "1", "50000", "500", ""}}));
    // DISTINCT over the three columns yields one row, so every line shares empty 청구번호, 8 blank
    // 변경일자 and 5 blank 가감등구분.
    EXPECT_EQ(lines(QStringLiteral("DISTINCT 청구번호, 변경일자, 가감등구분")),
              (QList<QStringList>{{"", "        ", "     "}}));
}

TEST_F(StagingRawLines, PrescriptionPriceStoredWithAFractionOrAsText) {
    // Read as the prescription lookup reads it: to the whole won, half to even; text holding a
    // number (kept as text by a table whose TxMoney has no type) is that number.
    run(insuUsPx.db(), QStringLiteral("DROP TABLE UsPxMaster"));
    // TxMoney is declared with no type, so SQLite keeps '1200.0' as text instead of converting it.
    run(insuUsPx.db(), QStringLiteral("CREATE TABLE UsPxMaster (UsPxSerial INTEGER PRIMARY KEY, "
                                      "UsPxName TEXT, TxMoney, Gubun TEXT, UsPxNote TEXT, "
                                      "BasePxCode TEXT, Invisible INTEGER)"));
    // 1200.5 reads as 1200, '1200.0' as 1200 and 1201.5 as 1202, giving 단가 120000, 120000 and
    // 120200.
    run(insuUsPx.db(), QStringLiteral("INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney) "
                                      "VALUES (1, 'a', 1200.5), (2, 'b', '1200.0'), "
                                      "(3, 'c', 1201.5)"));
    startBuild();
    head(QStringLiteral("00001"), 1, QStringLiteral("1"), 0);
    for (const char* code : {"C1", "C2", "C3"}) {
        Gamma g;
        g.code = QString::fromLatin1(code);
        g.isDrug = 1;
        g.hang = QStringLiteral("03");
        gamma(g);
    }
    ASSERT_TRUE(builder->EW_MakeK0203_C());
    EXPECT_EQ(lines(QStringLiteral("코드, 단가, 금액")),
              (QList<QStringList>{
                  {"C1", "120000", "1200"}, {"C2", "120000", "1200"}, {"C3", "120200", "1202"}}));
}

// The February claim prices B0001 on 2004-02-15. That picks the 20 that is valid on that day
// alone, not the 10 that starts on the 16th. 단가 is 2000, and 금액 is 20 × 1 × 3 = 60.
TEST_F(StagingRawLines, DrugPriceOfTheFifteenthOfTheClaimMonth) {
    run(insuPx.db(), QStringLiteral("INSERT INTO InsuYakSanjung (CODE, TxMoney, StartDate, "
                                    "EndDate) VALUES ('B0001', 10, '2004-02-16', '2004-12-31'), "
                                    "('B0001', 20, '2004-02-15', '2004-02-15')"));
    startBuild(0, 0, QDate(2004, 2, 1), QDate(2004, 2, 29));
    head(QStringLiteral("00001"), 1, QStringLiteral("1"), 0);
    Gamma g;
    g.code = QStringLiteral("B0001");
    g.isDrug = 1;
    g.txCount = 3;
    gamma(g);
    ASSERT_TRUE(builder->EW_MakeK0203_C());
    EXPECT_EQ(lines(QStringLiteral("단가, 금액")), (QList<QStringList>{{"2000", "60"}}));
}

// Lines merge only when every compared field matches. Differing only in the contents code, the
// daily quantity or the name keeps lines apart. 줄번호 restarts at 0001 in each statement.
TEST_F(StagingRawLines, GroupingAndNumberingPerStatement) {
    startBuild();
    head(QStringLiteral("00001"), 1, QStringLiteral("1"), 0);
    head(QStringLiteral("00002"), 1, QStringLiteral("1"), 1);
    head(QStringLiteral("00003"), 2, QStringLiteral("2"), 0);
    Gamma g;
    g.txMoney = 1000;
    g.code = QStringLiteral("40011");
    g.hang = QStringLiteral("04");
    g.contentsName = QStringLiteral("합곡");
    g.contentsCode = QStringLiteral("LI4");
    gamma(g);
    // Merging sums count and money: two lines of 1000 become count 2 and 금액 2000.
    gamma(g); // same line on another visit: merged
    g.contentsCode = QStringLiteral("ST36");
    g.contentsName = QStringLiteral("족삼리");
    gamma(g);
    g.dayTu = 2;
    // The dayTu 2 line becomes 0004 with 투여횟수 200, checked separately below.
    gamma(g); // differs in the daily quantity only
    g.dayTu = 1;
    g.pxName = QStringLiteral("다른이름");
    gamma(g); // differs in the name only
    g.insuYes = 0;
    gamma(g); // uninsured: no line
    // Back to defaults, then 항번호 01, so 10100 is written first in statement 1 though staged after
    // the 40011 lines.
    g = Gamma();
    g.hang = QStringLiteral("01");
    g.mok = QStringLiteral("01");
    g.code = QStringLiteral("10100");
    g.txMoney = 5000;
    gamma(g);
    g.treatType = 1;
    g.code = QStringLiteral("20000");
    gamma(g); // statement 2
    g.treatType = 0;
    g.pk = 2;
    g.calcuType = QStringLiteral("2");
    // Patient 2 under Calcu_Type "2" goes to head 00003. This line still has 항번호 01, which is why
    // it follows 10100 there.
    gamma(g); // statement 3
    g.code = QStringLiteral("10100");
    g.hang = QStringLiteral("01");
    gamma(g);
    ASSERT_TRUE(builder->EW_MakeK0203_C());
    EXPECT_EQ(lines(QStringLiteral("명세서일련번호, 줄번호, 항번호, 코드, 확인코드, ContentsName, "
                                   "PxName, 실시횟수, 금액, Treat_Type")),
              (QList<QStringList>{
                  {"00001", "0001", "01", "10100", "", "", "시술", "1", "5000", "0"},
                  {"00001", "0002", "04", "40011", "LI4", "합곡", "시술", "2", "2000", "0"},
                  {"00001", "0003", "04", "40011", "ST36", "족삼리", "시술", "1", "1000", "0"},
                  {"00001", "0004", "04", "40011", "ST36", "족삼리", "시술", "1", "1000", "0"},
                  {"00001", "0005", "04", "40011", "ST36", "족삼리", "다른이름", "1", "1000", "0"},
                  {"00002", "0001", "01", "20000", "", "", "시술", "1", "5000", "1"},
                  {"00003", "0001", "01", "10100", "", "", "시술", "1", "5000", "0"},
                  {"00003", "0002", "01", "20000", "", "", "시술", "1", "5000", "0"}}));
    EXPECT_EQ(lines(QStringLiteral("투여횟수")).at(3), QStringList{"200"});
    // 8 is the number of written lines across all three statements, not the 11 T_Gamma rows.
    EXPECT_EQ(maxInfo, QList<int>{8});
}

// Losing K0203_C makes the write fail, and the failure names the step, the file and the SQLite
// error.
TEST_F(StagingRawLines, LinesThatCannotBeWrittenAreReported) {
    startBuild();
    run(edi(), QStringLiteral("DROP TABLE K0203_C"));
    EXPECT_FALSE(builder->EW_MakeK0203_C());
    expectFailure(QStringLiteral("EW_MakeK0203_C"),
                  {QStringLiteral("EDITEMP.MDB"), QStringLiteral("no such table: K0203_C")});
}
