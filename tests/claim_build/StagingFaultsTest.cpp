// The staging steps on a bad day: a table that refuses its rows, a source table of another
// layout, an empty or locked source database, a damaged template. Every step returns failure,
// records its own name and a cause that names the file and holds the driver's words, and shows
// nothing itself. Also the mends of a bad month's data: two receipts on one day, a blank visit
// time, visits that cannot be read, more statements than the serial can number.
#include "claim_build/StagingTestFixture.h"

#include "platform/EdiError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <functional>

namespace {

// The steps of a build in the wizard's order.
enum class Step { Alpha, Welfare, Gamma, Beta, Master, K0201, K0202, K0203C };

const char* stepName(Step s) {
    switch (s) {
    case Step::Alpha:
        return "ET_MakeAlpha";
    case Step::Welfare:
        return "ET_RemakeAlphaForSocialWelfare";
    case Step::Gamma:
        return "ET_MakeGamma";
    case Step::Beta:
        return "ET_MakeBeta";
    case Step::Master:
        return "ET_MakeMaster";
    case Step::K0201:
        return "EW_MakeK0201";
    case Step::K0202:
        return "EW_MakeK0202";
    case Step::K0203C:
        return "EW_MakeK0203_C";
    }
    return "";
}

// A database file of the clinic under its real name, opened as the host opens it.
struct NamedDatabase {
    QSqlDatabase db;
    ~NamedDatabase() { SqlUtil::closeAndRemove(db); }
};

} // namespace

class StagingFaults : public StagingFixture {
protected:
    void SetUp() override {
        StagingFixture::SetUp();
        seedVisit();
    }

    void TearDown() override {
        SqlUtil::closeAndRemove(locker);
        StagingFixture::TearDown();
    }

    // One patient's visit of November 2004 with a line of every kind a lookup serves: a
    // consultation, a point-acupuncture line with its point, an analogous code, a drug of the
    // national list and a clinic prescription; a stored disease and a claim note.
    void seedVisit() {
        run(insuPx.db(), QStringLiteral("INSERT INTO InsuDisease (DxCode, DxName, JinRyoKwaMok) "
                                        "VALUES ('M545', '요통', '85')"));
        run(insuPx.db(), QStringLiteral("INSERT INTO InsuPoint (Point_PK, PointName, PointCode) "
                                        "VALUES (1, '합곡', 'LI4')"));
        run(insuPx.db(), QStringLiteral("INSERT INTO InsuYakSanjung (CODE, TxMoney, StartDate, "
                                        "EndDate) VALUES ('B0101', 12.35, '2004-01-01', "
                                        "'2004-12-31')"));
        seedOwnCodes(insuUsPx.db());
        addCustomer(QStringLiteral("김일"), 1);
        addReceipt(StagingReceipt());
        StagingLine l;
        addLine(l); // 10100
        l.insuCode = QStringLiteral("40011");
        addPoint(addLine(l), QStringLiteral("합곡"));
        l.insuCode = QStringLiteral("J5");
        addLine(l);
        l.insuCode = QStringLiteral("B0101");
        l.isDrug = 1;
        l.dayTu = 2;
        l.txCount = 3;
        addLine(l);
        l.insuCode = QStringLiteral("C1");
        addLine(l);
        run(master.db(), QStringLiteral("INSERT INTO EDINote (Customer_PK, Year, Month, EDINote) "
                                        "VALUES (1, 2004, 11, '통증 지속')"));
        run(master.db(),
            QStringLiteral("INSERT INTO t_InsuDisease (IDX_Customer_PK, IDX_Year, IDX_Month, "
                           "IDX_DxName, IDX_DxCode, IDX_DxKwaMok, IDX_Main, IDX_Order) VALUES "
                           "(1, 2004, 11, '요통', 'M545', '85', 'M', 1)"));
    }

    // The analogous code J5 and the clinic prescription C1 (9,450 won).
    static void seedOwnCodes(QSqlDatabase db) {
        run(db, QStringLiteral("INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_Sanchul, "
                               "JY_12Gubun, JY_Hang, JY_Mok) VALUES (5, '준용침', '경혈침술 준용', "
                               "'2', '04', '01')"));
        run(db, QStringLiteral("INSERT INTO UsPxMaster (UsPxSerial, UsPxName, TxMoney) VALUES "
                               "(1, '가미방', 9450)"));
    }

    bool runStep(Step s) {
        switch (s) {
        case Step::Alpha:
            return builder->ET_MakeAlpha();
        case Step::Welfare:
            return builder->ET_RemakeAlphaForSocialWelfare();
        case Step::Gamma:
            return builder->ET_MakeGamma();
        case Step::Beta:
            return builder->ET_MakeBeta();
        case Step::Master:
            return builder->ET_MakeMaster();
        case Step::K0201:
            return builder->EW_MakeK0201();
        case Step::K0202:
            return builder->EW_MakeK0202();
        case Step::K0203C:
            return builder->EW_MakeK0203_C();
        }
        return false;
    }

    // A fresh build with every step before s done, each of them succeeding.
    void buildUpTo(Step s) {
        startBuild();
        for (Step before : {Step::Alpha, Step::Welfare, Step::Gamma, Step::Beta, Step::Master,
                            Step::K0201, Step::K0202, Step::K0203C}) {
            if (before == s)
                break;
            ASSERT_TRUE(runStep(before))
                << stepName(before) << ": " << builder->EW_LastFailure().strCause.toStdString();
        }
        ASSERT_TRUE(builder->EW_LastFailure().isEmpty());
    }

    // Another program holds a write lock on the file for the rest of the test; the module's
    // connection gives up after a short wait.
    void lockByAnotherProgram(const QString& path, QSqlDatabase moduleConnection) {
        run(moduleConnection, QStringLiteral("PRAGMA busy_timeout=50"));
        locker = SqlUtil::openSqlite(path);
        ASSERT_TRUE(locker.isValid());
        run(locker, QStringLiteral("BEGIN EXCLUSIVE"));
    }

    // A clinic database file under its real name in the component's folder: made from its
    // schema, or 0 bytes long.
    QSqlDatabase namedDatabase(const QString& fileName, const QString& schema, bool empty) {
        const QString path = home.file(fileName);
        if (empty)
            home.write(fileName, QByteArray());
        else
            EXPECT_TRUE(BundledDatabases::createFromScript(schema, path));
        return SqlUtil::openSqlite(path);
    }

    QSqlDatabase locker;
};

// ---------------------------------------------------------------------------------------------
// Every step family against every kind of fault

namespace {

enum class Fault { RefusingTarget, SourceColumnGone, EmptySource, LockedSource };

struct FaultCase {
    const char* name;
    Step step;
    Fault fault;
    // The table the step writes (for a trigger), or the source table and column that go, or
    // which source database is empty or locked ("master", "insupx", "insuuspx").
    const char* table;
    const char* column;
    // Texts the cause must hold besides the file's name.
    const char* driverText;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class StagingStepFaults : public StagingFaults, public ::testing::WithParamInterface<FaultCase> {};

} // namespace

TEST_P(StagingStepFaults, TheStepFailsWithItsCauseAndShowsNothing) {
    const FaultCase& c = GetParam();
    buildUpTo(c.step);
    QString fileName;
    NamedDatabase replacement;
    const QString table = QString::fromLatin1(c.table);
    const auto source = [&]() -> TempDatabase& {
        return table == QLatin1String("insupx")     ? insuPx
               : table == QLatin1String("insuuspx") ? insuUsPx
                                                    : master;
    };
    switch (c.fault) {
    case Fault::RefusingTarget:
        run(edi(),
            QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN "
                           "SELECT RAISE(ABORT, 'refused'); END")
                .arg(c.step == Step::Welfare ? QStringLiteral("UPDATE") : QStringLiteral("INSERT"),
                     table));
        fileName = QStringLiteral("EDITEMP.MDB");
        break;
    case Fault::SourceColumnGone: {
        const QString column = QString::fromLatin1(c.column);
        TempDatabase& db = table == QLatin1String("InsuPoint") ||
                                   table == QLatin1String("InsuDisease") ||
                                   table == QLatin1String("InsuYakSanjung")
                               ? insuPx
                           : table == QLatin1String("UsPxMaster") ? insuUsPx
                                                                  : master;
        // An index on the column would keep it from being dropped.
        for (const QVariantList& index :
             rows(db.db(),
                  QStringLiteral("SELECT DISTINCT il.name FROM pragma_index_list(?) il, "
                                 "pragma_index_info(il.name) ii WHERE ii.name = ?"),
                  {table, column}))
            run(db.db(), QStringLiteral("DROP INDEX \"%1\"").arg(index[0].toString()));
        run(db.db(), QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
        fileName = QFileInfo(db.path()).fileName();
        break;
    }
    case Fault::EmptySource: {
        fileName = table + QStringLiteral(".db");
        replacement.db = namedDatabase(fileName, QString(), true);
        ASSERT_TRUE(replacement.db.isValid());
        (table == QLatin1String("insupx")     ? modGlobal::cnInsuPx
         : table == QLatin1String("insuuspx") ? modGlobal::cnInsuUsPx
                                              : modGlobal::cnMaster) = replacement.db;
        break;
    }
    case Fault::LockedSource:
        lockByAnotherProgram(source().path(), source().db());
        fileName = QFileInfo(source().path()).fileName();
        break;
    }

    EXPECT_FALSE(runStep(c.step));
    expectFailure(QString::fromLatin1(stepName(c.step)),
                  {fileName, QString::fromUtf8(c.driverText)});
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, StagingStepFaults,
    ::testing::Values(
        FaultCase{"AlphaRefused", Step::Alpha, Fault::RefusingTarget, "T_Alpha", "", "refused"},
        FaultCase{"AlphaColumnGone", Step::Alpha, Fault::SourceColumnGone, "Detail", "TxTime",
                  "no such column"},
        FaultCase{"AlphaEmptySource", Step::Alpha, Fault::EmptySource, "master", "",
                  "no such table"},
        FaultCase{"AlphaLocked", Step::Alpha, Fault::LockedSource, "master", "",
                  "database is locked"},
        FaultCase{"WelfareRefused", Step::Welfare, Fault::RefusingTarget, "T_Alpha", "", "refused"},
        FaultCase{"GammaRefused", Step::Gamma, Fault::RefusingTarget, "T_Gamma", "", "refused"},
        FaultCase{"GammaPointCodeGone", Step::Gamma, Fault::SourceColumnGone, "InsuPoint",
                  "PointCode", "no such column: PointCode"},
        FaultCase{"GammaSubDetailColumnGone", Step::Gamma, Fault::SourceColumnGone, "SubDetail",
                  "PointName", "no such column: PointName"},
        FaultCase{"GammaEmptyOwnCodes", Step::Gamma, Fault::EmptySource, "insuuspx", "",
                  "no such table: t_JunYong"},
        FaultCase{"GammaLocked", Step::Gamma, Fault::LockedSource, "master", "",
                  "database is locked"},
        FaultCase{"BetaRefused", Step::Beta, Fault::RefusingTarget, "T_Beta", "", "refused"},
        FaultCase{"BetaColumnGone", Step::Beta, Fault::SourceColumnGone, "InsuDisease",
                  "JinRyoKwaMok", "no such column: JinRyoKwaMok"},
        FaultCase{"BetaLocked", Step::Beta, Fault::LockedSource, "insupx", "",
                  "database is locked"},
        FaultCase{"MasterRefused", Step::Master, Fault::RefusingTarget, "T_Master", "", "refused"},
        FaultCase{"MasterColumnGone", Step::Master, Fault::SourceColumnGone, "Customer",
                  "insu_owner", "no such column"},
        FaultCase{"MasterEmptySource", Step::Master, Fault::EmptySource, "master", "",
                  "no such table"},
        FaultCase{"K0201Refused", Step::K0201, Fault::RefusingTarget, "K0201", "", "refused"},
        FaultCase{"K0201NoteColumnGone", Step::K0201, Fault::SourceColumnGone, "EDINote", "EDINote",
                  "no such column"},
        FaultCase{"K0201Locked", Step::K0201, Fault::LockedSource, "master", "",
                  "database is locked"},
        FaultCase{"K0202Refused", Step::K0202, Fault::RefusingTarget, "K0202", "", "refused"},
        FaultCase{"K0202DiseaseListColumnGone", Step::K0202, Fault::SourceColumnGone,
                  "t_InsuDisease", "IDX_SangHae", "no such column: IDX_SangHae"},
        FaultCase{"K0202EmptySource", Step::K0202, Fault::EmptySource, "master", "",
                  "no such table: t_InsuDisease"},
        FaultCase{"K0203CRefused", Step::K0203C, Fault::RefusingTarget, "K0203_C", "", "refused"},
        FaultCase{"K0203CDrugPriceColumnGone", Step::K0203C, Fault::SourceColumnGone,
                  "InsuYakSanjung", "TxMoney", "no such column: TxMoney"},
        FaultCase{"K0203CPrescriptionPriceColumnGone", Step::K0203C, Fault::SourceColumnGone,
                  "UsPxMaster", "TxMoney", "no such column: TxMoney"},
        FaultCase{"K0203CEmptyFeeSchedule", Step::K0203C, Fault::EmptySource, "insupx", "",
                  "no such table: InsuYakSanjung"},
        FaultCase{"K0203CLockedOwnCodes", Step::K0203C, Fault::LockedSource, "insuuspx", "",
                  "database is locked"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The clinic's own prescriptions unreadable: never priced at nothing

TEST_F(StagingFaults, AnUnreadablePrescriptionDatabaseFailsTheRawLinesInsteadOfPricingZero) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked by another program" : "0 bytes");
        services.messages().clear();
        builder->EW_ClearFailure();
        SqlUtil::closeAndRemove(locker);
        NamedDatabase ownCodes;
        const QString fileName = QStringLiteral("insuuspx.db");
        QFile::remove(home.file(fileName));
        ownCodes.db = namedDatabase(fileName, QStringLiteral("schema/insuuspx.sql"), !locked);
        ASSERT_TRUE(ownCodes.db.isValid());
        if (locked)
            seedOwnCodes(ownCodes.db);
        // Staged while the clinic's codes were readable; then the file behind them is empty or
        // held by another program.
        modGlobal::cnInsuUsPx = insuUsPx.db();
        buildUpTo(Step::K0203C);
        modGlobal::cnInsuUsPx = ownCodes.db;
        if (locked)
            lockByAnotherProgram(home.file(fileName), ownCodes.db);

        EXPECT_FALSE(builder->EW_MakeK0203_C());
        expectFailure(QStringLiteral("EW_MakeK0203_C"),
                      {fileName, locked ? QStringLiteral("database is locked")
                                        : QStringLiteral("no such table")});
        // No line of the prescription was written at a price of 0.
        EXPECT_EQ(staged(QStringLiteral("SELECT COUNT(*) FROM K0203_C WHERE 코드 = 'C1'"))
                      .at(0)
                      .at(0)
                      .toInt(),
                  0);
        modGlobal::cnInsuUsPx = insuUsPx.db();
    }
}

TEST_F(StagingFaults, AReadablePrescriptionDatabaseStillPricesItsLines) {
    buildUpTo(Step::K0203C);
    ASSERT_TRUE(builder->EW_MakeK0203_C());
    EXPECT_EQ(
        asTexts(
            staged(QStringLiteral("SELECT 단가, 금액 FROM K0203_C WHERE 코드 = 'C1'")).value(0)),
        (QStringList{"945000", "56700"}));
    EXPECT_TRUE(builder->EW_LastFailure().isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The temporary claim database and its template

namespace {

enum class TemplateFault { Missing, Empty, Truncated, RandomBytes, FolderUnwritable };

struct TemplateCase {
    const char* name;
    TemplateFault fault;
    const char* fileName;
};

void PrintTo(const TemplateCase& c, std::ostream* os) {
    *os << c.name;
}

class StagingTemplateFaults : public StagingFixture,
                              public ::testing::WithParamInterface<TemplateCase> {};

} // namespace

TEST_P(StagingTemplateFaults, TheCopyFailsNamingTheFileAndNoStepWrites) {
    const TemplateCase& c = GetParam();
    const QString templatePath = ComponentHome::path(QStringLiteral("EDISTRCT060.MDB"));
    QFile original(templatePath);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    ASSERT_GT(bytes.size(), 8192);
    switch (c.fault) {
    case TemplateFault::Missing:
        ASSERT_TRUE(QFile::remove(templatePath));
        break;
    case TemplateFault::Empty:
        home.write(QStringLiteral("EDISTRCT060.MDB"), QByteArray());
        break;
    case TemplateFault::Truncated:
        home.write(QStringLiteral("EDISTRCT060.MDB"), bytes.left(bytes.size() / 2));
        break;
    case TemplateFault::RandomBytes: {
        QByteArray noise(bytes.size(), '\0');
        QRandomGenerator random(60);
        for (char& b : noise)
            b = static_cast<char>(random.bounded(256));
        home.write(QStringLiteral("EDISTRCT060.MDB"), noise);
        break;
    }
    case TemplateFault::FolderUnwritable:
        // A file where the folder should be: nothing can be written into it.
        home.write(QStringLiteral("EDI_DATA_060"), QByteArray("not a folder"));
        break;
    }

    builder->EP_SetSelectPeriod(0, 0, QDate(2004, 11, 1), QDate(2004, 11, 30));
    builder->EP_SetTempDataBaseFileName();
    EXPECT_FALSE(builder->EW_CopyEDITempDataBase());
    EXPECT_FALSE(builder->EW_CreateConnect());
    expectFailure(QStringLiteral("EW_CopyEDITempDataBase"), {QString::fromLatin1(c.fileName)});
    // A step run regardless writes nothing and keeps the first cause.
    EXPECT_FALSE(builder->ET_MakeAlpha());
    EXPECT_EQ(builder->EW_LastFailure().strStep, QStringLiteral("EW_CopyEDITempDataBase"));
    if (c.fault != TemplateFault::FolderUnwritable) {
        EXPECT_FALSE(QFileInfo::exists(builder->EP_GetTempDataBaseFileName()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryDamage, StagingTemplateFaults,
    ::testing::Values(TemplateCase{"Missing", TemplateFault::Missing, "EDISTRCT060.MDB"},
                      TemplateCase{"Empty", TemplateFault::Empty, "EDISTRCT060.MDB"},
                      TemplateCase{"Truncated", TemplateFault::Truncated, "EDISTRCT060.MDB"},
                      TemplateCase{"RandomBytes", TemplateFault::RandomBytes, "EDISTRCT060.MDB"},
                      TemplateCase{"FolderUnwritable", TemplateFault::FolderUnwritable,
                                   "EDITEMP.MDB"}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(StagingFaults, ATemporaryDatabaseDamagedAfterItsCopyIsNotOpened) {
    builder->EP_SetSelectPeriod(0, 0, QDate(2004, 11, 1), QDate(2004, 11, 30));
    builder->EP_SetTempDataBaseFileName();
    ASSERT_TRUE(builder->EW_CopyEDITempDataBase());
    QFile file(builder->EP_GetTempDataBaseFileName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();
    EXPECT_FALSE(builder->EW_CreateConnect());
    EXPECT_FALSE(builder->m_cnEDI.isValid());
    expectFailure(QStringLiteral("EW_CreateConnect"),
                  {QStringLiteral("EDITEMP.MDB"), QStringLiteral("file is not a database")});
}

TEST_F(StagingFaults, AReloadThatCannotFinishThrowsAndRecordsItsCause) {
    const QString earlier = home.file(QStringLiteral("2004110001BOHUMBO.MDB"));
    ASSERT_TRUE(BundledDatabases::createFromScript(
        QString::fromLatin1(BundledDatabases::kTemplateScript), earlier));
    {
        NamedDatabase db{SqlUtil::openSqlite(earlier)};
        run(db.db, QStringLiteral("INSERT INTO K0201 (명세서일련번호) VALUES ('00001')"));
        run(db.db, QStringLiteral("DROP TABLE T_Version"));
    }
    startBuild();
    EXPECT_THROW(builder->EW_CopyCheongguForBrowse(earlier), DatabaseError);
    expectFailure(
        QStringLiteral("EW_CopyCheongguForBrowse"),
        {QStringLiteral("2004110001BOHUMBO.MDB"), QStringLiteral("no such table: T_Version")});

    // A statement the temporary database refuses: the rows are not silently left out.
    builder->EW_ClearFailure();
    startBuild();
    run(edi(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON K0201 BEGIN "
                              "SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(builder->EW_CopyCheongguForBrowse(earlier), DatabaseError);
    expectFailure(QStringLiteral("EW_CopyCheongguForBrowse"),
                  {QStringLiteral("EDITEMP.MDB"), QStringLiteral("refused")});
    EXPECT_EQ(countOf(QStringLiteral("K0201")), 0);
}

// ---------------------------------------------------------------------------------------------
// More statements than the claim sheet can count

TEST_F(StagingFaults, MoreStatementsThanTheClaimSheetCountsStopTheHeads) {
    startBuild();
    // 32,768 patients with one visit each, staged directly.
    run(edi(),
        QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n "
                       "WHERE k < 32768) "
                       "INSERT INTO T_Alpha (Customer_PK, Calcu_Type, TxDate, Treat_Type, "
                       "TxCount, TxTime) SELECT k, '1', '2004-11-05', 0, 1, '12:00' FROM n"));
    run(edi(), QStringLiteral("INSERT INTO T_Master (Customer_PK, EDI_OrderKey) "
                              "SELECT Customer_PK, 1 FROM T_Alpha"));
    // Refused once the heads are counted, in the claim sheet's words, with no head written.
    EXPECT_FALSE(builder->EW_MakeK0201());
    expectFailure(
        QStringLiteral("EW_MakeK0201"),
        {QStringLiteral("명세서 건수(32,768건)가 청구서에 적을 수 있는 범위를 넘습니다.")});
    EXPECT_EQ(countOf(QStringLiteral("K0201")), 0);

    // The count is of the heads made: an identity whose visits the walk does not find (its
    // part stored as no number) makes none, and the other 32,767 fit; the last serial is
    // "32767".
    builder->EW_ClearFailure();
    run(edi(), QStringLiteral("UPDATE T_Alpha SET Treat_Type = 'x' WHERE Customer_PK = 32768"));
    EXPECT_TRUE(builder->EW_MakeK0201());
    EXPECT_EQ(countOf(QStringLiteral("K0201")), 32767);
    EXPECT_EQ(staged(QStringLiteral("SELECT MAX(명세서일련번호), MAX(EDI_Customer_PK) "
                                    "FROM K0201")),
              (QList<QVariantList>{{QStringLiteral("32767"), 32767}}));
}

// ---------------------------------------------------------------------------------------------
// Two receipts of one patient on one day

TEST_F(StagingFaults, TwoReceiptsOnOneDayStageEachLineOnce) {
    // A second receipt of the same day (as a copied receipt leaves it), and a day's line of
    // 9,450 won alone on another day.
    addReceipt(StagingReceipt());
    StagingReceipt other;
    other.txDate = QStringLiteral("2004-11-06");
    addReceipt(other);
    addReceipt(other);
    StagingLine line;
    line.txDate = QStringLiteral("2004-11-06");
    line.insuCode = QStringLiteral("10200");
    line.txMoney = 9450;
    addLine(line);

    buildUpTo(Step::K0203C);
    ASSERT_TRUE(builder->EW_MakeK0203_C());
    EXPECT_EQ(staged(QStringLiteral("SELECT Detail_PK, COUNT(*) FROM T_Gamma GROUP BY Detail_PK "
                                    "HAVING COUNT(*) > 1")),
              QList<QVariantList>{});
    EXPECT_EQ(countOf(QStringLiteral("T_Gamma")), 6);
    EXPECT_EQ(asTexts(staged(QStringLiteral("SELECT 실시횟수, 금액 FROM K0203_C WHERE 코드 = "
                                            "'10200'"))
                          .value(0)),
              (QStringList{"1", "9450"}));
    EXPECT_EQ(asTexts(staged(QStringLiteral("SELECT 총내원일수 FROM K0201")).value(0)),
              QStringList{"2"});
}

TEST_F(StagingFaults, ALineIsStagedUnderTheFirstReceiptThatBelongsToTheClaim) {
    // A day whose first receipt is of no claimed category: its line goes with the second.
    StagingReceipt general;
    general.txDate = QStringLiteral("2004-11-07");
    general.calcuType = QStringLiteral("0");
    general.vCalcuType = QStringLiteral("0");
    addReceipt(general);
    StagingReceipt claimed;
    claimed.txDate = QStringLiteral("2004-11-07");
    claimed.calcuType = QStringLiteral("2");
    claimed.vCalcuType = QStringLiteral("2");
    addReceipt(claimed);
    StagingLine line;
    line.txDate = QStringLiteral("2004-11-07");
    const qint32 detailPk = addLine(line);
    buildUpTo(Step::Beta);
    EXPECT_EQ(
        staged(QStringLiteral("SELECT Calcu_Type FROM T_Gamma WHERE Detail_PK = ?"), {detailPk}),
        (QList<QVariantList>{{QStringLiteral("2")}}));
}

// ---------------------------------------------------------------------------------------------
// A blank visit time

TEST_F(StagingFaults, ABlankVisitTimeIsNoTimeInTheRemark) {
    struct Case {
        const char* name;
        QVariant time;
        QString remark;
    };
    const Case cases[] = {
        {"empty text", QStringLiteral(""), QStringLiteral("통증 지속")},
        {"blanks", QStringLiteral("  "), QStringLiteral("통증 지속")},
        {"no value", QVariant(), QStringLiteral("통증 지속")},
        {"noon", QStringLiteral("12:00"), QStringLiteral("통증 지속")},
        {"a night time", QStringLiteral("20:15"), QStringLiteral("2004-11-05/20:15통증 지속")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(master.db(), QStringLiteral("UPDATE Detail SET TxTime = ?"), {c.time});
        buildUpTo(Step::K0202);
        EXPECT_EQ(staged(QStringLiteral("SELECT 참조란 FROM K0201")),
                  (QList<QVariantList>{{c.remark}}));
    }
}

// ---------------------------------------------------------------------------------------------
// Visits that cannot be read

TEST_F(StagingFaults, VisitsThatCannotBeReadArePassedOverAndListed) {
    // Patient 2: one visit on a date that is no date, one on a day November does not have.
    addCustomer(QStringLiteral("이이"), 2);
    for (const char* date : {"2004-11-1x", "2004-11-31"}) {
        StagingReceipt r;
        r.customerPk = 2;
        r.txDate = QString::fromLatin1(date);
        addReceipt(r);
        StagingLine l;
        l.customerPk = 2;
        l.txDate = r.txDate;
        addLine(l);
    }
    // Patient 3: a claimed receipt whose outpatient part has no payer category; its
    // inpatient-rate part has one.
    addCustomer(QStringLiteral("박삼"), 3);
    StagingReceipt noPart;
    noPart.customerPk = 3;
    noPart.iCalcuType = QStringLiteral("1");
    addReceipt(noPart);
    StagingLine l3;
    l3.customerPk = 3;
    addLine(l3);
    l3.boninPercent = 20;
    l3.insuCode = QStringLiteral("30000");
    addLine(l3);
    // Patient 4: insured lines of a claimed part, but the receipt has no payer category of its
    // own, so no patient row and no statement.
    addCustomer(QStringLiteral("최사"), 4);
    StagingReceipt noCategory;
    noCategory.customerPk = 4;
    noCategory.calcuType = QString();
    addReceipt(noCategory);
    StagingLine l4;
    l4.customerPk = 4;
    addLine(l4);
    run(master.db(), QStringLiteral("UPDATE Receipt SET Calcu_Type = NULL WHERE Customer_PK = 4"));
    run(master.db(), QStringLiteral("UPDATE Receipt SET v_CalcuType = '  ' WHERE Customer_PK = 3"));

    buildUpTo(Step::K0202);
    EXPECT_TRUE(builder->EW_LastFailure().isEmpty());
    QList<QStringList> listed;
    for (const auto& v : builder->EW_SkippedVisits())
        listed << QStringList{QString::number(v.lngCustomerPK), v.strName, v.strTxDate,
                              v.strReason};
    EXPECT_EQ(listed,
              (QList<QStringList>{{"2", "이이", "2004-11-1x", "진료일자가 올바른 날짜가 아닙니다."},
                                  {"2", "이이", "2004-11-31", "진료일자가 올바른 날짜가 아닙니다."},
                                  {"3", "박삼", "2004-11-05", "보험 구분이 없습니다."},
                                  {"4", "최사", "2004-11-05", "보험 구분이 없습니다."}}));
    // What cannot be read is staged neither as a visit nor by its lines; the part of patient 3
    // that has its category is, and patient 1 is claimed as before. Patient 4's visit is staged
    // but makes no statement.
    const QString parts = QStringLiteral("SELECT DISTINCT Customer_PK, Treat_Type FROM %1 "
                                         "ORDER BY 1, 2");
    const QList<QVariantList> expected = {{1, 0}, {3, 1}, {4, 0}};
    EXPECT_EQ(staged(parts.arg(QStringLiteral("T_Alpha"))), expected);
    EXPECT_EQ(staged(parts.arg(QStringLiteral("T_Gamma"))), expected);
    EXPECT_EQ(staged(QStringLiteral("SELECT EDI_Customer_PK, Treat_Type FROM K0201 ORDER BY 1")),
              (QList<QVariantList>{{1, 0}, {3, 1}}));

    // A new build starts a new list.
    builder->EW_ClearFailure();
    EXPECT_TRUE(builder->EW_SkippedVisits().isEmpty());
}
