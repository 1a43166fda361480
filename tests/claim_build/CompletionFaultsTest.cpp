// Every completion step on a bad day: a table that refuses a write, a template without a column,
// a clinic-codes database that is locked or empty. Each step must say that it failed, name itself
// and the cause (the database file and the driver's words), show no message of its own, and leave
// no half result in the table it writes.

#include "CompletionTestFixture.h"

#include <QFile>

#include <functional>

namespace {

using Raw = CompletionFixture::RawLine;

class FaultsFixture;

struct FaultCase {
    const char* name;
    const char* step;
    // Sabotage applied after the claim is seeded (and after the steps the case runs first).
    std::function<void(FaultsFixture&)> arrange;
    // Runs the step; true when it reported failure by its failure value.
    std::function<bool(clsEDITemp060&)> failed;
    const char* file;
    const char* driverText;
    // What the written table holds afterwards (one number), and what it must hold.
    const char* leftSql;
    qint64 left;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultsFixture : public CompletionFixture, public ::testing::WithParamInterface<FaultCase> {
public:
    void SetUp() override {
        CompletionFixture::SetUp();
        openReferenceDatabases();
        insuPx->exec(QStringLiteral(
            "INSERT INTO InsuYakEx (ExCode, ExName, ExDanga) VALUES ('EX001', '추출A', 10);"));
        insuUsPx->exec(QStringLiteral(
            "INSERT INTO UsPxMaster (UsPxSerial, UsPxName, Gubun, BasePxCode) VALUES "
            "(3, '합방', '2', '');\n"
            "INSERT INTO UsPxDefi (UsPxSerial, ExCode, ILTu, SortOrder) VALUES (3, 'EX001', 1, "
            "1);\n"
            "INSERT INTO t_JunYong (JY_Serial, JY_Name, JY_12Gubun, JY_Hang, JY_Mok) VALUES "
            "(17, '준용', '2', '04', '01');\n"));
        seedClaim();
    }

    void TearDown() override {
        if (m_lockHolder.isValid()) {
            QSqlQuery(m_lockHolder).exec(QStringLiteral("ROLLBACK"));
            SqlUtil::closeAndRemove(m_lockHolder);
        }
        modGlobal::cnInsuUsPx = QSqlDatabase();
        SqlUtil::closeAndRemove(m_codes);
        CompletionFixture::TearDown();
    }

    // Two statements of two patients, each with a consultation, an acupuncture line at night, an
    // analogous code and one of the clinic's prescriptions; insurance data, diagnoses with an
    // injury cause and a special symbol, remarks, and two hidden notes of an earlier run.
    void seedClaim() {
        for (int i = 1; i <= 2; ++i) {
            const QString serial = QStringLiteral("0000%1").arg(i);
            addStatement(serial, 6 + i, QStringLiteral("1"), 0, 2);
            exec(QStringLiteral(
                     "UPDATE K0201 SET 참조란 = '  비고\r\n둘째' WHERE 명세서일련번호 = ?"),
                 {serial});
            const QStringList codes = {QStringLiteral("10100"), QStringLiteral("40011"),
                                       QStringLiteral("J17"), QStringLiteral("C0003")};
            for (int n = 0; n < codes.size(); ++n) {
                Raw r;
                r.serial = serial;
                r.line = QStringLiteral("000%1").arg(n + 1);
                r.code = codes[n];
                r.amount = 1000 * (n + 1);
                r.type12 = n == 0 ? QStringLiteral("1") : QStringLiteral("2");
                r.junYong = codes[n] == QLatin1String("J17") ? QStringLiteral("준용 침술")
                                                             : QString(140, QLatin1Char(' '));
                r.checkCode = codes[n] == QLatin1String("40011") ? QStringLiteral("A1") : QString();
                addRawLine(r);
            }
            exec(QStringLiteral(
                     "INSERT INTO T_Gamma (Customer_PK, Calcu_Type, Treat_Type, 코드구분, "
                     "InsuCode, DAYTU, PxName, TxCount, BoninPercent, TxTime, DxName) "
                     "VALUES (?, '1', 0, 'A', '40011', 1, '침술', 1, 100, '22:30', "
                     "'요통')"),
                 {6 + i});
            exec(QStringLiteral("INSERT INTO T_Gamma (Customer_PK, Calcu_Type, Treat_Type, "
                                "InsuCode, DxName) VALUES (?, '1', 0, '13100', '요통')"),
                 {6 + i});
            exec(QStringLiteral("INSERT INTO T_Master (Customer_PK, name, ssn1, ssn2, insu_symbol, "
                                "insu_name, insu_no, insu_owner) VALUES (?, '환자', '700101', "
                                "'1234567', 'S1', '공단', 'N1', '세대주')"),
                 {6 + i});
            exec(QStringLiteral("INSERT INTO K0202 (명세서일련번호, DxName, 상해외인, 특정기호) "
                                "VALUES (?, '요통', 'V', 'V001')"),
                 {serial});
            exec(QStringLiteral("INSERT INTO K0204 (명세서일련번호, 발생단위구분, 줄번호, "
                                "특정내역구분, 특정내역, ISAuto, ISHidden) VALUES (?, '1', "
                                "'    ', 'MX999', 'old', '1', '1')"),
                 {serial});
        }
    }

    void exec(const QString& sql, const QVariantList& binds = {}) {
        CompletionFixture::exec(sql, binds);
    }

    // Another program holds the clinic-codes database locked; the module's connection gives up
    // at once rather than after its busy timeout, so the test does not wait.
    void lockClinicCodes() {
        const QString path = m_dir.filePath(QStringLiteral("insuuspx.db"));
        ASSERT_TRUE(QFile::copy(insuUsPx->path(), path));
        QString error;
        m_codes = SqlUtil::openSqlite(path, &error);
        ASSERT_TRUE(m_codes.isValid()) << error.toStdString();
        ASSERT_TRUE(SqlUtil::exec(m_codes, QStringLiteral("PRAGMA busy_timeout = 0")));
        modGlobal::cnInsuUsPx = m_codes;
        m_lockHolder = SqlUtil::openSqlite(path, &error);
        ASSERT_TRUE(m_lockHolder.isValid()) << error.toStdString();
        ASSERT_TRUE(SqlUtil::exec(m_lockHolder, QStringLiteral("BEGIN EXCLUSIVE"), {}, &error))
            << error.toStdString();
    }

    // The clinic-codes database is a file of 0 bytes (a copy that was cut short).
    void emptyClinicCodes() {
        const QString path = m_dir.filePath(QStringLiteral("insuuspx.db"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        QString error;
        m_codes = SqlUtil::openSqlite(path, &error);
        ASSERT_TRUE(m_codes.isValid()) << error.toStdString();
        modGlobal::cnInsuUsPx = m_codes;
    }

    void refuse(const char* event, const char* table, const char* when = nullptr) {
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 %3 BEGIN "
                            "SELECT RAISE(ABORT, 'refused'); END")
                 .arg(QLatin1String(event), QLatin1String(table),
                      when ? QStringLiteral("WHEN %1").arg(QString::fromUtf8(when)) : QString()));
    }

    clsEDITemp060& theBuilder() { return builder; }

private:
    // The clinic-codes database under its own name, for the cases that spoil it.
    QTemporaryDir m_dir;
    QSqlDatabase m_lockHolder;
    QSqlDatabase m_codes;
};

// Refusals that strike the second statement, so that the first one would be a half result.
constexpr const char* kSecond = "new.명세서일련번호 = '00002'";
constexpr const char* kSecondOld = "old.명세서일련번호 = '00002'";

bool finalLinesFail(clsEDITemp060& b) {
    return !b.EW_MakeK0203FromK0203_C();
}

// The build steps that the note writers rely on, run before the sabotage.
void buildLines(FaultsFixture& f) {
    ASSERT_TRUE(f.theBuilder().EW_MakeK0203FromK0203_C());
    f.exec(QStringLiteral("DELETE FROM K0204"));
}

const QList<FaultCase> kCases = {
    {"final lines: K0203 refuses the second statement", "EW_MakeK0203FromK0203_C",
     [](FaultsFixture& f) { f.refuse("INSERT", "K0203", kSecond); }, finalLinesFail, "EDITEMP.MDB",
     "refused", "SELECT Count(*) FROM K0203", 0},
    {"final lines: the template lacks K0203.단가", "EW_MakeK0203FromK0203_C",
     [](FaultsFixture& f) { f.exec(QStringLiteral("ALTER TABLE K0203 DROP COLUMN 단가")); },
     finalLinesFail, "EDITEMP.MDB", "단가", "SELECT Count(*) FROM K0203", 0},
    {"final lines: the clinic's codes are locked", "EW_MakeK0203FromK0203_C",
     [](FaultsFixture& f) { f.lockClinicCodes(); }, finalLinesFail, "insuuspx.db",
     "database is locked", "SELECT Count(*) FROM K0203", 0},
    {"final lines: the clinic's codes are a 0-byte file", "EW_MakeK0203FromK0203_C",
     [](FaultsFixture& f) { f.emptyClinicCodes(); }, finalLinesFail, "insuuspx.db",
     "no such table: UsPxMaster", "SELECT Count(*) FROM K0203", 0},
    {"money: K0201 refuses the second statement", "EW_RefillK0201MoneySum",
     [](FaultsFixture& f) { f.refuse("UPDATE", "K0201", kSecondOld); },
     [](clsEDITemp060& b) { return !b.EW_RefillK0201MoneySum(); }, "EDITEMP.MDB", "refused",
     "SELECT Count(*) FROM K0201 WHERE 요양급여비용총액 <> 0", 0},
    {"claim sheet: K010 refuses its row", "EW_MakeK010",
     [](FaultsFixture& f) { f.refuse("INSERT", "K010"); },
     [](clsEDITemp060& b) { return !b.EW_MakeK010(); }, "EDITEMP.MDB", "refused",
     "SELECT Count(*) FROM K010", 0},
    {"consultation counts: K0201 refuses the second statement", "EW_ReFillK0201JinchalCount",
     [](FaultsFixture& f) { f.refuse("UPDATE", "K0201", kSecondOld); },
     [](clsEDITemp060& b) { return !b.EW_ReFillK0201JinchalCount(); }, "EDITEMP.MDB", "refused",
     "SELECT Count(*) FROM K0201 WHERE 초진횟수 <> 0", 0},
    {"insurance data: K0201 refuses the second patient", "EW_ReFillK0201InsuInfo",
     [](FaultsFixture& f) { f.refuse("UPDATE", "K0201", kSecondOld); },
     [](clsEDITemp060& b) { return !b.EW_ReFillK0201InsuInfo(); }, "EDITEMP.MDB", "refused",
     "SELECT Count(*) FROM K0201 WHERE 증번호 <> ''", 0},
    {"insurance setter: K0201 refuses", "EW_SetK0201InsuInfo",
     [](FaultsFixture& f) { f.refuse("UPDATE", "K0201"); },
     [](clsEDITemp060& b) {
         return b.EW_SetK0201InsuInfo(7, QStringLiteral("이"), QStringLiteral("111111"),
                                      QStringLiteral("2222222"), QStringLiteral("S"), QString(),
                                      QStringLiteral("N"), QStringLiteral("O")) == -1;
     },
     "EDITEMP.MDB", "refused", "SELECT Count(*) FROM K0201 WHERE 증번호 <> ''", 0},
    {"treatment-result setter: K0201 refuses", "EW_SetK0201TreatResult",
     [](FaultsFixture& f) { f.refuse("UPDATE", "K0201"); },
     [](clsEDITemp060& b) { return b.EW_SetK0201TreatResult(7, QStringLiteral("2")) == -1; },
     "EDITEMP.MDB", "refused", "SELECT Count(*) FROM K0201 WHERE 진료결과 = '2'", 0},
    {"remarks: K0201 refuses the second statement", "EW_TrimLeadingSpaceReturnOfK0201Note",
     [](FaultsFixture& f) { f.refuse("UPDATE", "K0201", kSecondOld); },
     [](clsEDITemp060& b) { return b.EW_TrimLeadingSpaceReturnOfK0201Note() == -1; }, "EDITEMP.MDB",
     "refused", "SELECT Count(*) FROM K0201 WHERE 참조란 NOT LIKE '  %'", 0},
    {"visit-day check: the lines lack 실시횟수", "EW_CheckK0201Jinchal",
     [](FaultsFixture& f) { f.exec(QStringLiteral("ALTER TABLE K0203_C DROP COLUMN 실시횟수")); },
     [](clsEDITemp060& b) {
         GridArray list(0, 4);
         return b.EW_CheckK0201Jinchal(list) == -1 && list.rowCount() == 0;
     },
     "EDITEMP.MDB", "no such column: 실시횟수", "SELECT 0", 0},
    {"home-nursing symbol: K0202 refuses the second statement", "EW_SetTugJungForNurse",
     [](FaultsFixture& f) { f.refuse("UPDATE", "K0202", kSecondOld); },
     [](clsEDITemp060& b) { return b.EW_SetTugJungForNurse() == -1; }, "EDITEMP.MDB", "refused",
     "SELECT Count(*) FROM K0202 WHERE 특정기호 = 'V008'", 0},
    {"MT998: K0204 refuses the second note", "EW_AppendTugJung4Bonin100",
     [](FaultsFixture& f) {
         buildLines(f);
         f.refuse("INSERT", "K0204", kSecond);
     },
     [](clsEDITemp060& b) { return !b.EW_AppendTugJung4Bonin100(); }, "EDITEMP.MDB", "refused",
     "SELECT Count(*) FROM K0204", 0},
    {"JS009: K0204 refuses the second note", "EW_AppendTugJung4JunYongOrDiscretion",
     [](FaultsFixture& f) {
         buildLines(f);
         f.refuse("INSERT", "K0204", kSecond);
     },
     [](clsEDITemp060& b) { return !b.EW_AppendTugJung4JunYongOrDiscretion(); }, "EDITEMP.MDB",
     "refused", "SELECT Count(*) FROM K0204", 0},
    {"JS010: K0204 refuses the second note", "EW_AppendTugJung4Yagan",
     [](FaultsFixture& f) {
         buildLines(f);
         f.refuse("INSERT", "K0204", kSecond);
     },
     [](clsEDITemp060& b) { return !b.EW_AppendTugJung4Yagan(); }, "EDITEMP.MDB", "refused",
     "SELECT Count(*) FROM K0204", 0},
    {"JS011: K0204 refuses the second note", "EW_AppendTugJung4PointCode",
     [](FaultsFixture& f) {
         buildLines(f);
         f.refuse("INSERT", "K0204", kSecond);
     },
     [](clsEDITemp060& b) { return !b.EW_AppendTugJung4PointCode(); }, "EDITEMP.MDB", "refused",
     "SELECT Count(*) FROM K0204", 0},
    {"MT001/MT002: K0204 refuses the second statement's notes", "EW_AppendTugJung4SangHaeTugJung",
     [](FaultsFixture& f) {
         f.exec(QStringLiteral("DELETE FROM K0204"));
         f.refuse("INSERT", "K0204", kSecond);
     },
     [](clsEDITemp060& b) { return !b.EW_AppendTugJung4SangHaeTugJung(); }, "EDITEMP.MDB",
     "refused", "SELECT Count(*) FROM K0204", 0},
    {"MX999: K0204 refuses the second statement's remarks", "EW_AppendTugJung4MyeongNote",
     [](FaultsFixture& f) {
         f.exec(QStringLiteral("DELETE FROM K0204"));
         f.refuse("INSERT", "K0204", kSecond);
     },
     [](clsEDITemp060& b) { return !b.EW_AppendTugJung4MyeongNote(); }, "EDITEMP.MDB", "refused",
     "SELECT Count(*) FROM K0204", 0},
    {"hidden notes: K0204 refuses the delete", "EW_DeleteHiddenTugJung",
     [](FaultsFixture& f) { f.refuse("DELETE", "K0204", kSecondOld); },
     [](clsEDITemp060& b) { return !b.EW_DeleteHiddenTugJung(); }, "EDITEMP.MDB", "refused",
     "SELECT Count(*) FROM K0204 WHERE ISHidden = '1'", 2},
    {"claim totals: K0201 lacks 청구액", "ET_TotalSummary",
     [](FaultsFixture& f) { f.exec(QStringLiteral("ALTER TABLE K0201 DROP COLUMN 청구액")); },
     [](clsEDITemp060& b) {
         qint16 count = -1;
         qint32 cost = -1, bonin = -1, claim = -1;
         return !b.ET_TotalSummary(count, cost, bonin, claim, false) && count == 0 && cost == 0;
     },
     "EDITEMP.MDB", "no such column: 청구액", "SELECT 0", 0},
    {"claim note: K010 lacks 참조란", "EW_GetNoteOfK010",
     [](FaultsFixture& f) { f.exec(QStringLiteral("ALTER TABLE K010 DROP COLUMN 참조란")); },
     [](clsEDITemp060& b) {
         QString note = QStringLiteral("kept");
         return !b.EW_GetNoteOfK010(note) && note == QLatin1String("kept");
     },
     "EDITEMP.MDB", "no such column: 참조란", "SELECT 0", 0},
    {"claim note: K010 refuses the edit", "EW_EditNoteOfK010",
     [](FaultsFixture& f) {
         ASSERT_TRUE(f.theBuilder().EW_MakeK010());
         f.refuse("UPDATE", "K010");
     },
     [](clsEDITemp060& b) { return !b.EW_EditNoteOfK010(QStringLiteral("메모")); }, "EDITEMP.MDB",
     "refused", "SELECT Count(*) FROM K010 WHERE 참조란 <> ''", 0},
    {"statement summary: the clinic's codes are locked", "EW_K0203_CSummaryDetail",
     [](FaultsFixture& f) { f.lockClinicCodes(); },
     [](clsEDITemp060& b) {
         clsEDITemp060::K0203CSummary s;
         s.intChimCount = 9;
         return !b.EW_K0203_CSummaryDetail(QStringLiteral("00001"), s) && s.intChimCount == 9;
     },
     "insuuspx.db", "database is locked", "SELECT 0", 0},
};

TEST_P(FaultsFixture, StepFailsAndSaysWhy) {
    const FaultCase& c = GetParam();
    c.arrange(*this);
    ASSERT_FALSE(HasFatalFailure());
    builder.EW_ClearFailure();
    EXPECT_TRUE(c.failed(builder));
    expectFailure(c.step, QString::fromLatin1(c.file), QString::fromUtf8(c.driverText));
    EXPECT_EQ(SqlUtil::number(scalar(QString::fromUtf8(c.leftSql))), c.left);
}

INSTANTIATE_TEST_SUITE_P(Completion, FaultsFixture, ::testing::ValuesIn(kCases));

// Each failure carries the kind of its cause from where it happened, so that the claim-file run
// advises by it: a database another program holds is in use, while SQLite's text of a data fault
// that only quotes a lock's words, a trigger's refusal and the module's own refusal are the
// maker's to look at. The cause's words stay as the clerk reads them.
TEST_F(FaultsFixture, EachFailureCarriesTheKindOfItsCause) {
    using Kind = FileCause::Kind;
    QSqlDatabase holder; // another program's connection to the temporary claim database
    const auto readNote = [](clsEDITemp060& b) {
        QString note = QStringLiteral("kept");
        return !b.EW_GetNoteOfK010(note) && note == QLatin1String("kept");
    };
    const struct {
        const char* name;
        const char* step;
        std::function<void(FaultsFixture&)> arrange;
        std::function<bool(clsEDITemp060&)> failed;
        std::function<void(FaultsFixture&)> undo;
        Kind kind;
        const char* says;
    } cases[] = {
        {"claim note: K010 lacks 참조란", "EW_GetNoteOfK010",
         [](FaultsFixture& f) {
             f.exec(QStringLiteral("ALTER TABLE K010 RENAME COLUMN 참조란 TO 참조란_gone"));
         },
         readNote,
         [](FaultsFixture& f) {
             f.exec(QStringLiteral("ALTER TABLE K010 RENAME COLUMN 참조란_gone TO 참조란"));
         },
         Kind::Other, "EDITEMP.MDB: no such column: 참조란"},
        {"claim note: K010 reads a table whose name quotes a lock's words", "EW_GetNoteOfK010",
         [](FaultsFixture& f) {
             f.exec(QStringLiteral("ALTER TABLE K010 RENAME TO K010_kept"));
             f.exec(QStringLiteral(
                 "CREATE VIEW K010 AS SELECT 1 AS 참조란 FROM \"database is locked\""));
         },
         readNote,
         [](FaultsFixture& f) {
             f.exec(QStringLiteral("DROP VIEW K010"));
             f.exec(QStringLiteral("ALTER TABLE K010_kept RENAME TO K010"));
         },
         Kind::Other, "EDITEMP.MDB: no such table: main.database is locked"},
        {"claim note: the temporary claim database held by another program", "EW_GetNoteOfK010",
         [this, &holder](FaultsFixture& f) {
             f.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
             holder = SqlUtil::openSqlite(db().databaseName());
             ASSERT_TRUE(SqlUtil::exec(holder, QStringLiteral("BEGIN EXCLUSIVE")));
         },
         readNote,
         [&holder](FaultsFixture&) {
             SqlUtil::exec(holder, QStringLiteral("ROLLBACK"));
             SqlUtil::closeAndRemove(holder);
         },
         Kind::InUse, "EDITEMP.MDB 파일을 다른 프로그램이 사용하고 있습니다"},
        {"claim note: a trigger refuses the edit", "EW_EditNoteOfK010",
         [](FaultsFixture& f) {
             ASSERT_TRUE(f.theBuilder().EW_MakeK010());
             f.refuse("UPDATE", "K010");
         },
         [](clsEDITemp060& b) { return !b.EW_EditNoteOfK010(QStringLiteral("메모")); },
         [](FaultsFixture& f) {
             f.exec(QStringLiteral("DROP TRIGGER refuse"));
             f.exec(QStringLiteral("DELETE FROM K010"));
         },
         Kind::Other, "EDITEMP.MDB: refused"},
        {"claim note: no claim sheet to keep it", "EW_EditNoteOfK010", [](FaultsFixture&) {},
         [](clsEDITemp060& b) { return !b.EW_EditNoteOfK010(QStringLiteral("메모")); },
         [](FaultsFixture&) {}, Kind::Other,
         "EDITEMP.MDB: 청구서(K010)가 없어 청구서 참조란을 저장하지 못했습니다."},
        // Last: the clinic's codes stay locked to the end of the test.
        {"statement summary: the clinic's codes held by another program", "EW_K0203_CSummaryDetail",
         [](FaultsFixture& f) { f.lockClinicCodes(); },
         [](clsEDITemp060& b) {
             clsEDITemp060::K0203CSummary summary;
             return !b.EW_K0203_CSummaryDetail(QStringLiteral("00001"), summary);
         },
         [](FaultsFixture&) {}, Kind::InUse, "insuuspx.db 파일을 다른 프로그램이 사용하고"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        ASSERT_FALSE(HasFatalFailure());
        builder.EW_ClearFailure();
        EXPECT_TRUE(c.failed(builder));
        const clsEDITemp060::Failure failure = builder.EW_LastFailure();
        EXPECT_EQ(failure.strStep, QString::fromLatin1(c.step));
        EXPECT_EQ(failure.kind, c.kind) << failure.strCause.toStdString();
        EXPECT_TRUE(failure.strCause.contains(QString::fromUtf8(c.says)))
            << failure.strCause.toStdString();
        // The value the caller hands on is the same cause with the same kind.
        EXPECT_EQ(failure.cause().kind, c.kind);
        EXPECT_EQ(failure.cause().text(), failure.strCause);
        EXPECT_TRUE(services.messages().shown().isEmpty());
        c.undo(*this);
        builder.EW_ClearFailure();
    }
}

// The mend for one prescription that is not there stays: its line is claimed as it stands and the
// step succeeds, while the same line with the clinic's codes unreadable fails the step.
TEST_F(FaultsFixture, MissingPrescriptionIsClaimedAsItStands) {
    exec(QStringLiteral("UPDATE K0203_C SET 코드 = 'C0099' WHERE 코드 = 'C0003'"));
    ASSERT_TRUE(builder.EW_MakeK0203FromK0203_C());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Count(*) FROM K0203 WHERE 코드 = 'C0099'")).toInt(), 2);
    EXPECT_TRUE(builder.EW_LastFailure().isEmpty());
}

// A failed run forgets the line numbers of its lines, so no night-time note points at a line
// that was rolled back.
TEST_F(FaultsFixture, FailedFinalLinesLeaveNoLineNumbers) {
    ASSERT_TRUE(builder.EW_MakeK0203FromK0203_C());
    EXPECT_FALSE(builder.FirstK0203Line(QStringLiteral("00001"), QStringLiteral("0002")).isEmpty());
    exec(QStringLiteral("DELETE FROM K0203"));
    refuse("INSERT", "K0203", kSecond);
    EXPECT_FALSE(builder.EW_MakeK0203FromK0203_C());
    EXPECT_TRUE(builder.FirstK0203Line(QStringLiteral("00001"), QStringLiteral("0002")).isEmpty());
}

// A claim note typed while there is no claim sheet is kept nowhere: the edit fails.
TEST_F(FaultsFixture, ClaimNoteWithoutASheetFails) {
    EXPECT_FALSE(builder.EW_EditNoteOfK010(QStringLiteral("메모")));
    expectFailure("EW_EditNoteOfK010", QStringLiteral("EDITEMP.MDB"), QStringLiteral("K010"));
}

// Only the first failure is kept: a later step that fails too does not hide the cause.
TEST_F(FaultsFixture, TheFirstFailureIsKept) {
    lockClinicCodes();
    EXPECT_FALSE(builder.EW_MakeK0203FromK0203_C());
    refuse("UPDATE", "K0201");
    EXPECT_FALSE(builder.EW_RefillK0201MoneySum());
    expectFailure("EW_MakeK0203FromK0203_C", QStringLiteral("insuuspx.db"),
                  QStringLiteral("database is locked"));
}

} // namespace
