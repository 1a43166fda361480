/*
 * Tests the clsInsuPxData methods that open lists of points, prescriptions and materials, and
 * those that read per-disease flags and usability checks. List builders take a connection and a
 * caller-owned QSqlQuery, which they reopen. Each case compares the column names and the rows
 * rendered as text, then calls the builder on an invalid connection and expects the list closed.
 * Flag and usability checks are driven through member-function pointers, so one table covers both
 * the current and the earlier-rules variants of a signature. Outputs are prefilled so each case
 * shows what a lookup writes on success and on failure.
 */
#include "FeeScheduleFixture.h"
#include "reference/clsInsuPxData.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

#include <functional>

namespace {
// One shared const instance serves every case, since each method called here is const.
const clsInsuPxData px;

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The rows of an open list, columns joined by "|", rows by ";".
QString rowsOf(QSqlQuery& q) {
    QStringList rows;
    // An inactive query gives the marker <closed>, so a list left closed differs from one that is
    // open but has no rows, which gives an empty string.
    if (!q.isActive())
        return QStringLiteral("<closed>");
    // Positions the query before the first row, so rows are read from the start wherever the query
    // stood.
    q.seek(-1);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

QStringList columnsOf(const QSqlQuery& q) {
    QStringList names;
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i);
    return names;
}
} // namespace

TEST(clsInsuPxData, RecordSetBuilders) {
    FeeScheduleFixture fx;
    using Build = std::function<bool(QSqlDatabase, QSqlQuery&)>;
    struct Case {
        const char* name;
        Build build;
        QStringList columns;
        QString rows;
    };
    // Rows are expected in the builders' own order: points by name, with Latin names before
    // Hangul. The filter _삼 matches 족삼리 because _ stands for any one character, as in a SQL LIKE
    // pattern. The materials list shows a Null price as an empty cell.
    const Case cases[] = {
        {"every named point by name",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakePointRecordSet(c, q); },
         {"PointName", "PointCode"},
         u("Hegu|P006;O'Point|P003;곡지|P007;백회|P005;족삼리|P002;합곡|P001")},
        {"points containing an apostrophe",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakePointRecordSet(c, q, "'"); },
         {"PointName", "PointCode"},
         "O'Point|P003"},
        {"points containing a syllable",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakePointRecordSet(c, q, u("곡")); },
         {"PointName", "PointCode"},
         u("곡지|P007;합곡|P001")},
        {"a filter's wildcard keeps its meaning",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakePointRecordSet(c, q, u("_삼")); },
         {"PointName", "PointCode"},
         u("족삼리|P002")},
        {"points with their part",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakePartPointRecordSet(c, q); },
         {"PointName", "Part"},
         u("O'Point|2;백회|1;족삼리|2;합곡|1")},
        {"points with their part, filtered",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakePartPointRecordSet(c, q, u("합")); },
         {"PointName", "Part"},
         u("합곡|1")},
        {"points of part 1",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakePartPointRecordSetByPart(c, q, 1); },
         {"PointName", "Part"},
         u("백회|1;합곡|1")},
        {"points of category 1 for a disease, current rules, without duplicates",
         [](QSqlDatabase c, QSqlQuery& q) {
             // Category and disease code select the rows; the fixture links 합곡 more than once, and
             // it must appear only once.
             return px.MakeSpecialPointRecordSetAfter20010704(c, q, 1, "K01");
         },
         {"PointName", "PointCode"},
         u("합곡|P001")},
        {"points of category 1 for another disease",
         [](QSqlDatabase c, QSqlQuery& q) {
             return px.MakeSpecialPointRecordSetAfter20010704(c, q, 1, "K02");
         },
         {"PointName", "PointCode"},
         u("백회|P005")},
        {"points of category 3 under the earlier rules",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakeSpecialPointRecordSet(c, q, 3, "K01"); },
         {"PointName", "PointCode"},
         u("백회|P005")},
        {"procedures a disease allows (a link without a procedure is left out)",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakeInsuBasePxListForDxCode(c, q, "K01"); },
         {"PxCode", "PxName"},
         u("40011|침술;B001|갈근탕")},
        {"base prescriptions by code",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakeInsuBasePxList(c, q); },
         {"PxCode", "PxName"},
         u("B001|갈근탕;B002|O'Px탕")},
        {"treatment materials",
         [](QSqlDatabase c, QSqlQuery& q) { return px.MakeInsuTreatMaterialList(c, q); },
         {"CODE", "Name", "TxMoney", "STARTDATE", "ENDDATE"},
         u("M1|거즈|300|2001-01-01|2001-12-31;M1|거즈|350|2002-01-01|2002-12-31;"
           "M2|붕대||2001-01-01|2001-12-31")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caller's list is already open on another list: it is closed and reopened.
        QSqlQuery list(fx.insuPx());
        // Opening the list on InsuDisease first checks that a builder replaces an already active
        // query rather than needing a fresh one.
        ASSERT_TRUE(list.exec(QStringLiteral("SELECT DxCode FROM InsuDisease")));
        ASSERT_TRUE(c.build(fx.insuPx(), list));
        EXPECT_EQ(columnsOf(list), c.columns);
        EXPECT_EQ(rowsOf(list), c.rows);
        // A failed open leaves no rows of either list behind.
        EXPECT_FALSE(c.build(QSqlDatabase(), list));
        EXPECT_FALSE(list.isActive());
    }
}

TEST(clsInsuPxData, DiseaseFlags) {
    FeeScheduleFixture fx;
    using Check = bool (clsInsuPxData::*)(QSqlDatabase, const QString&, bool&, bool&, bool&, bool&,
                                          bool&, bool&) const;
    struct Case {
        const char* name;
        Check check;
        const char* dxCode;
        bool found;
        bool flags[6];
    };
    const Case cases[] = {
        {"current rules", &clsInsuPxData::GetUsablePoint, "K01", true, {1, 0, 1, 0, 1, 0}},
        {"a Null flag reads false",
         &clsInsuPxData::GetUsablePoint,
         "K02",
         true,
         {0, 0, 1, 1, 0, 1}},
        {"missing disease", &clsInsuPxData::GetUsablePoint, "K99", false, {0, 0, 0, 0, 0, 0}},
        {"earlier rules", &clsInsuPxData::GetUsablePointOld, "K01", true, {0, 1, 0, 1, 0, 1}},
        {"not under the earlier rules",
         &clsInsuPxData::GetUsablePointOld,
         "K02",
         false,
         {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All six flags start true, so any flag a reader leaves unwritten would show as true. The
        // missing-disease cases expect all false, so the readers clear the flags even when nothing
        // is found.
        bool f[6] = {true, true, true, true, true, true};
        EXPECT_EQ((px.*c.check)(fx.insuPx(), c.dxCode, f[0], f[1], f[2], f[3], f[4], f[5]),
                  c.found);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(f[i], c.flags[i]) << "flag " << i;
    }
}

TEST(clsInsuPxData, UsablePointsAndProcedures) {
    FeeScheduleFixture fx;
    using Check =
        bool (clsInsuPxData::*)(QSqlDatabase, const QString&, int, const QString&, QString&) const;
    struct Case {
        const char* name;
        Check check;
        const char* dxCode;
        int category;
        const char* point;
        bool usable;
        const char* code;
    };
    // Under the current rules a category 1 point is usable for any disease code, even an empty
    // one. A category 3 point needs a link to the given disease. Category 2 lists no points in the
    // fixture.
    const Case cases[] = {
        {"category 1 for its disease", &clsInsuPxData::IsUsablePoint, "K01", 1, "합곡", true,
         "P001"},
        {"category 1 for no disease", &clsInsuPxData::IsUsablePoint, "", 1, "합곡", true, "P001"},
        {"category 1 for another disease", &clsInsuPxData::IsUsablePoint, "K99", 1, "백회", true,
         "P005"},
        {"category 2 lists none", &clsInsuPxData::IsUsablePoint, "K01", 2, "합곡", false, ""},
        {"category 3 for its disease", &clsInsuPxData::IsUsablePoint, "K01", 3, "족삼리", true,
         "P002"},
        {"category 3 for another disease", &clsInsuPxData::IsUsablePoint, "K02", 3, "족삼리", false,
         ""},
        {"category 3, point not listed", &clsInsuPxData::IsUsablePoint, "K01", 3, "합곡", false,
         ""},
        {"earlier rules, category 3", &clsInsuPxData::IsUsablePointOld, "K01", 3, "백회", true,
         "P005"},
        {"earlier rules, category 1", &clsInsuPxData::IsUsablePointOld, "K01", 1, "합곡", false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The code output starts as x, so a failing check is seen to clear it to empty.
        QString code = QStringLiteral("x");
        EXPECT_EQ((px.*c.check)(fx.insuPx(), c.dxCode, c.category, u(c.point), code), c.usable);
        EXPECT_EQ(code, QString::fromLatin1(c.code));
    }

    // A link whose procedure is missing from InsuPx: linked, but not usable.
    EXPECT_TRUE(px.UsedPxInDisease(fx.insuPx(), "ZZZ99", "K01"));
    EXPECT_FALSE(px.IsUsablePx(fx.insuPx(), "K01", "ZZZ99"));
    // UsedPxInAllDisease is true for ZZZ99 because it asks only whether any disease links the
    // code, not whether InsuPx holds it.
    EXPECT_TRUE(px.UsedPxInAllDisease(fx.insuPx(), "ZZZ99"));
    EXPECT_TRUE(px.IsUsablePx(fx.insuPx(), "K01", "B001"));
    EXPECT_FALSE(px.IsUsablePx(fx.insuPx(), "K02", "B001"));
    EXPECT_FALSE(px.UsedPxInDisease(fx.insuPx(), "B001", "K02"));
    EXPECT_FALSE(px.UsedPxInAllDisease(fx.insuPx(), "B002"));
    // An invalid connection reads as not used.
    EXPECT_FALSE(px.UsedPxInAllDisease(QSqlDatabase(), "B001"));
}
