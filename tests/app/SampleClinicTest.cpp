/*
 * Tests the SampleClinic generator, which writes a clinic's four SQLite databases and, when asked,
 * a MAININIT.INI identity file. A suite fixture writes one 40-patient clinic for March 2005 once
 * and opens fresh connections for each test. The content tests then count, with SQL, the rows that
 * break a rule or that prove a case exists. Standalone tests write their own clinics in temporary
 * folders to check that output depends only on the seed, that existing files are refused unless
 * forced, that bad months are refused, and that the host opens the result. The shared modGlobal
 * state is reset around the host test.
 */
#include "sample/SampleClinic.h"
#include "HostRunner.h"
#include "platform/Cp949.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"
#include "support/TestSupport.h"
#include "wizard/clsEDI060Interface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Every clinic here covers March 2005, the month kMonth filters on, with 40 patients. The seed
// defaults to 11, the fixture's clinic; the seed test passes 5 and 6.
SampleClinic::Options smallClinic(const QString& dir, std::uint32_t seed = 11) {
    SampleClinic::Options o;
    o.outDir = dir;
    o.year = 2005;
    o.month = 3;
    o.seed = seed;
    o.patients = 40;
    return o;
}

// Every row of every table of the four databases, as text, in key order.
QStringList dump(const QString& dir) {
    // Builds one "file|table|cell|…" line per row, with NULL written as "<null>" so that it
    // differs from empty text. Tables come in name order and rows in rowid order, so two equal
    // clinics give equal lists.
    QStringList out;
    for (const QString& file : SampleClinic::databaseFiles()) {
        QSqlDatabase db = SqlUtil::openSqlite(QDir(dir).filePath(file), nullptr, true);
        {
            QSqlQuery tables(db);
            SqlUtil::select(tables,
                            QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                           "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
            QStringList names;
            while (tables.next())
                names << tables.value(0).toString();
            for (const QString& table : names) {
                QSqlQuery q(db);
                SqlUtil::select(q, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
                while (q.next()) {
                    QStringList cells{file, table};
                    for (int i = 0; i < q.record().count(); ++i)
                        cells << (q.value(i).isNull() ? QStringLiteral("<null>")
                                                      : q.value(i).toString());
                    out << cells.join(u'|');
                }
            }
        }
        // The queries live in the inner block so they are destroyed before the connection is
        // closed and removed; a QSqlQuery still alive would keep the connection in use.
        SqlUtil::closeAndRemove(db);
    }
    return out;
}

// Gathers the first column as a set of strings, so duplicate values collapse. A failed query
// records a test failure and yields an empty set.
QSet<QString> column(QSqlDatabase db, const QString& sql) {
    QSet<QString> out;
    QSqlQuery q(db);
    EXPECT_TRUE(SqlUtil::select(q, sql)) << sql.toStdString();
    while (q.next())
        out.insert(q.value(0).toString());
    return out;
}

// Reads a single value as a number. On a failed query the failure is recorded, and the invalid
// QVariant converts to 0.
qint64 count(QSqlDatabase db, const QString& sql) {
    bool ok = false;
    const QVariant v = SqlUtil::scalar(db, sql, {}, &ok);
    EXPECT_TRUE(ok) << sql.toStdString();
    return v.toLongLong();
}

// One small clinic for the content checks, made once.
class SampleClinicContent : public ::testing::Test {
protected:
    // The clinic is written once into a folder that lives until TearDownTestSuite, so every
    // content test reads the same seed-11 data.
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        SampleClinic clinic(smallClinic(s_dir->path()));
        QString error;
        ASSERT_TRUE(clinic.write(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // Each test opens its own connection to each database file, and TearDown closes and removes
    // them, so no connection outlives its test.
    void SetUp() override {
        for (const QString& file : SampleClinic::databaseFiles())
            m_db[file] = SqlUtil::openSqlite(QDir(s_dir->path()).filePath(file), nullptr, true);
        ASSERT_TRUE(master().isOpen());
    }
    void TearDown() override {
        for (auto& [name, db] : m_db)
            SqlUtil::closeAndRemove(db);
    }
    // std::map::operator[] returns a default, unopened QSqlDatabase for a file name that SetUp did
    // not open.
    QSqlDatabase master() { return m_db[QStringLiteral("master.db")]; }
    QSqlDatabase insuPx() { return m_db[QStringLiteral("insupx.db")]; }
    QSqlDatabase insuUsPx() { return m_db[QStringLiteral("insuuspx.db")]; }

    static std::unique_ptr<QTemporaryDir> s_dir;
    std::map<QString, QSqlDatabase> m_db;
};
std::unique_ptr<QTemporaryDir> SampleClinicContent::s_dir;

// Inserted at %1 or %2 so that a query counts only the generated month.
const QString kMonth = QStringLiteral("TxDate BETWEEN '2005-03-01' AND '2005-03-31'");

} // namespace

// Unions the categories of both rate parts (v_ and i_) across the month's receipts, then requires
// each of the eight listed values to appear in at least one of them.
TEST_F(SampleClinicContent, HoldsEveryPayerCategoryAndBothRateParts) {
    const QSet<QString> parts =
        column(master(), QStringLiteral("SELECT v_CalcuType FROM Receipt WHERE %1 UNION "
                                        "SELECT i_CalcuType FROM Receipt WHERE %1")
                             .arg(kMonth));
    for (const char* type : {"1", "2", "5", "6", "3", "4", "8", "9"})
        EXPECT_TRUE(parts.contains(QString::fromLatin1(type))) << type;

    // Inpatient-rate lines with their receipt part, under both insurance kinds, alone and
    // beside outpatient-rate lines on one visit.
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM Detail WHERE InsuYes=1 AND "
                                             "BoninPercent=20 AND %1")
                                  .arg(kMonth)),
              0);
    // Requires a receipt on which both rate parts carry a category.
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE %1 AND "
                                             "v_CalcuType<>'0' AND i_CalcuType<>'0'")
                                  .arg(kMonth)),
              0);
    // Requires a receipt with only the i_ part in use.
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE %1 AND "
                                             "v_CalcuType='0' AND i_CalcuType<>'0'")
                                  .arg(kMonth)),
              0);
    // Requires the i_ part to appear under one of the categories 3, 4, 8 or 9.
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE %1 AND "
                                             "i_CalcuType IN ('3','4','8','9')")
                                  .arg(kMonth)),
              0);

    // A patient claimed under two payer categories in the month.
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM (SELECT Customer_PK FROM "
                                             "(SELECT Customer_PK, v_CalcuType AS t FROM Receipt "
                                             "WHERE %1 UNION SELECT Customer_PK, i_CalcuType FROM "
                                             "Receipt WHERE %1) WHERE t<>'0' GROUP BY Customer_PK "
                                             "HAVING COUNT(*) > 1)")
                                  .arg(kMonth)),
              0);
}

TEST_F(SampleClinicContent, HoldsFullPayUninsuredNightAndRepeatVisits) {
    // These three counts need full pay on an insured line, full pay on an uninsured line, and an
    // uninsured line at BoninPercent 0.
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM Detail WHERE BoninPercent=100 "
                                             "AND InsuYes=1 AND %1")
                                  .arg(kMonth)),
              0);
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM Detail WHERE BoninPercent=100 "
                                             "AND InsuYes=0 AND %1")
                                  .arg(kMonth)),
              0);
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM Detail WHERE BoninPercent=0 "
                                             "AND InsuYes=0 AND %1")
                                  .arg(kMonth)),
              0);
    // Night visits carry their time; every other visit carries "12:00" (no particular time).
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM Detail WHERE TxTime>='18:00' "
                                             "AND InsuYes=1 AND %1")
                                  .arg(kMonth)),
              0);
    // This count has no month filter: no line anywhere in the database may lack a time.
    EXPECT_EQ(count(master(), QStringLiteral("SELECT COUNT(*) FROM Detail WHERE TxTime IS NULL OR "
                                             "TxTime=''")),
              0);
    // Requires a patient with three or more receipts in the month. Since each patient has at most
    // one receipt per day, that means three visit days.
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM (SELECT Customer_PK FROM "
                                             "Receipt WHERE %1 GROUP BY Customer_PK HAVING "
                                             "COUNT(*) >= 3)")
                                  .arg(kMonth)),
              0);
    // Stored disease lists with a main disease, claim notes and clinic settings.
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM t_InsuDisease WHERE "
                                             "IDX_Year=2005 AND IDX_Month=3 AND IDX_Main='M'")),
              0);
    EXPECT_GT(count(master(), QStringLiteral("SELECT COUNT(*) FROM EDINote WHERE Year=2005 AND "
                                             "Month=3 AND EDINote<>''")),
              0);
    // The settings are compared as an exact set, so a missing key or an extra one both fail.
    EXPECT_EQ(column(master(), QStringLiteral("SELECT HS_KEY FROM t_HospSetup")),
              (QSet<QString>{QStringLiteral("사회복지법인여부"), QStringLiteral("대행청구사용여부"),
                             QStringLiteral("대행청구단체코드")}));
}

TEST_F(SampleClinicContent, MonthCarriesTheRecalculationMark) {
    const QString insured = QStringLiteral("Calcu_Type IN ('1','2','3','4','5','6','8','9')");
    EXPECT_GT(
        count(master(),
              QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE %1 AND %2").arg(kMonth, insured)),
        0);
    // The IS NULL test is needed because VERSION<>2 is NULL, not true, when VERSION is NULL;
    // without it, a receipt with no version would pass unnoticed.
    EXPECT_EQ(count(master(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE %1 AND %2 AND "
                                             "(VERSION<>2 OR VERSION IS NULL)")
                                  .arg(kMonth, insured)),
              0);
}

TEST_F(SampleClinicContent, ReceiptMoneyAgreesWithItsLines) {
    // Each query counts the receipts or lines that break one rule, and every count must be 0.
    // COALESCE matters in the line sums: a receipt with no matching lines gets a NULL SUM, which
    // is made 0. So v_NotAdd=0 and v_Add=0 with no BoninPercent=0 lines gives 0<>0, and the row is
    // not counted.
    const char* const checks[] = {
        // Totals are the sums of the two rate parts.
        "SELECT COUNT(*) FROM Receipt WHERE Bonin_Money<>v_Bonin+i_Bonin OR "
        "CheongGu_Money<>v_CheongGu+i_CheongGu OR Handicap_Money<>v_Handicap+i_Handicap OR "
        "Calcu_NotAdd<>v_NotAdd+i_NotAdd OR Calcu_Add<>v_Add+i_Add",
        // Each part holds the money of its lines.
        "SELECT COUNT(*) FROM Receipt r WHERE r.v_NotAdd+r.v_Add <> (SELECT "
        "COALESCE(SUM(TxMoney),0) "
        "FROM Detail d WHERE d.Customer_PK=r.Customer_PK AND d.TxDate=r.TxDate AND d.InsuYes=1 AND "
        "d.BoninPercent=0)",
        "SELECT COUNT(*) FROM Receipt r WHERE r.i_NotAdd+r.i_Add <> (SELECT "
        "COALESCE(SUM(TxMoney),0) "
        "FROM Detail d WHERE d.Customer_PK=r.Customer_PK AND d.TxDate=r.TxDate AND d.InsuYes=1 AND "
        "d.BoninPercent=20)",
        // A part has a payer category exactly when it has money.
        "SELECT COUNT(*) FROM Receipt WHERE (v_CalcuType='0') <> (v_NotAdd+v_Add=0) OR "
        "(i_CalcuType='0') <> (i_NotAdd+i_Add=0)",
        "SELECT COUNT(*) FROM Receipt WHERE Calcu_Type <> CASE WHEN v_CalcuType='0' THEN "
        "i_CalcuType "
        "ELSE v_CalcuType END",
        // Shares are whole tens and the insurer's part is never negative.
        "SELECT COUNT(*) FROM Receipt WHERE v_Bonin % 10 <> 0 OR i_Bonin % 10 <> 0 OR v_CheongGu < "
        "0 "
        "OR i_CheongGu < 0 OR General_Money % 10 <> 0",
        // One receipt per patient and day.
        "SELECT COUNT(*) FROM (SELECT 1 FROM Receipt GROUP BY Customer_PK, TxDate HAVING "
        "COUNT(*)>1)",
        "SELECT COUNT(*) FROM Detail d WHERE NOT EXISTS (SELECT 1 FROM Receipt r WHERE "
        "r.Customer_PK=d.Customer_PK AND r.TxDate=d.TxDate)",
    };
    // In the category check, each side of <> is a 0-or-1 truth value. For example, v_CalcuType '1'
    // with v_NotAdd+v_Add=0 gives 0<>1, and the receipt is counted.
    for (const char* sql : checks)
        EXPECT_EQ(count(master(), QString::fromUtf8(sql)), 0) << sql;
}

TEST_F(SampleClinicContent, EveryCodeTheClaimLooksUpIsThere) {
    // The staging finds diseases and points by name and prices codes by date, so every name and
    // code the chart uses must be in the fee schedule or the clinic's own codes.
    const QSet<QString> diseases =
        column(insuPx(), QStringLiteral("SELECT DxName FROM InsuDisease"));
    // Every disease name on an insured line must be in the fee schedule's InsuDisease.
    for (const QString& dx :
         column(master(), QStringLiteral("SELECT DISTINCT DxName FROM Detail WHERE InsuYes=1")))
        EXPECT_TRUE(diseases.contains(dx)) << dx.toStdString();
    const QSet<QString> points =
        column(insuPx(), QStringLiteral("SELECT PointName FROM InsuPoint"));
    // Every non-empty point name on a sub-line must be in InsuPoint.
    for (const QString& p :
         column(master(),
                QStringLiteral("SELECT DISTINCT PointName FROM SubDetail WHERE PointName<>''")))
        EXPECT_TRUE(points.contains(p)) << p.toStdString();
    // The first five characters of InsuCode are compared as text. Any line whose code falls in
    // 40011 to 40080 must have at least one sub-line with a point name.
    EXPECT_EQ(count(master(),
                    QStringLiteral("SELECT COUNT(*) FROM Detail d WHERE substr(InsuCode,1,5) "
                                   "BETWEEN '40011' AND '40080' AND NOT EXISTS (SELECT 1 FROM "
                                   "SubDetail s WHERE s.Detail_PK=d.Detail_PK AND PointName<>'')")),
              0);
    EXPECT_GT(
        count(master(), QStringLiteral("SELECT COUNT(*) FROM Detail WHERE InsuCode LIKE 'C%'")), 0);
    EXPECT_GT(
        count(master(), QStringLiteral("SELECT COUNT(*) FROM Detail WHERE InsuCode LIKE 'B%'")), 0);

    // Each distinct code and date on an insured line is checked against the table picked by the
    // code's first letter. In most branches exactly one row must be valid on that date; two
    // overlapping date ranges would give 2 and fail.
    QSqlQuery q(master());
    ASSERT_TRUE(SqlUtil::select(
        q, QStringLiteral("SELECT DISTINCT InsuCode, TxDate FROM Detail WHERE InsuYes=1")));
    while (q.next()) {
        const QString code = q.value(0).toString();
        const QString date = q.value(1).toString();
        SCOPED_TRACE(code.toStdString() + " " + date.toStdString());
        if (code.startsWith(u'B')) {
            // B codes are checked on the line's date and also on 2001-05-12, with exactly one
            // valid row each time.
            for (const QString& d : {date, QStringLiteral("2001-05-12")})
                EXPECT_EQ(
                    SqlUtil::scalar(insuPx(),
                                    QStringLiteral("SELECT COUNT(*) FROM InsuYakSanjung WHERE "
                                                   "CODE=? AND ? BETWEEN StartDate AND EndDate"),
                                    {code, d})
                        .toInt(),
                    1);
        } else if (code.startsWith(u'C')) {
            // For C codes, the serial is the number after the letter: "C0042" gives mid(1) "0042",
            // which toInt reads as 42. At least one UsPxDefi row must match it.
            EXPECT_GT(
                SqlUtil::scalar(insuUsPx(),
                                QStringLiteral("SELECT COUNT(*) FROM UsPxDefi WHERE UsPxSerial=?"),
                                {code.mid(1).toInt()})
                    .toInt(),
                0);
        } else if (code.startsWith(u'J')) {
            // J codes need exactly one t_JunYong row with the serial that follows the letter.
            EXPECT_EQ(
                SqlUtil::scalar(insuUsPx(),
                                QStringLiteral("SELECT COUNT(*) FROM t_JunYong WHERE JY_Serial=?"),
                                {code.mid(1).toInt()})
                    .toInt(),
                1);
        } else if (code.startsWith(u'K')) {
            // K codes need exactly one TreatMaterial row valid on the line's date.
            EXPECT_EQ(
                SqlUtil::scalar(insuPx(),
                                QStringLiteral("SELECT COUNT(*) FROM TreatMaterial WHERE CODE=? "
                                               "AND ? BETWEEN STARTDATE AND ENDDATE"),
                                {code, date})
                    .toInt(),
                1);
        } else {
            // Any other code needs exactly one InsuSanjung row valid on the line's date.
            EXPECT_EQ(
                SqlUtil::scalar(insuPx(),
                                QStringLiteral("SELECT COUNT(*) FROM InsuSanjung WHERE Code=? "
                                               "AND ? BETWEEN StartDate AND EndDate"),
                                {code, date})
                    .toInt(),
                1);
        }
    }
    // The fee-schedule database must hold exactly one VERSION row.
    EXPECT_EQ(count(insuPx(), QStringLiteral("SELECT COUNT(*) FROM VERSION")), 1);
    // The set of JinRyoKwaMok values across InsuDisease must be exactly 80 to 88.
    EXPECT_EQ(column(insuPx(), QStringLiteral("SELECT JinRyoKwaMok FROM InsuDisease")),
              (QSet<QString>{"80", "81", "82", "83", "84", "85", "86", "87", "88"}));
}

// The size check keeps the comparison meaningful: two empty or near-empty dumps would compare
// equal as well.
TEST(SampleClinic, SameSeedGivesTheSameClinicAndAnotherSeedAnother) {
    QTemporaryDir a, b, c;
    QString error;
    ASSERT_TRUE(SampleClinic(smallClinic(a.path(), 5)).write(&error)) << error.toStdString();
    ASSERT_TRUE(SampleClinic(smallClinic(b.path(), 5)).write(&error)) << error.toStdString();
    ASSERT_TRUE(SampleClinic(smallClinic(c.path(), 6)).write(&error)) << error.toStdString();
    const QStringList first = dump(a.path());
    EXPECT_GT(first.size(), 500);
    EXPECT_EQ(first, dump(b.path()));
    EXPECT_NE(first, dump(c.path()));
}

// The second write uses another seed, so that a forced replacement shows up as a changed dump.
// With the same seed, the forced output would equal the first one.
TEST(SampleClinic, RefusesAnExistingClinicUnlessForced) {
    QTemporaryDir dir;
    QString error;
    SampleClinic::Options o = smallClinic(dir.path());
    o.patients = 5;
    ASSERT_TRUE(SampleClinic(o).write(&error)) << error.toStdString();
    const QStringList before = dump(dir.path());

    o.seed = 99;
    EXPECT_FALSE(SampleClinic(o).write(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("--force"))) << error.toStdString();
    // The refused write changed nothing, and (as the next check shows) it left no working folder
    // beside the databases.
    EXPECT_EQ(dump(dir.path()), before);
    // Only the four databases: no work folder is left behind.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
        4);

    o.force = true;
    ASSERT_TRUE(SampleClinic(o).write(&error)) << error.toStdString();
    EXPECT_NE(dump(dir.path()), before);
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
        4);
}

// All four pairs share one subfolder "x". The check after each write confirms that neither this
// write nor an earlier one left a master.db there.
TEST(SampleClinic, RefusesMonthsOutsideTheWizardsYears) {
    QTemporaryDir dir;
    for (auto [year, month] :
         {std::pair{2000, 12}, std::pair{2011, 1}, std::pair{2005, 0}, std::pair{2005, 13}}) {
        SampleClinic::Options o = smallClinic(dir.filePath(QStringLiteral("x")));
        o.year = year;
        o.month = month;
        QString error;
        EXPECT_FALSE(SampleClinic(o).write(&error)) << year << "-" << month;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x/master.db"))));
    }
}

// The identity goes into the home folder through mainInitDir, while the databases go to its clinic
// subfolder. modGlobal is reset before and after, because its globals are shared with other tests.
TEST(SampleClinic, HostOpensTheSampleClinicAndTheModuleReadsItsIdentity) {
    TempHome home;
    FakeServices services;
    modGlobal::ResetForTests();
    SampleClinic::Options o = smallClinic(home.file(QStringLiteral("clinic")));
    o.mainInitDir = home.path();
    QString error;
    ASSERT_TRUE(SampleClinic(o).write(&error)) << error.toStdString();

    // MAININIT.INI: seven cp949 lines ended by CR LF.
    QFile ini(home.file(QStringLiteral("MAININIT.INI")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    // Seven CR LF pairs, the last at the very end, and a round trip through splitLines and encode
    // that reproduces the file byte for byte. So there is no stray separator and every line
    // encodes as cp949.
    EXPECT_EQ(bytes.count("\r\n"), 7);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QStringList lines = Cp949::splitLines(bytes);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(Cp949::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), bytes);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}$")).match(lines.at(3)).hasMatch())
        << lines.at(3).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}-\\d{7}$")).match(lines.at(5)).hasMatch())
        << lines.at(5).toStdString();

    HostRunner::Connections c;
    ASSERT_TRUE(HostRunner::openClinic(o.outDir, c, error)) << error.toStdString();
    { clsEDI060Interface entry; }
    EXPECT_TRUE(
        services.messages().shown().isEmpty()); // no set-up notice: the identity is complete
    EXPECT_EQ(modGlobal::strHospitalName, lines.at(0));
    EXPECT_EQ(modGlobal::strYoyanNo, lines.at(3));
    EXPECT_EQ(modGlobal::strWriterSSN, lines.at(5));
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("EDISTRCT060.MDB"))));
    // The 40 customers match the patients option that smallClinic sets.
    EXPECT_EQ(SqlUtil::scalar(c.master, QStringLiteral("SELECT COUNT(*) FROM Customer")).toInt(),
              40);
    EXPECT_GT(SqlUtil::scalar(c.insuPx, QStringLiteral("SELECT COUNT(*) FROM InsuSanjung")).toInt(),
              0);
    EXPECT_GT(
        SqlUtil::scalar(c.insuUsPx, QStringLiteral("SELECT COUNT(*) FROM UsPxMaster")).toInt(), 0);
    EXPECT_GT(
        SqlUtil::scalar(c.ediHistory, QStringLiteral("SELECT COUNT(*) FROM EDIHistory")).toInt(),
        0);
    // The connections are closed before the globals are reset, undoing the set-up in reverse
    // order.
    HostRunner::closeClinic(c);
    modGlobal::ResetForTests();
}

// The identity file alone, for a component folder that has none while the clinic is kept (a
// removed build folder, another EDI060_HOME): the same bytes the clinic's seed writes with the
// clinic, no database anywhere, and an existing file replaced only when forced.
TEST(SampleClinic, WritesTheIdentityAloneForAComponentFolderWithout) {
    // The identity-only folder is nested several levels deep and not made yet, so the write must
    // create the whole path.
    QTemporaryDir dir;
    const QString withClinic = dir.filePath(QStringLiteral("with-clinic"));
    const QString alone = dir.filePath(QStringLiteral("home/not/made/yet"));
    QString error;
    SampleClinic::Options o = smallClinic(dir.filePath(QStringLiteral("clinic")));
    o.mainInitDir = withClinic;
    ASSERT_TRUE(SampleClinic(o).write(&error)) << error.toStdString();

    // Options with no outDir but a mainInitDir ask for the identity alone. The seed is copied from
    // the first clinic so that the bytes can be compared with the ones written beside it.
    SampleClinic::Options only;
    only.seed = o.seed;
    only.mainInitDir = alone;
    ASSERT_TRUE(SampleClinic(only).write(&error)) << error.toStdString();
    const auto bytesIn = [](const QString& folder) {
        QFile f(QDir(folder).filePath(QStringLiteral("MAININIT.INI")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    const QByteArray identity = bytesIn(withClinic);
    EXPECT_EQ(identity.count("\r\n"), 7);
    EXPECT_EQ(bytesIn(alone), identity);
    EXPECT_EQ(QDir(alone).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("MAININIT.INI")});

    // One there already (the director's own) is kept unless forced.
    const QByteArray directors = Cp949::encodeLines({QStringLiteral("한빛한의원")});
    {
        // A file already in place, holding other content, stands for one the write must not
        // overwrite unless forced.
        QFile f(QDir(alone).filePath(QStringLiteral("MAININIT.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(directors);
    }
    // Without force the write is refused, the error names the folder and --force, and the file
    // keeps its bytes.
    EXPECT_FALSE(SampleClinic(only).write(&error));
    EXPECT_TRUE(error.contains(alone) && error.contains(QStringLiteral("--force")))
        << error.toStdString();
    EXPECT_EQ(bytesIn(alone), directors);
    // Forced, the file is replaced with exactly the seed's identity bytes.
    only.force = true;
    ASSERT_TRUE(SampleClinic(only).write(&error)) << error.toStdString();
    EXPECT_EQ(bytesIn(alone), identity);

    // Neither a clinic folder nor an identity folder: nothing to write.
    EXPECT_FALSE(SampleClinic(SampleClinic::Options{}).write(&error));
    // With neither folder given, the write fails with this exact message.
    EXPECT_EQ(error, QStringLiteral("No clinic folder given"));
}
