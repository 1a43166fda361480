// A small clinic staged through every step in the wizard's order, for a new build and for a
// claim of left-out patients; the statement heads, diagnoses and raw lines are compared with
// rows worked out by hand.
#include "claim_build/StagingTestFixture.h"

namespace {

// SetUp fills the fee schedule tables the steps look codes up in, then adds four patients. Only
// patients 1 and 2 belong in the month's health-insurance claim. Patient 3 is medical aid, and
// patient 4's visit falls in October.
class StagingEndToEnd : public StagingFixture {
protected:
    void SetUp() override {
        StagingFixture::SetUp();
        run(insuPx.db(),
            QStringLiteral("INSERT INTO InsuDisease (DxCode, DxName, JinRyoKwaMok) VALUES "
                           "('M545', '요통', '85'), ('M255', '견비통', '84')"));
        run(insuPx.db(), QStringLiteral("INSERT INTO InsuPoint (Point_PK, PointName, PointCode) "
                                        "VALUES (1, '합곡', 'LI4'), (2, '족삼리', 'ST36')"));
        run(insuPx.db(), QStringLiteral("INSERT INTO InsuYakSanjung (CODE, TxMoney, StartDate, "
                                        "EndDate) VALUES ('B0101', 12.35, '2004-01-01', "
                                        "'2004-12-31')"));
        run(insuUsPx.db(),
            QStringLiteral("INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_Sanchul, JY_12Gubun, "
                           "JY_Hang, JY_Mok) VALUES (5, '준용침', '경혈침술 준용', '2', '04', "
                           "'01')"));

        // Patient 1, health insurance "1": two visits, the second at night.
        addCustomer(QStringLiteral("김일"), 1);
        // The three category arguments fill calcuType, vCalcuType and iCalcuType in that order.
        visit(1, "2004-11-01", "1", "1", "0");
        line(1, "2004-11-01", "10100", 0, 3, 1, 9000, 1, "요통", "12:00");
        // The line's key is kept so the two acupoints can be attached to it.
        const qint32 needle1 = line(1, "2004-11-01", "40011", 0, 2, 1, 3000, 1, "요통", "12:00");
        addPoint(needle1, QStringLiteral("합곡"));
        addPoint(needle1, QStringLiteral("족삼리"));
        StagingLine general;
        general.customerPk = 1;
        general.txDate = QStringLiteral("2004-11-01");
        general.insuYes = 0;
        general.insuCode = QStringLiteral("");
        // InsuYes 0 with an empty code: the check below expects no K0203_C row for it.
        addLine(general); // an uninsured item: not claimed
        visit(1, "2004-11-02", "1", "1", "0");
        line(1, "2004-11-02", "10200", 0, 3, 1, 5000, 1, "요통", "20:30");
        const qint32 needle2 = line(1, "2004-11-02", "40011", 0, 2, 1, 3000, 1, "요통", "20:30");
        addPoint(needle2, QStringLiteral("족삼리"));
        addPoint(needle2, QStringLiteral("합곡"));
        // The B0101 line has count 3 and dayTu 2 at a unit price of 12.35. The expected raw line
        // shows 투여횟수 200, 단가 1235, 실시횟수 3 and 금액 74, since 12.35 × 3 × 2 = 74.1.
        line(1, "2004-11-02", "B0101", 0, 1, 3, 999, 2, "견비통", "20:30");
        run(master.db(), QStringLiteral("INSERT INTO EDINote (Customer_PK, Year, Month, EDINote) "
                                        "VALUES (1, 2004, 11, '통증 지속')"));
        run(master.db(),
            QStringLiteral("INSERT INTO t_InsuDisease (IDX_Customer_PK, IDX_Year, IDX_Month, "
                           "IDX_DxName, IDX_DxCode, IDX_DxKwaMok, IDX_TukJung, IDX_SangHae, "
                           "IDX_StartDate, IDX_DateCount, IDX_Main, IDX_Order) VALUES "
                           "(1, 2004, 11, '요통', 'M545', '85', '', 'W', '', '', 'M', 1), "
                           "(1, 2004, 11, '두통', 'R51', '80', '', '', '', '', '', 2)"));

        // Patient 2, "6": one visit with an outpatient-rate and an inpatient-rate line.
        addCustomer(QStringLiteral("이이"), 2);
        // The J5 line has share 20. The expected heads give patient 2 a second statement with
        // Treat_Type 1 for it.
        visit(2, "2004-11-03", "6", "6", "6");
        line(2, "2004-11-03", "10100", 0, 3, 1, 9000, 1, "견비통", "12:00");
        line(2, "2004-11-03", "J5", 20, 3, 1, 4000, 1, "견비통", "12:00");

        // Patient 3, medical aid: not in a health-insurance claim.
        addCustomer(QStringLiteral("박삼"), 3);
        visit(3, "2004-11-04", "3", "3", "0");
        line(3, "2004-11-04", "10100", 0, 3, 1, 9000, 1, "요통", "12:00");

        // Patient 4: a visit of the month before.
        addCustomer(QStringLiteral("최사"), 4);
        // This October visit shows up only in the left-out claim, where it is picked explicitly.
        visit(4, "2004-10-31", "1", "1", "0");
        line(4, "2004-10-31", "10100", 0, 3, 1, 9000, 1, "요통", "12:00");
    }

    void visit(qint32 pk, const char* date, const char* calcuType, const char* vType,
               const char* iType) {
        StagingReceipt r;
        r.customerPk = pk;
        r.txDate = QString::fromLatin1(date);
        r.calcuType = QString::fromLatin1(calcuType);
        r.vCalcuType = QString::fromLatin1(vType);
        r.iCalcuType = QString::fromLatin1(iType);
        addReceipt(r);
    }

    // Returns the key addLine gives, which is used to attach acupoints.
    qint32 line(qint32 pk, const char* date, const char* code, int share, int isDrug, int count,
                int money, double dayTu, const char* dx, const char* time) {
        StagingLine l;
        l.customerPk = pk;
        l.txDate = QString::fromLatin1(date);
        l.insuCode = QString::fromLatin1(code);
        l.boninPercent = share;
        l.isDrug = isDrug;
        l.txCount = count;
        l.txMoney = money;
        l.dayTu = dayTu;
        l.dxName = QString::fromUtf8(dx);
        l.txTime = QString::fromLatin1(time);
        return addLine(l);
    }

    // The staging steps in the wizard's order.
    void stageAll(const QString& condition = QString()) {
        EXPECT_TRUE(builder->ET_MakeAlpha(condition));
        EXPECT_TRUE(builder->ET_MakeGamma(condition));
        EXPECT_TRUE(builder->ET_MakeBeta());
        EXPECT_TRUE(builder->ET_MakeMaster(condition));
        EXPECT_TRUE(builder->EW_MakeK0201());
        EXPECT_TRUE(builder->EW_MakeK0202());
        EXPECT_TRUE(builder->EW_MakeK0203_C());
        EXPECT_TRUE(services.messages().shown().isEmpty());
    }

    // Reads rows as text, so an expected table can be written as strings.
    QList<QStringList> table(const QString& sql) {
        QList<QStringList> out;
        for (const auto& row : staged(sql))
            out << asTexts(row);
        return out;
    }

    QList<QStringList> heads() {
        return table(QStringLiteral(
            "SELECT 명세서일련번호, EDI_Customer_PK, EDI_Calcu_Type, Treat_Type, 서식번호, "
            "의료보호종별구분, 공상등구분, 정액정율구분, 청구구분코드, 당월요양일수, 총내원일수, "
            "내원일, 진료결과, 가산율, 참조란, EDI_Order, EDI_Select FROM K0201 "
            "ORDER BY 명세서일련번호"));
    }
    QList<QStringList> diagnoses() {
        return table(QStringLiteral("SELECT 명세서일련번호, 상병분류기호, 요양개시일, 상해외인, "
                                    "특정기호, 진료과목, 요양일수, DxName, Calcu_Type, "
                                    "Treat_Type FROM K0202 ORDER BY rowid"));
    }
    QList<QStringList> rawLines() {
        return table(QStringLiteral(
            "SELECT 명세서일련번호, 항번호, 목번호, 줄번호, 코드구분, 타입12구분, 코드, "
            "trim(준용명), 투여횟수, 실시횟수, 단가, 금액, 확인코드, ContentsName, Treat_Type "
            "FROM K0203_C ORDER BY rowid"));
    }
};

// Builds a 31-character day string with '1' on each visited day. For example, {1, 2} gives "11"
// followed by 29 zeros.
QString dayMap(std::initializer_list<int> days) {
    QString map(31, QLatin1Char('0'));
    for (int d : days)
        map[d - 1] = QLatin1Char('1');
    return map;
}

} // namespace

// The November build of insurance kind 0 gives three statements: one for patient 1, and two for
// patient 2, split by Treat_Type. Patients 3 and 4 are left out.
TEST_F(StagingEndToEnd, NewBuildOfTheMonth) {
    startBuild(0, 0, QDate(2004, 11, 1), QDate(2004, 11, 30));
    stageAll();
    EXPECT_EQ(heads(), (QList<QStringList>{{"00001", "1", "1", "0", "K021", " ", " ", "9", " ", "4",
                                            "2", dayMap({1, 2}), "5", "15",
                                            "2004-11-02/20:30통증 지속", "1", "1"},
                                           {"00002", "2", "6", "0", "K021", " ", "1", "0", " ", "1",
                                            "1", dayMap({3}), "5", "15", "", "2", "1"},
                                           {"00003", "2", "6", "1", "K021", " ", "1", "0", " ", "1",
                                            "1", dayMap({3}), "5", "15", "", "3", "1"}}));
    // R51 has no line but comes from t_InsuDisease, so patient 1 gets it with 요양일수 2.
    EXPECT_EQ(
        diagnoses(),
        (QList<QStringList>{{"00001", "M545", "20041101", "W", "", "85", "2", "요통", "1", "0"},
                            {"00001", "M255", "20041102", "", "", "84", "1", "견비통", "1", "0"},
                            {"00001", "R51", "20041101", "", "", "80", "2", "두통", "1", "0"},
                            {"00002", "M255", "20041103", "", "", "84", "1", "견비통", "6", "0"},
                            {"00003", "M255", "20041103", "", "", "84", "1", "견비통", "6", "1"}}));
    // The two 40011 lines merge into one row: 실시횟수 2, 금액 6000 and 단가 300000 (3000 × 100). Their
    // acupoints give 확인코드 ST36LI4 and ContentsName 족삼리,합곡, even though the two visits list them in
    // opposite order. The B0101 drug row follows the arithmetic traced where its line is added.
    EXPECT_EQ(rawLines(),
              (QList<QStringList>{{"00001", "01", "01", "0001", "A", "1", "10100", "", "100", "1",
                                   "900000", "9000", "", "", "0"},
                                  {"00001", "01", "02", "0002", "A", "1", "10200", "", "100", "1",
                                   "500000", "5000", "", "", "0"},
                                  {"00001", "03", "01", "0003", "C", "1", "B0101", "", "200", "3",
                                   "1235", "74", "", "", "0"},
                                  {"00001", "04", "01", "0004", "A", "2", "40011", "", "100", "2",
                                   "300000", "6000", "ST36LI4", "족삼리,합곡", "0"},
                                  {"00002", "01", "01", "0001", "A", "1", "10100", "", "100", "1",
                                   "900000", "9000", "", "", "0"},
                                  {"00003", "04", "01", "0001", "B", "2", "J5", "경혈침술 준용",
                                   "100", "1", "400000", "4000", "", "", "1"}}));
}

// Only patient 1's November 2 visit and patient 4's October 31 visit are picked. Patient 1's
// November 1 lines and patient 2 drop out, and patient 4 gets a statement with day 31 set.
TEST_F(StagingEndToEnd, ClaimOfLeftOutPatients) {
    GridArray picked(2, 6);
    picked.setValue(0, 2, QDate(2004, 11, 2));
    picked.setValue(0, 5, 1);
    picked.setValue(1, 2, QDate(2004, 10, 31));
    picked.setValue(1, 5, 4);
    const QString condition = clsEDITemp060::MakeCustomerSQLCondition(picked);
    startBuild(0, 3, QDate(2004, 11, 1), QDate(2004, 11, 30));
    stageAll(condition);
    EXPECT_EQ(heads(),
              (QList<QStringList>{{"00001", "1", "1", "0", "K021", " ", " ", "9", " ", "3", "1",
                                   dayMap({2}), "5", "15", "2004-11-02/20:30통증 지속", "1", "1"},
                                  {"00002", "4", "1", "0", "K021", " ", " ", "9", " ", "1", "1",
                                   dayMap({31}), "5", "15", "", "2", "1"}}));
    EXPECT_EQ(
        diagnoses(),
        (QList<QStringList>{{"00001", "M545", "20041102", "W", "", "85", "1", "요통", "1", "0"},
                            {"00001", "M255", "20041102", "", "", "84", "1", "견비통", "1", "0"},
                            {"00001", "R51", "20041102", "", "", "80", "1", "두통", "1", "0"},
                            {"00002", "M545", "20041031", "", "", "85", "1", "요통", "1", "0"}}));
    // With only the November 2 visit, the 40011 row holds one needle line: 실시횟수 1 and 금액 3000.
    EXPECT_EQ(rawLines(),
              (QList<QStringList>{{"00001", "01", "02", "0001", "A", "1", "10200", "", "100", "1",
                                   "500000", "5000", "", "", "0"},
                                  {"00001", "03", "01", "0002", "C", "1", "B0101", "", "200", "3",
                                   "1235", "74", "", "", "0"},
                                  {"00001", "04", "01", "0003", "A", "2", "40011", "", "100", "1",
                                   "300000", "3000", "ST36LI4", "족삼리,합곡", "0"},
                                  {"00002", "01", "01", "0001", "A", "1", "10100", "", "100", "1",
                                   "900000", "9000", "", "", "0"}}));
}
