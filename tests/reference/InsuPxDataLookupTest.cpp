/*
 * Tests the clsInsuPxData lookups by name and by code. These cover status lookups (0 found, -1
 * missing, -2 database failure), the schedule version, diagnosis details, point lists turned into
 * concatenated codes, PointCodeReader's handling of a locked file, and price lookups on a date.
 * Most cases run on the fee-schedule fixture. Two use a TempDatabase built from the bare schema,
 * one of them altered so that a single point fails to read. Cases prefill outputs to show which
 * ones a lookup sets, clears or leaves alone, and many repeat the call on a default QSqlDatabase
 * to reach the failure path.
 */
#include "FeeScheduleFixture.h"
#include "reference/clsInsuPxData.h"

#include "platform/SqlUtil.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace {
const clsInsuPxData px;

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

TEST(clsInsuPxData, StatusLookupsByNameAndCode) {
    FeeScheduleFixture fx;
    const QSqlDatabase cn = fx.insuPx();
    // Each case runs one lookup and gives its result and its text output.
    struct Case {
        const char* name;
        // Lookups without a text output ignore the QString argument, so their expected output is
        // the untouched prefill.
        std::function<int(QSqlDatabase, QString&)> run;
        int result;
        QString out;
    };
    const QString untouched = QStringLiteral("prefilled");
    // Matches ignore case: k01 finds K01 and HEGU finds Hegu. Names holding an apostrophe are
    // matched as plain text.
    const Case cases[] = {
        {"diagnosis code exists", [](QSqlDatabase c, QString&) { return px.ExistDxCode(c, "K01"); },
         0, untouched},
        {"diagnosis code missing",
         [](QSqlDatabase c, QString&) { return px.ExistDxCode(c, "K99"); }, -1, untouched},
        {"diagnosis code without regard to case",
         [](QSqlDatabase c, QString&) { return px.ExistDxCode(c, "k01"); }, 0, untouched},
        {"diagnosis name by code",
         [](QSqlDatabase c, QString& o) { return px.GetDxNameByCode(c, "K02", o); }, 0,
         u("O'Brien 증후군")},
        {"diagnosis name of a missing code",
         [](QSqlDatabase c, QString& o) { return px.GetDxNameByCode(c, "K99", o); }, -1, ""},
        {"point code by a name with an apostrophe",
         [](QSqlDatabase c, QString& o) { return px.GetPointCodeByName(c, "O'Point", o); }, 0,
         "P003"},
        {"point code by name without regard to case",
         [](QSqlDatabase c, QString& o) { return px.GetPointCodeByName(c, "HEGU", o); }, 0, "P006"},
        {"point code of a missing name",
         [](QSqlDatabase c, QString& o) { return px.GetPointCodeByName(c, u("없음"), o); }, -1, ""},
        {"point name by code",
         [](QSqlDatabase c, QString& o) { return px.GetPointNameByCode(c, "P002", o); }, 0,
         u("족삼리")},
        {"point code exists", [](QSqlDatabase c, QString&) { return px.ExistPointCode(c, "P005"); },
         0, untouched},
        {"point code missing",
         [](QSqlDatabase c, QString&) { return px.ExistPointCode(c, "P999"); }, -1, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString out = untouched;
        EXPECT_EQ(c.run(cn, out), c.result);
        EXPECT_EQ(out, c.out);
        // Without a connection every lookup reports the database failure.
        QString failed = untouched;
        EXPECT_EQ(c.run(QSqlDatabase(), failed), -2);
        // On failure a lookup may either clear its output or leave it, so both are accepted.
        EXPECT_TRUE(failed == untouched || failed.isEmpty());
    }
    QString version;
    // GetInsuPxVersion uses -1 for failure rather than the -2 of the lookups above, and it clears
    // the version when it fails.
    EXPECT_EQ(px.GetInsuPxVersion(cn, version), 0);
    EXPECT_EQ(version, QStringLiteral("2004.07"));
    EXPECT_EQ(px.GetInsuPxVersion(QSqlDatabase(), version), -1);
    EXPECT_EQ(version, QString());
}

TEST(clsInsuPxData, VersionOfAnEmptyTable) {
    TempDatabase db(QStringLiteral("data/schema/insupx.sql"));
    QString version = QStringLiteral("x");
    // A table with no rows also gives -1 and clears the prefilled version.
    EXPECT_EQ(px.GetInsuPxVersion(db.db(), version), -1);
    EXPECT_EQ(version, QString());
}

TEST(clsInsuPxData, DiagnosisByName) {
    FeeScheduleFixture fx;
    struct Case {
        const char* name;
        QString dxName;
        int result;
        QString code, hanja, kwaMok, display;
        bool invalid;
    };
    // A row whose kwaMok is outside the list keeps the code 99 but gets an empty display name.
    // Null columns give empty strings rather than a failure.
    const Case cases[] = {
        {"found", u("감기"), 0, "K01", u("感氣"), "80", u("한방내과"), false},
        {"apostrophe in the name", u("O'Brien 증후군"), 0, "K02", "O'Brien", "85", u("침구과"),
         true},
        {"subject outside the list", u("요통"), 0, "K03", u("腰痛"), "99", "", false},
        {"Null columns, name in other case", "MIGRAINE", 0, "K04", "", "", "", false},
        {"missing name", u("없는병"), -1, "", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString code = "x", kwaMok = "x", display = "x";
        // The display name goes in by pointer. The code, kwaMok and display name are all written,
        // and all three are cleared when the name is missing.
        EXPECT_EQ(px.GetDxCodeKwaMokByName(fx.insuPx(), c.dxName, code, kwaMok, &display),
                  c.result);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(kwaMok, c.kwaMok);
        EXPECT_EQ(display, c.display);

        QString hanja = "x";
        QString kwaMok2 = "kept";
        bool invalid = true;
        code = "x";
        // GetDxCodeByName also fills the hanja output, which is cleared on a miss like the code.
        // The invalid flag and kwaMok are written only when a row is found.
        EXPECT_EQ(px.GetDxCodeByName(fx.insuPx(), c.dxName, code, hanja, invalid, kwaMok2),
                  c.result);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(hanja, c.hanja);
        if (c.result == 0) {
            EXPECT_EQ(invalid, c.invalid);
            EXPECT_EQ(kwaMok2, c.kwaMok);
        } else { // not preset: the caller's values stay
            EXPECT_TRUE(invalid);
            EXPECT_EQ(kwaMok2, QStringLiteral("kept"));
        }
    }
    QString code = "x", kwaMok = "x", display = "x";
    // With no connection the status is -2 and all three outputs are cleared, so their
    // concatenation is empty.
    EXPECT_EQ(px.GetDxCodeKwaMokByName(QSqlDatabase(), u("감기"), code, kwaMok, &display), -2);
    EXPECT_EQ(code + kwaMok + display, QString());
    // The display name is optional.
    EXPECT_EQ(px.GetDxCodeKwaMokByName(fx.insuPx(), u("감기"), code, kwaMok), 0);
}

TEST(clsInsuPxData, PointListIntoConcatenatedCodes) {
    FeeScheduleFixture fx;
    struct Case {
        const char* names;
        int result;
        const char* codes;
    };
    // Names are split on commas and trimmed. Each found code is appended in order and missing
    // names add nothing. An empty whole string gives 0 and no codes. The empty piece in 합곡,,족삼리
    // finds the fixture's P004.
    const Case cases[] = {
        {"", 0, ""},
        {" 합곡 ,  족삼리 ", 0, "P001P002"},
        {"합곡,족삼리", 0, "P001P002"},
        {"없음,합곡", 0, "P001"}, // the last piece's status
        {"합곡,없음", -1, "P001"},
        {"합곡,,족삼리", 0, "P001P004P002"}, // an empty piece is looked up as an empty name
        {"hegu,O'Point", 0, "P006P003"},
        {"없음", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        // The prefill shows that the codes output is reset before any piece is appended.
        QString codes = QStringLiteral("prefilled");
        EXPECT_EQ(px.GetPointCodeSerialByNameSerial(fx.insuPx(), u(c.names), codes), c.result);
        EXPECT_EQ(codes, QString::fromLatin1(c.codes));
    }
}

TEST(clsInsuPxData, PointListReportsAFailingPieceWhereverItStands) {
    // A schedule on which reading the point "고장" fails inside the database.
    TempDatabase db(QStringLiteral("data/schema/insupx.sql"));
    // InsuPoint becomes a view that computes abs of the smallest 64-bit integer for the name 고장.
    // SQLite rejects that with an integer overflow error, so reading that one row fails while the
    // other rows read normally.
    db.exec(QString::fromUtf8(R"SQL(
DROP TABLE InsuPoint;
CREATE TABLE InsuPointRows (Point_PK INTEGER PRIMARY KEY, PointName TEXT COLLATE NOCASE, PointCode TEXT);
CREATE VIEW InsuPoint AS SELECT Point_PK, PointName,
    CASE WHEN PointName = '고장' THEN abs(-9223372036854775807 - 1) ELSE PointCode END AS PointCode
    FROM InsuPointRows;
INSERT INTO InsuPointRows VALUES (1, '합곡', 'P001');
INSERT INTO InsuPointRows VALUES (2, '고장', 'P002');
INSERT INTO InsuPointRows VALUES (3, '족삼리', 'P003');
)SQL"));
    QString single;
    // A single lookup of the failing name reports -2, the database-failure status.
    ASSERT_EQ(px.GetPointCodeByName(db.db(), u("고장"), single), -2);
    struct Case {
        const char* names;
        int result;
        const char* codes;
    };
    // Unlike a missing name, a failing piece fixes the status wherever it stands. Later pieces are
    // still looked up and their codes appended, but the result stays -2.
    const Case cases[] = {
        {"고장,합곡", -2, "P001"}, // a later success does not hide the failure
        {"합곡,고장", -2, "P001"},
        {"합곡,고장,없음,족삼리", -2, "P001P003"},
        {"합곡,족삼리", 0, "P001P003"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        QString codes;
        EXPECT_EQ(px.GetPointCodeSerialByNameSerial(db.db(), u(c.names), codes), c.result);
        EXPECT_EQ(codes, QString::fromLatin1(c.codes));
    }
}

TEST(clsInsuPxData, AReaderThatFoundTheScheduleLockedDoesNotAskAgain) {
    TempDatabase file(QStringLiteral("data/schema/insupx.sql"));
    file.exec(u("INSERT INTO InsuPoint VALUES (1, '합곡', 'P001');\n"
                "INSERT INTO InsuPoint VALUES (2, '족삼리', 'P002');"));
    // The step's own connection, without the busy wait of the module's connections: the test
    // looks at what is asked, not at how long it waits.
    QSqlDatabase step = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                  QStringLiteral("locked-schedule-reader"));
    step.setDatabaseName(file.path());
    // A busy timeout of 0 makes SQLite report the lock at once instead of waiting. The read-only
    // open keeps this connection from writing.
    step.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0;QSQLITE_OPEN_READONLY"));
    ASSERT_TRUE(step.open());
    QSqlQuery holder(file.db());
    // The exclusive transaction on the file's own connection holds the lock the reader meets,
    // until the rollback below.
    ASSERT_TRUE(holder.exec(QStringLiteral("BEGIN EXCLUSIVE")));

    {
        // A point list fails as a whole, with the lock as its cause.
        clsInsuPxData::PointCodeReader points(step);
        QString codes = QStringLiteral("prefilled");
        // The whole list fails with DbError, and the codes output is cleared rather than keeping
        // the prefill or partial codes.
        EXPECT_EQ(points.CodeSerialOf(u("합곡,족삼리"), codes), clsInsuPxData::DbError);
        EXPECT_EQ(codes, QString());
        EXPECT_TRUE(points.failure().contains(QStringLiteral("database is locked")))
            << points.failure().toStdString();
        // In the clerk's words, the whole path once, the driver's words last.
        EXPECT_EQ(points.failure(),
                  file.path() + QStringLiteral(" 파일을 다른 프로그램이 사용하고 "
                                               "있습니다. 잠시 후에 다시 "
                                               "시도하십시오 (database is locked)"));

        // Once the lock is gone the same reader still answers with it, without asking the database
        // again; a reader of a new step reads the schedule.
        ASSERT_TRUE(holder.exec(QStringLiteral("ROLLBACK")));
        QString code;
        // failure() still carries the lock message afterwards, so the stored failure is not
        // replaced by a new attempt.
        EXPECT_EQ(points.CodeOf(u("합곡"), code), clsInsuPxData::DbError);
        EXPECT_TRUE(points.failure().contains(QStringLiteral("database is locked")));
        // A new reader on the same connection starts with no failure and finds the code.
        clsInsuPxData::PointCodeReader next(step);
        EXPECT_EQ(next.CodeOf(u("합곡"), code), clsInsuPxData::Found);
        EXPECT_EQ(code, QStringLiteral("P001"));
    }
    // The named connection is closed and removed so a later test can add one under the same name.
    SqlUtil::closeAndRemove(step);
}

TEST(clsInsuPxData, PointPartAndProcedureFlags) {
    FeeScheduleFixture fx;
    QString code = "x", part = "x";
    // Code and part are written together. For Hegu, which has no part row, the code is set and the
    // part left empty; a missing name clears both and returns -1.
    EXPECT_EQ(px.GetPointCodePartByName(fx.insuPx(), u("합곡"), code, part), 0);
    EXPECT_EQ(code + part, u("P001상지"));
    EXPECT_EQ(px.GetPointCodePartByName(fx.insuPx(), "Hegu", code, part), 0); // no part row
    EXPECT_EQ(code + part, QStringLiteral("P006"));
    EXPECT_EQ(px.GetPointCodePartByName(fx.insuPx(), "O'Point", code, part), 0);
    EXPECT_EQ(code + part, u("P003하지"));
    EXPECT_EQ(px.GetPointCodePartByName(fx.insuPx(), u("없음"), code, part), -1);
    EXPECT_EQ(code + part, QString());

    // ExistPxCode matches without regard to case, so b001 finds B001.
    EXPECT_TRUE(px.ExistPxCode(fx.insuPx(), "b001"));
    EXPECT_FALSE(px.ExistPxCode(fx.insuPx(), "ZZZ99"));
    EXPECT_FALSE(px.ExistPxCode(QSqlDatabase(), "B001"));
    QString out = "x";
    EXPECT_TRUE(px.GetPxCodeByName(fx.insuPx(), u("O'Px탕"), out));
    EXPECT_EQ(out, QStringLiteral("B002"));
    EXPECT_FALSE(px.GetPxCodeByName(fx.insuPx(), u("없음"), out));
    EXPECT_EQ(out, QString());
    EXPECT_TRUE(px.GetPxNameByCode(fx.insuPx(), "B001", out));
    EXPECT_EQ(out, u("갈근탕"));
    // out is reset because the previous success left a name in it, and the failed call must be
    // seen to clear it.
    out = "x";
    EXPECT_FALSE(px.GetPxNameByCode(QSqlDatabase(), "B001", out));
    EXPECT_EQ(out, QString());
}

TEST(clsInsuPxData, PricesOnADate) {
    FeeScheduleFixture fx;
    using Lookup =
        bool (clsInsuPxData::*)(QSqlDatabase, const QString&, const QDate&, float&) const;
    struct Case {
        const char* name;
        Lookup lookup;
        const char* code;
        QDate date;
        bool found;
        float money;
    };
    // Both the first and the last day of a period find a price, so period bounds are inclusive. A
    // found row with a Null price still returns true but gives -1, the same value a failure
    // writes.
    const Case cases[] = {
        {"first day of a period", &clsInsuPxData::GetInsuPxMoneyByCodeDate, "16303",
         QDate(2002, 1, 1), true, 2000},
        {"last day of a period", &clsInsuPxData::GetInsuPxMoneyByCodeDate, "16303",
         QDate(2001, 12, 31), true, 1000},
        {"before every period", &clsInsuPxData::GetInsuPxMoneyByCodeDate, "16303",
         QDate(2000, 12, 31), false, -1},
        {"Null price", &clsInsuPxData::GetInsuPxMoneyByCodeDate, "NULL1", QDate(2005, 1, 1), true,
         -1},
        {"drug price", &clsInsuPxData::GetInsuYakMoneyByCodeDate, "B001", QDate(2001, 5, 12), true,
         5300.5f},
        {"drug code without regard to case", &clsInsuPxData::GetInsuYakMoneyByCodeDate, "b001",
         QDate(2001, 1, 1), true, 5300.5f},
        {"drug without a price that day", &clsInsuPxData::GetInsuYakMoneyByCodeDate, "B001",
         QDate(2002, 1, 1), false, -1},
        {"full patient share", &clsInsuPxData::Get100BoninMoneyByCodeDate, "S1",
         QDate(2001, 12, 31), true, 700},
        {"code with an apostrophe", &clsInsuPxData::Get100BoninMoneyByCodeDate, "S'1",
         QDate(2001, 6, 1), false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 777 is a prefill that any write replaces; every miss or failure is expected to write -1.
        float money = 777;
        EXPECT_EQ((px.*c.lookup)(fx.insuPx(), c.code, c.date, money), c.found);
        EXPECT_EQ(money, c.money);
        money = 777;
        EXPECT_FALSE((px.*c.lookup)(QSqlDatabase(), c.code, c.date, money));
        EXPECT_EQ(money, -1.0f);
    }
}

TEST(clsInsuPxData, TreatmentMaterialPrice) {
    FeeScheduleFixture fx;
    struct Case {
        const char* name;
        QSqlDatabase cn;
        const char* code;
        QDate date;
        int result;
        QString materialName;
        float money;
    };
    // GetInsuTreatMaterialMoneyByCodeDate returns 1, 0 or -1 for found, no period and failure, and
    // clears the name and price to empty and 0 when nothing is found. A Null price reads as 0
    // here, unlike the -1 of the readers above.
    const Case cases[] = {
        {"first period, last day", fx.insuPx(), "M1", QDate(2001, 12, 31), 1, u("거즈"), 300},
        {"second period, first day", fx.insuPx(), "M1", QDate(2002, 1, 1), 1, u("거즈"), 350},
        {"no period", fx.insuPx(), "M1", QDate(2003, 1, 1), 0, "", 0},
        {"Null price", fx.insuPx(), "M2", QDate(2001, 3, 1), 1, u("붕대"), 0},
        {"database failure", QSqlDatabase(), "M1", QDate(2001, 3, 1), -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString name = "x";
        float money = 777;
        EXPECT_EQ(px.GetInsuTreatMaterialMoneyByCodeDate(c.cn, c.code, c.date, name, money),
                  c.result);
        EXPECT_EQ(name, c.materialName);
        EXPECT_EQ(money, c.money);
    }
}
