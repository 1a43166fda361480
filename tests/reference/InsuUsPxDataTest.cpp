/*
 * Tests clsInsuUsPxData, which reads base prescriptions and extract prices from the schedule and
 * clinic prescriptions from the clinic-codes database. Unlike the other reference classes its
 * methods take no connection argument. They use the modGlobal connections that ModuleConnections
 * fills with the fixture's two databases, and the tests clear modGlobal::cnInsuPx or cnInsuUsPx to
 * drive the failure paths. Results are checked through GridArray contents rendered as text,
 * through prefilled outputs, and through row counts taken before and after an all-or-nothing
 * append.
 */
#include "FeeScheduleFixture.h"
#include "platform/EdiError.h"
#include "platform/SqlUtil.h"
#include "reference/clsInsuUsPxData.h"
#include "startup/modGlobal.h"

#include <gtest/gtest.h>

namespace {
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Null cells show as <null> so they differ from empty text; cells are joined by | and rows by ;.
QString cellsOf(const GridArray& x) {
    QStringList rows;
    for (int r = 0; r < x.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < x.colCount(); ++c)
            cells << (x.value(r, c).isNull() ? QStringLiteral("<null>") : x.text(r, c));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}
} // namespace

TEST(clsInsuUsPxData, SerialOfAClinicPrescriptionCode) {
    struct Case {
        const char* code;
        qint32 serial;
    };
    // The expected serials follow one rule: after the leading letter at most four characters are
    // read, leading blanks are skipped and reading stops at the first non-digit. So C12345 gives
    // 1234, C12a4 gives 12 and Cx12 gives 0.
    const Case cases[] = {{"C12345", 1234}, {"C0012", 12}, {"C12", 12},  {"C1", 1},
                          {"C", 0},         {"Cx12", 0},   {"C 12", 12}, {"C12a4", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(clsInsuUsPxData::SerialOfCode(QString::fromLatin1(c.code)), c.serial);
    }
}

TEST(clsInsuUsPxData, ExtractLookups) {
    FeeScheduleFixture fx;
    // Gives the class its two connections for the length of the test.
    ModuleConnections connections(fx.insuPx(), fx.insuUsPx());
    const clsInsuUsPxData us;
    struct Case {
        const char* code;
        int moneyResult;
        float money;
        int ratioResult;
        float ratio;
        int nameResult;
        QString name;
    };
    // Codes match without regard to case. The lookups return 0 when found, 1 when missing and -1
    // on failure. Each first presets its output to -1, 1 or empty, replacing the caller's 7, so a
    // Null price or ratio keeps that preset.
    const Case cases[] = {
        {"E1", 0, 12.5f, 0, 0.5f, 0, u("갈근")},
        {"e1", 0, 12.5f, 0, 0.5f, 0, u("갈근")},
        {"E2", 0, -1, 0, 1, 0, u("마황")}, // Null price and ratio keep their presets
        {"E3", 0, 20, 0, 2, 0, ""},        // Null name
        {"E9", 1, -1, 1, 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        float money = 7, ratio = 7;
        QString name = "x";
        EXPECT_EQ(us.BASE_GetExMoney(c.code, QDate(2001, 1, 1), money), c.moneyResult);
        EXPECT_EQ(money, c.money);
        EXPECT_EQ(us.BASE_GetExRatio(c.code, QDate(), ratio), c.ratioResult);
        EXPECT_EQ(ratio, c.ratio);
        EXPECT_EQ(us.BASE_GetExName(c.code, name), c.nameResult);
        EXPECT_EQ(name, c.name);
    }

    // The grid starts at 2 by 5 to show that BASE_GetBasePxDefi resizes it to the rows found and
    // three columns: extract code, name and amount.
    GridArray lines(2, 5);
    EXPECT_EQ(us.BASE_GetBasePxDefi("B001", lines), 0);
    EXPECT_EQ(lines.colCount(), 3);
    EXPECT_EQ(cellsOf(lines), u("E1|갈근|0.1;E2|마황|1.5;E3|<null>|<null>"));
    EXPECT_EQ(lines.value(0, 2).toFloat(), 0.1f);
    // A missing base prescription returns 1 and leaves a grid with no rows that still has three
    // columns.
    EXPECT_EQ(us.BASE_GetBasePxDefi("B404", lines), 1);
    EXPECT_EQ(lines.rowCount(), 0);
    EXPECT_EQ(lines.colCount(), 3);

    // Clearing the schedule connection makes both calls return -1, resetting the price to -1 and
    // the grid to no rows.
    modGlobal::cnInsuPx = QSqlDatabase();
    float money = 7;
    EXPECT_EQ(us.BASE_GetExMoney("E1", QDate(), money), -1);
    EXPECT_EQ(money, -1.0f);
    EXPECT_EQ(us.BASE_GetBasePxDefi("B001", lines), -1);
    EXPECT_EQ(lines.rowCount(), 0);
}

TEST(clsInsuUsPxData, ClinicPrescriptions) {
    FeeScheduleFixture fx;
    ModuleConnections connections(fx.insuPx(), fx.insuUsPx());
    const clsInsuUsPxData us;
    struct Case {
        const char* name;
        const char* serial;
        int result;
        QString master; // name|money|gubun|base code|base name
        QString lines;
    };
    // The prefills show which master fields USER_GetPxDefi writes; a missing prescription leaves
    // all of them and the lines grid as they were.
    const QString untouched = QStringLiteral("n|-5|g|b|bn");
    const QString untouchedLines = QStringLiteral("old");
    // The serial is passed as text and trimmed, as ' 14 ' shows. A blank or unknown base code
    // still fills the master fields, but the call returns 1 with no lines and an empty base name.
    const Case cases[] = {
        {"built on a base prescription, lines in sort order", "12", 0,
         u("가미갈근탕|6400|1|B001|갈근탕"), u("E1|갈근|2;E2|마황|-1;E3|<null>|<null>")},
        {"blank base code, no lines", "13", 1, u("O'Mix|3000|2|   |"), ""},
        {"base code missing from the schedule, Null price kept", " 14 ", 1,
         u("숨긴처방|-5|1|B404|"), ""},
        {"missing prescription leaves everything", "99", 1, untouched, untouchedLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString name = "n", gubun = "g", base = "b", baseName = "bn";
        qint32 money = -5;
        GridArray lines(1, 1);
        lines.setValue(0, 0, untouchedLines);
        EXPECT_EQ(us.USER_GetPxDefi(c.serial, name, money, gubun, base, baseName, lines), c.result);
        EXPECT_EQ(QStringList({name, QString::number(money), gubun, base, baseName})
                      .join(QLatin1Char('|')),
                  c.master);
        EXPECT_EQ(cellsOf(lines), c.lines);
    }
    QString name, gubun, base, baseName;
    qint32 money = 0;
    GridArray lines;
    // A serial that is not wholly a number throws ConversionError instead of returning a status.
    EXPECT_THROW(us.USER_GetPxDefi("12a", name, money, gubun, base, baseName, lines),
                 ConversionError);

    // The master row alone: outputs untouched when the row is missing or the statement fails.
    name = "keep";
    money = 42;
    EXPECT_EQ(us.USER_GetPxBasicInfo(1234, name, money, gubun, base, baseName), 0);
    EXPECT_EQ(name + QString::number(money), u("사자리100"));
    // A price stored with a fraction, or as text holding a number (a table whose TxMoney has no
    // type keeps the text), reads as its value rounded half to even, as the clinic product
    // converts a number to a Long; text that is no number leaves the price as it was.
    ASSERT_TRUE(SqlUtil::exec(fx.insuUsPx(), QStringLiteral("DROP TABLE UsPxMaster")));
    ASSERT_TRUE(SqlUtil::exec(fx.insuUsPx(),
                              QStringLiteral("CREATE TABLE UsPxMaster (UsPxSerial INTEGER PRIMARY "
                                             "KEY, UsPxName TEXT, TxMoney, Gubun TEXT, UsPxNote "
                                             "TEXT, BasePxCode TEXT, Invisible INTEGER)")));
    ASSERT_TRUE(SqlUtil::exec(fx.insuUsPx(),
                              QStringLiteral("INSERT INTO UsPxMaster (UsPxSerial, UsPxName, "
                                             "TxMoney) VALUES (21, 'a', 1200.5), (22, 'b', "
                                             "1201.5), (23, 'c', '1200.0'), (24, 'd', 'x')")));
    // Worked values: 1200.5 rounds to 1200 and 1201.5 to 1202, each to its even neighbour;
    // '1200.0' reads as 1200; 'x' leaves the preset 42.
    for (const auto& [serial, expected] :
         {std::pair{21, 1200}, std::pair{22, 1202}, std::pair{23, 1200}, std::pair{24, 42}}) {
        SCOPED_TRACE(serial);
        money = 42;
        EXPECT_EQ(us.USER_GetPxBasicInfo(serial, name, money, gubun, base, baseName), 0);
        EXPECT_EQ(money, expected);
    }
    name = "keep";
    money = 42;
    // Without the clinic-codes connection the call returns -1 and writes neither the name nor the
    // price.
    modGlobal::cnInsuUsPx = QSqlDatabase();
    EXPECT_EQ(us.USER_GetPxBasicInfo(1234, name, money, gubun, base, baseName), -1);
    EXPECT_EQ(name + QString::number(money), QStringLiteral("keep42"));
}

TEST(clsInsuUsPxData, NameChecksAndMemoryCheck) {
    FeeScheduleFixture fx;
    ModuleConnections connections(fx.insuPx(), fx.insuUsPx());
    const clsInsuUsPxData us;
    struct Case {
        const char* name;
        int base, user, fresh;
    };
    // USER_NewUsPxName returns 1 when the name is already a base or clinic prescription and 0 when
    // it is free. A procedure name such as 침술 does not count as taken.
    const Case cases[] = {
        {"갈근탕", 1, 0, 1}, // a base prescription of the schedule
        {"O'Px탕", 1, 0, 1}, // with an apostrophe
        {"침술", 0, 0, 0},   // a procedure, not a prescription
        {"O'Mix", 0, 1, 1},  // a clinic prescription
        {"가미갈근탕", 0, 1, 1}, {"새처방", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(us.BASE_ExistUsPxName(u(c.name)), c.base);
        EXPECT_EQ(us.USER_ExistUsPxName(u(c.name)), c.user);
        EXPECT_EQ(us.USER_NewUsPxName(u(c.name)), c.fresh);
    }

    // USER_UsedExInMemory looks for an exact name in column 1 of the grid; an empty grid gives
    // false and a trailing blank does not match.
    GridArray list(0, 3);
    EXPECT_FALSE(us.USER_UsedExInMemory(u("갈근"), list));
    list.redim(2, 3);
    list.setValue(0, 1, u("마황"));
    list.setValue(1, 1, u("갈근"));
    EXPECT_TRUE(us.USER_UsedExInMemory(u("갈근"), list));
    EXPECT_FALSE(us.USER_UsedExInMemory(u("갈근 "), list));

    modGlobal::cnInsuUsPx = QSqlDatabase();
    EXPECT_EQ(us.USER_NewUsPxName(u("새처방")), -1);
    // With the clinic connection gone, a name only the clinic table could settle yields -1. 갈근탕 is
    // found in the schedule first, so the clinic table is never read.
    EXPECT_EQ(us.USER_NewUsPxName(u("갈근탕")), 1); // decided by the schedule first
}

TEST(clsInsuUsPxData, AppendIsAllOrNothing) {
    FeeScheduleFixture fx;
    ModuleConnections connections(fx.insuPx(), fx.insuUsPx());
    // FakeServices collects messages, so the test can check at the end that none was shown to the
    // user.
    FakeServices services;
    const QSqlDatabase cn = fx.insuUsPx();
    // The database refuses a line of the extract "BAD".
    ASSERT_TRUE(SqlUtil::exec(
        cn, QStringLiteral("CREATE TRIGGER RefuseBad BEFORE INSERT ON UsPxDefi "
                           "WHEN NEW.ExCode='BAD' BEGIN SELECT RAISE(ABORT, 'refused'); "
                           "END")));
    struct Line {
        const char* code;
        const char* name;
        QVariant amount;
    };
    struct Case {
        const char* name;
        QList<Line> lines;
        int columns;
        bool stored;
        QString storedLines; // ExCode|ExName|ILTu|SortOrder of the new prescription
    };
    // The failing cases cover a trigger abort, an amount that is no number, and a grid without an
    // amount column. Each must leave both tables at their earlier row counts.
    const Case cases[] = {
        {"no lines: the master row alone", {}, 3, true, ""},
        {"several lines in sort order",
         {{"E1", "갈근", 2}, {"E2", "마'황", -1}, {"E3", "계지", 0.1f}},
         3,
         true,
         u("E1|갈근|2|1;E2|마'황|-1|2;E3|계지|0.1|3")},
        {"a line the database refuses rolls everything back",
         {{"E1", "갈근", 2}, {"BAD", "불량", 1}, {"E3", "계지", 1}},
         3,
         false,
         ""},
        {"an amount that is no number rolls everything back",
         {{"E1", "갈근", 2}, {"E2", "마황", QStringLiteral("abc")}},
         3,
         false,
         ""},
        {"a list without the amount column rolls everything back",
         {{"E1", "갈근", 2}},
         2,
         false,
         ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own prescription name so its stored master row can be found by name.
        const QString pxName = QStringLiteral("새 처방 %1").arg(++n);
        const int mastersBefore =
            SqlUtil::scalar(cn, QStringLiteral("SELECT count(*) FROM UsPxMaster")).toInt();
        const int linesBefore =
            SqlUtil::scalar(cn, QStringLiteral("SELECT count(*) FROM UsPxDefi")).toInt();
        GridArray detail(static_cast<int>(c.lines.size()), c.columns);
        for (int i = 0; i < c.lines.size(); ++i) {
            detail.setValue(i, 0, QString::fromLatin1(c.lines[i].code));
            detail.setValue(i, 1, u(c.lines[i].name));
            // A two-column grid gets no amount, which the append must treat as a failure.
            if (c.columns > 2)
                detail.setValue(i, 2, c.lines[i].amount);
        }
        // The master is stored with price 5000, gubun 2 and note O'Note. The expected O'Note500020
        // joins those values with an Invisible of 0.
        EXPECT_EQ(clsInsuUsPxData().USER_AppendNewUserDrug(pxName, "2", 5000, "", "O'Note", detail),
                  c.stored);
        const QVariant serial = SqlUtil::scalar(
            cn, QStringLiteral("SELECT UsPxSerial FROM UsPxMaster WHERE UsPxName=?"), {pxName});
        // When nothing is stored, neither the master nor any line may remain, so both counts must
        // equal those taken before the call.
        if (!c.stored) {
            EXPECT_FALSE(serial.isValid());
            EXPECT_EQ(
                SqlUtil::scalar(cn, QStringLiteral("SELECT count(*) FROM UsPxMaster")).toInt(),
                mastersBefore);
            EXPECT_EQ(SqlUtil::scalar(cn, QStringLiteral("SELECT count(*) FROM UsPxDefi")).toInt(),
                      linesBefore);
            continue;
        }
        ASSERT_TRUE(serial.isValid());
        EXPECT_EQ(SqlUtil::scalar(cn,
                                  QStringLiteral("SELECT UsPxNote || TxMoney || Gubun || "
                                                 "Invisible FROM UsPxMaster WHERE UsPxSerial=?"),
                                  {serial})
                      .toString(),
                  QStringLiteral("O'Note500020"));
        QSqlQuery q(cn);
        ASSERT_TRUE(
            SqlUtil::select(q,
                            QStringLiteral("SELECT ExCode, ExName, ILTu, SortOrder FROM "
                                           "UsPxDefi WHERE UsPxSerial=? ORDER BY SortOrder"),
                            {serial}));
        QStringList rows;
        while (q.next())
            rows << QStringList({q.value(0).toString(), q.value(1).toString(),
                                 QString::number(q.value(2).toDouble(), 'g', 15),
                                 q.value(3).toString()})
                        .join(QLatin1Char('|'));
        // SortOrder is expected to number the lines from 1 in grid order.
        EXPECT_EQ(rows.join(QLatin1Char(';')), c.storedLines);
    }
    EXPECT_TRUE(services.messages().shown().isEmpty());

    // Without the clinic-codes connection nothing is stored.
    modGlobal::cnInsuUsPx = QSqlDatabase();
    // An empty three-column grid shows that the failure comes from the missing connection, not
    // from the lines.
    EXPECT_FALSE(clsInsuUsPxData().USER_AppendNewUserDrug("x", "2", 1, "", "", GridArray(0, 3)));
}
