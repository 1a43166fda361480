// Diagnosis staging (T_Beta) and patient staging with the statement sort key (T_Master).
#include "claim_build/StagingTestFixture.h"

using StagingDiagnoses = StagingFixture;
using StagingPatients = StagingFixture;

namespace {

// The eight placeholders follow the column order of each test row below.
const QString kGammaInsert = QStringLiteral(
    "INSERT INTO T_Gamma (Customer_PK, Calcu_Type, TxDate, Detail_PK, InsuYes, DxName, "
    "BoninPercent, Treat_Type) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

} // namespace

TEST_F(StagingDiagnoses, OneRowPerStatementDateAndDiagnosis) {
    run(insuPx.db(), QStringLiteral("INSERT INTO InsuDisease (DxCode, DxName, JinRyoKwaMok) "
                                    "VALUES ('M545', '요통', '85'), ('M255', '관절통', '84')"));
    startBuild();
    const QList<QVariantList> lines = {
        // Two lines of one visit with the same diagnosis.
        {1, "1", "2004-11-05", 1, 1, "요통", 0, 0},
        {1, "1", "2004-11-05", 2, 1, "요통", 0, 0},
        // The same diagnosis on another date, and in the other rate part.
        {1, "1", "2004-11-06", 3, 1, "요통", 0, 0},
        {1, "1", "2004-11-06", 4, 1, "요통", 20, 1},
        // A diagnosis of a line paid in full only; a name the fee schedule does not know.
        {1, "1", "2004-11-06", 5, 0, "관절통", 100, 0},
        {2, "6", "2004-11-07", 6, 1, "모르는병", 0, 0},
    };
    for (const QVariantList& l : lines)
        run(edi(), kGammaInsert, l);
    ASSERT_TRUE(builder->ET_MakeBeta());
    QList<QStringList> got;
    for (const auto& row :
         staged(QStringLiteral("SELECT Customer_PK, Calcu_Type, TxDate, Treat_Type, DxName, "
                               "DxCode, JinRyoKwaMok FROM T_Beta ORDER BY rowid")))
        got << asTexts(row);
    EXPECT_EQ(got, (QList<QStringList>{{"1", "1", "2004-11-05", "0", "요통", "M545", "85"},
                                       {"1", "1", "2004-11-06", "0", "요통", "M545", "85"},
                                       {"1", "1", "2004-11-06", "0", "관절통", "M255", "84"},
                                       {"1", "1", "2004-11-06", "1", "요통", "M545", "85"},
                                       {"2", "6", "2004-11-07", "0", "모르는병", "", ""}}));
    // The progress maximum is the five output rows, not the six input lines.
    EXPECT_EQ(maxInfo, QList<int>{5});
    EXPECT_EQ(currentInfo, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// With no T_Gamma lines the step still succeeds and reports no progress maximum.
TEST_F(StagingDiagnoses, EmptyLinesGiveNoDiagnoses) {
    startBuild();
    EXPECT_TRUE(builder->ET_MakeBeta());
    EXPECT_EQ(countOf(QStringLiteral("T_Beta")), 0);
    EXPECT_TRUE(maxInfo.isEmpty());
}

// The step fails without showing a message, and the kept failure carries the database error text.
// T_Beta stays empty.
TEST_F(StagingDiagnoses, AFeeScheduleThatCannotBeReadStopsTheStepQuietly) {
    startBuild();
    run(edi(), kGammaInsert, {1, "1", "2004-11-05", 1, 1, "요통", 0, 0});
    run(insuPx.db(), QStringLiteral("DROP TABLE InsuDisease"));
    EXPECT_FALSE(builder->ET_MakeBeta());
    expectFailure(QStringLiteral("ET_MakeBeta"), {QStringLiteral("no such table: InsuDisease")});
    EXPECT_EQ(countOf(QStringLiteral("T_Beta")), 0);
}

namespace {

// A patient with one receipt of each payer category in the list (visit days 1, 2, ...).
struct PatientCase {
    QString name;
    // The payer categories of the patient's receipts, one receipt per entry.
    QStringList types;
    // The EDI_OrderKey that ET_MakeMaster is expected to write.
    int expectedKey;
};

} // namespace

// Each non-empty combination of categories 1, 2, 5 and 6 is one patient. The expected key is the
// combination's position when the combinations are sorted as text: "1" gets 1, "12" gets 2, and so
// on up to "6", which gets 15.
TEST_F(StagingPatients, AllFifteenHealthInsuranceCombinations) {
    const QList<PatientCase> cases = {
        {"1", {"1"}, 1},
        {"12", {"1", "2"}, 2},
        {"125", {"1", "2", "5"}, 3},
        {"1256", {"1", "2", "5", "6"}, 4},
        {"126", {"1", "2", "6"}, 5},
        {"15", {"1", "5"}, 6},
        {"156", {"1", "5", "6"}, 7},
        {"16", {"1", "6"}, 8},
        {"2", {"2"}, 9},
        {"25", {"2", "5"}, 10},
        {"256", {"2", "5", "6"}, 11},
        {"26", {"2", "6"}, 12},
        {"5", {"5"}, 13},
        {"56", {"5", "6"}, 14},
        {"6", {"6"}, 15},
    };
    // Patients entered in reverse so that the staging's patient order is its own.
    for (qsizetype i = cases.size() - 1; i >= 0; --i) {
        // The check below expects Customer_PK i + 1 for row i.
        const qint32 pk = addCustomer(cases[i].name, static_cast<int>(i + 1));
        int day = 1;
        // Receipts in reverse type order: the key does not depend on the order of the visits.
        for (qsizetype t = cases[i].types.size() - 1; t >= 0; --t) {
            StagingReceipt r;
            r.customerPk = pk;
            r.calcuType = cases[i].types[t];
            // Each category takes two consecutive days, so a patient with four categories uses
            // days 1 to 8.
            r.txDate = QStringLiteral("2004-11-%1").arg(day++, 2, 10, QLatin1Char('0'));
            addReceipt(r);
            r.txDate = QStringLiteral("2004-11-%1").arg(day++, 2, 10, QLatin1Char('0'));
            addReceipt(r); // a second visit of the same category changes nothing
        }
    }
    // A receipt outside the period and one of medical aid do not count.
    StagingReceipt outside;
    outside.customerPk = 1;
    outside.calcuType = QStringLiteral("6");
    outside.txDate = QStringLiteral("2004-12-01");
    addReceipt(outside);
    outside.calcuType = QStringLiteral("3");
    outside.txDate = QStringLiteral("2004-11-20");
    addReceipt(outside);

    startBuild();
    ASSERT_TRUE(builder->ET_MakeMaster());
    const auto got =
        staged(QStringLiteral("SELECT Customer_PK, name, EDI_OrderKey FROM T_Master ORDER BY "
                              "rowid"));
    ASSERT_EQ(got.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        // T_Master rows come out in ascending Customer_PK even though the patients were added in
        // reverse.
        EXPECT_EQ(got[i][0].toInt(), i + 1); // added in ascending patient key
        EXPECT_EQ(got[i][1].toString(), cases[i].name);
        EXPECT_EQ(got[i][2].toInt(), cases[i].expectedKey) << cases[i].name.toStdString();
    }
    EXPECT_TRUE(services.messages().shown().isEmpty());
    // One event per distinct patient and category: 1+2+3+4+3+2+3+2+1+2+3+2+1+2+1 = 32 rows.
    EXPECT_EQ(maxInfo, QList<int>{32});
    // One progress event per counted row.
    EXPECT_EQ(currentInfo.size(), 32);
}

// Under insurance kind 1, a patient with both 3 and 4, or with 8 and 9, gets a negative key and a
// message. 나, with 3, 4 and 9, is warned twice. 라, with only 9, gets -1 and no warning.
TEST_F(StagingPatients, MedicalAidPatientsWithTwoKindsAreReported) {
    const QList<PatientCase> cases = {{"가", {"3", "4"}, -4},
                                      {"나  ", {"3", "4", "9"}, -4},
                                      {"다", {"8", "9"}, -2},
                                      {"라", {"9"}, -1}};
    for (int i = 0; i < cases.size(); ++i) {
        const qint32 pk = addCustomer(cases[i].name, i + 1);
        int day = 1;
        for (const QString& type : cases[i].types) {
            StagingReceipt r;
            r.customerPk = pk;
            r.calcuType = type;
            r.txDate = QStringLiteral("2004-11-%1").arg(day++, 2, 10, QLatin1Char('0'));
            addReceipt(r);
        }
    }
    startBuild(1);
    ASSERT_TRUE(builder->ET_MakeMaster());
    // 나's trailing spaces are removed in T_Master and in the message text.
    EXPECT_EQ(staged(QStringLiteral("SELECT name, EDI_OrderKey FROM T_Master ORDER BY rowid")),
              (QList<QVariantList>{{QStringLiteral("가"), -4},
                                   {QStringLiteral("나"), -4},
                                   {QStringLiteral("다"), -2},
                                   {QStringLiteral("라"), -1}}));
    auto warning = [](const QString& name) {
        return QStringLiteral("[") + name +
               QStringLiteral("] 환자가 의료급여 1종, 2종 정보를 모두 포함하고 있습니다.\n"
                              "자격에 맞지 않는 환자 정보와 진료 내역은 수정한 후 보험 청구\n"
                              "작업을 실행하십시오. 자세한 내용은 개발사로 문의바랍니다.");
    };
    EXPECT_EQ(messageTexts(),
              (QStringList{warning(QStringLiteral("가")), warning(QStringLiteral("나")),
                           warning(QStringLiteral("나")), warning(QStringLiteral("다"))}));
    // Each of the four messages has the same title and the Information icon.
    EXPECT_EQ(messageTitles(), QStringList(4, QStringLiteral("보험 청구 작업")));
    for (const auto& shown : services.messages().shown())
        EXPECT_EQ(shown.icon, MessageService::Icon::Information);
}

// Text columns lose trailing spaces but keep leading ones, so ' S1 ' becomes ' S1'. Null text
// columns become empty strings. insu_new stays Null, which asTexts shows as "<null>". The single
// receipt gives key 1.
TEST_F(StagingPatients, PatientColumnsAreCopiedTrimmed) {
    run(master.db(),
        QStringLiteral("INSERT INTO Customer (Customer_PK, sn, name, ssn1, ssn2, insu_symbol, "
                       "insu_name, insu_no, insu_owner, insu_new, insu_type, insu_boho_type) "
                       "VALUES (5, 'C-5  ', '홍길동 ', '700101', NULL, ' S1 ', NULL, 'N1', "
                       "'세대주', NULL, '보험 ', NULL)"));
    StagingReceipt r;
    r.customerPk = 5;
    addReceipt(r);
    startBuild();
    ASSERT_TRUE(builder->ET_MakeMaster());
    const auto got = staged(QStringLiteral(
        "SELECT Customer_PK, sn, name, ssn1, ssn2, insu_symbol, insu_name, insu_no, insu_owner, "
        "insu_new, insu_type, insu_boho_type, EDI_OrderKey FROM T_Master"));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(asTexts(got[0]), (QStringList{"5", "C-5", "홍길동", "700101", "", " S1", "", "N1",
                                            "세대주", "<null>", "보험", "", "1"}));
}

// A patient without a receipt in the period is not staged, and no progress is reported.
TEST_F(StagingPatients, NoVisitNoPatient) {
    startBuild();
    EXPECT_TRUE(builder->ET_MakeMaster());
    EXPECT_EQ(countOf(QStringLiteral("T_Master")), 0);
    EXPECT_TRUE(maxInfo.isEmpty());
    EXPECT_TRUE(currentInfo.isEmpty());
}

// When T_Master is dropped, the step fails, and the kept cause names both EDITEMP.MDB and the
// table.
TEST_F(StagingPatients, APatientTableThatCannotBeWrittenIsReported) {
    addCustomer(QStringLiteral("가"), 1);
    addReceipt(StagingReceipt());
    startBuild();
    run(edi(), QStringLiteral("DROP TABLE T_Master"));
    EXPECT_FALSE(builder->ET_MakeMaster());
    expectFailure(QStringLiteral("ET_MakeMaster"),
                  {QStringLiteral("EDITEMP.MDB"), QStringLiteral("T_Master")});
}
