/*
 * Tests three clsProgressData lists of one patient's treatment items on one day.
 * GetTreatWithSubUsingSQL fills a 14-column detail grid plus one sub grid per item holding its
 * herb or point rows. Two other calls fill a 12-column grid in which each item's sub rows are
 * joined into one text cell; the second of them keeps insured items only. Items and their sub rows
 * are written with addItem, addHerb and addPoint, and a default Item is an insured item of patient
 * 1 on kDay. The tests check cell types, item order, which IsDrug values read sub rows, and that
 * grids passed in with old content are reset.
 */
#include "ChartHistoryFixture.h"

namespace {

const QDate kDay(2005, 3, 2);

// The three lists of one day, each from a fresh call.
class DetailListsTest : public ChartHistoryTest {
protected:
    // Calls the detail-plus-sub form for patient 1 on kDay. The tests below show it returns 1 when
    // items were found, 0 when there are none, and -1 when a query fails.
    int withSub(GridArray& detail, QList<GridArray>& sub) {
        return clsProgressData::GetTreatWithSubUsingSQL(db(), 1, kDay, detail, sub);
    }
    // Starts from a 2x3 grid so the call has to rebuild it. Every result, including 0 and -1, must
    // leave the grid with 12 columns.
    GridArray joined(bool insuredOnly, int expected = 1) {
        GridArray list(2, 3);
        const int result =
            insuredOnly
                ? clsProgressData::GetInsuTreatUsingSQLByCustomerPKDate(db(), 1, kDay, &list)
                : clsProgressData::GetTreatUsingSQLByCustomerPKDate(db(), 1, kDay, &list);
        EXPECT_EQ(result, expected);
        EXPECT_EQ(list.colCount(), 12);
        return list;
    }
    // Reads one column as text, row by row, so orderings can be compared as lists.
    static QStringList column(const GridArray& g, int col) {
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r)
            out << g.text(r, col);
        return out;
    }
};

// Only an item on the next day exists. The detail grid is cleared to 0 rows yet set to 14 columns,
// the sub list keeps exactly what the caller put in it, and both joined lists return 0 with no
// rows.
TEST_F(DetailListsTest, ADayWithoutItems) {
    Item otherDay;
    otherDay.date = QStringLiteral("2005-03-03");
    addItem(otherDay);
    GridArray detail(4, 4);
    QList<GridArray> sub{GridArray(1, 1), GridArray(2, 2)};
    const QList<GridArray> before = sub;
    EXPECT_EQ(withSub(detail, sub), 0);
    EXPECT_EQ(detail.rowCount(), 0);
    EXPECT_EQ(detail.colCount(), 14);
    EXPECT_EQ(sub, before);
    EXPECT_EQ(joined(false, 0).rowCount(), 0);
    EXPECT_EQ(joined(true, 0).rowCount(), 0);
}

// Row 0 has every field set except the herbal-acupuncture value, while row 1 has its tag, share
// and count Null. Count comes back as int, day amount as float, money as qint32, the insured flag
// as bool, key in column 9 and IsDrug in column 10. Tag 3 reads as "03" and share 100 as "0100",
// and a Null in either reads as "0". Column 13 is true only for row 1, whose herbal-acupuncture
// value is set, and a Null count stays an invalid QVariant.
TEST_F(DetailListsTest, ItemColumnsAndTheirTypes) {
    Item i;
    i.txItem = QStringLiteral(" 침구 "); // texts as stored, not trimmed
    i.chimTag = 3;
    i.bonin = 100;
    i.yakChim = null();
    i.txCount = 5;
    i.money = 12340;
    i.dayTu = 2.5;
    i.insuCode = QStringLiteral("A1");
    const qint32 key = addItem(i);
    Item nulls;
    nulls.chimTag = null();
    nulls.bonin = null();
    nulls.yakChim = 1;
    nulls.txCount = null();
    nulls.insuCode = QStringLiteral("B1");
    const qint32 key2 = addItem(nulls);

    GridArray d;
    QList<GridArray> sub;
    ASSERT_EQ(withSub(d, sub), 1);
    ASSERT_EQ(d.rowCount(), 2);
    EXPECT_EQ(d.value(0, 0), QVariant(QStringLiteral(" 침구 ")));
    EXPECT_EQ(d.value(0, 1), QVariant(QStringLiteral("요통")));
    EXPECT_EQ(d.value(0, 2), QVariant(QStringLiteral("경혈침술")));
    EXPECT_EQ(d.value(0, 3), QVariant(5));
    EXPECT_EQ(d.value(0, 4), QVariant(2.5f));
    EXPECT_EQ(d.value(0, 5), QVariant(qint32(12340)));
    EXPECT_EQ(d.value(0, 6), QVariant(QStringLiteral("김의사")));
    EXPECT_EQ(d.value(0, 7), QVariant(true));
    EXPECT_EQ(d.value(0, 8), QVariant(QStringLiteral("A1")));
    EXPECT_EQ(d.value(0, 9), QVariant(key));
    EXPECT_EQ(d.value(0, 10), QVariant(2));
    EXPECT_EQ(d.value(0, 11), QVariant(QStringLiteral("03")));
    EXPECT_EQ(d.value(0, 12), QVariant(QStringLiteral("0100")));
    EXPECT_EQ(d.value(0, 13), QVariant(false));
    EXPECT_EQ(d.value(1, 9), QVariant(key2));
    EXPECT_FALSE(d.value(1, 3).isValid()); // Null stays Null
    EXPECT_EQ(d.value(1, 11), QVariant(QStringLiteral("0")));
    EXPECT_EQ(d.value(1, 12), QVariant(QStringLiteral("0")));
    EXPECT_EQ(d.value(1, 13), QVariant(true));

    // The joined list moves these cells one column to the right, because column 3 holds the
    // sub-row text, which is empty here. The key lands in column 10 and IsDrug in column 11.
    const GridArray j = joined(false);
    ASSERT_EQ(j.rowCount(), 2);
    EXPECT_EQ(j.value(0, 0), QVariant(QStringLiteral(" 침구 ")));
    EXPECT_EQ(j.value(0, 3), QVariant(QStringLiteral("")));
    EXPECT_EQ(j.value(0, 4), QVariant(5));
    EXPECT_EQ(j.value(0, 5), QVariant(2.5f));
    EXPECT_EQ(j.value(0, 6), QVariant(qint32(12340)));
    EXPECT_EQ(j.value(0, 10), QVariant(key));
    EXPECT_EQ(j.value(0, 11), QVariant(2));
}

// A non-insured item with IsDrug 1 reads its herb rows into a six-column sub grid. Name, unit and
// the fourth text stay untrimmed, column 4 is empty, and a Null weight reads as 0.0. A weight
// stored from the float 0.1f reads back as the double 0.1.
TEST_F(DetailListsTest, HerbsOfAnHerbalItem) {
    Item i;
    i.isDrug = 1;
    i.insuYes = 0;
    const qint32 key = addItem(i);
    addHerb(key, QStringLiteral(" 감초 "), 4, QStringLiteral(" g "), QStringLiteral("포"));
    addHerb(key, QStringLiteral("당귀"), static_cast<double>(0.1f)); // a single-precision weight
    addHerb(key, QStringLiteral("대추"), null(), QStringLiteral("개"));

    GridArray d;
    QList<GridArray> sub;
    ASSERT_EQ(withSub(d, sub), 1);
    ASSERT_EQ(sub.size(), 1);
    const GridArray& herbs = sub[0];
    ASSERT_EQ(herbs.rowCount(), 3);
    EXPECT_EQ(herbs.colCount(), 6);
    EXPECT_EQ(herbs.value(0, 0), QVariant(QStringLiteral(" 감초 ")));
    EXPECT_EQ(herbs.value(0, 1), QVariant(4.0));
    EXPECT_EQ(herbs.value(0, 2), QVariant(QStringLiteral(" g ")));
    EXPECT_EQ(herbs.value(0, 3), QVariant(QStringLiteral("포")));
    EXPECT_EQ(herbs.value(0, 4), QVariant(QStringLiteral("")));
    EXPECT_EQ(herbs.value(1, 1), QVariant(0.1));
    EXPECT_EQ(herbs.value(2, 1), QVariant(0.0)); // no weight

    // The joined text trims names and units and writes each herb as name, weight and unit, with
    // commas between herbs. " 감초 ", 4 and " g " become "감초4g", and the herb without a weight gets
    // no number at all.
    EXPECT_EQ(joined(false).text(0, 3), QStringLiteral("감초4g,당귀0.1g,대추개"));
    // This item is not insured, so the insured-only list returns 0 and has no rows.
    EXPECT_EQ(joined(true, 0).rowCount(), 0); // a general item is never insured
}

// Each case gives the point rows as (name, bosa) pairs, the item's IsDrug, the expected sub row
// count, and the expected joined text in the full list and in the insured-only list.
struct PointCase {
    const char* name;
    QList<std::pair<QVariant, QVariant>> points; // name, bosa
    int isDrug;
    int subRows;
    QString joined, insuJoined;
};

class PointRowsTest : public DetailListsTest, public ::testing::WithParamInterface<PointCase> {};

// One item always yields one detail row and one sub grid; only the sub row count and the two
// joined texts vary from case to case.
TEST_P(PointRowsTest, PointRows) {
    const PointCase& c = GetParam();
    Item i;
    i.isDrug = c.isDrug;
    const qint32 key = addItem(i);
    for (const auto& [name, bosa] : c.points)
        addPoint(key, name, bosa);
    GridArray d;
    QList<GridArray> sub;
    ASSERT_EQ(withSub(d, sub), 1);
    ASSERT_EQ(d.rowCount(), 1); // one row per item, however many sub rows
    ASSERT_EQ(sub.size(), 1);
    EXPECT_EQ(sub[0].rowCount(), c.subRows);
    EXPECT_EQ(sub[0].colCount(), 6);
    EXPECT_EQ(joined(false).text(0, 3), c.joined);
    EXPECT_EQ(joined(true).text(0, 3), c.insuJoined);
}

// Names and bosa are trimmed, so " 합곡" and "보 " become "합곡/보". An empty bosa keeps its slash in
// the full list, while the insured-only list shows names alone. A blank first name is left out of
// the sub grid (1 row of 2) but still leaves a leading empty entry in the joined text. A Null name
// in the middle stays in the sub grid (2 rows) but adds no entry. An item with IsDrug 3 reads no
// point rows.
INSTANTIATE_TEST_SUITE_P(
    Items, PointRowsTest,
    ::testing::Values(PointCase{"NoSubRows", {}, 2, 0, QString(), QString()},
                      PointCase{"TwoPoints",
                                {{QStringLiteral(" 합곡"), QStringLiteral("보 ")},
                                 {QStringLiteral("족삼리"), QStringLiteral("")}},
                                2,
                                2,
                                QStringLiteral("합곡/보,족삼리/"),
                                QStringLiteral("합곡,족삼리")},
                      PointCase{"BlankNameFirst",
                                {{QStringLiteral("   "), QStringLiteral("보")},
                                 {QStringLiteral("합곡"), QStringLiteral("사")}},
                                2,
                                1,
                                QStringLiteral(",합곡/사"),
                                QStringLiteral(",합곡")},
                      PointCase{"BlankNameInTheMiddle",
                                {{QStringLiteral("합곡"), QStringLiteral("보")},
                                 {QVariant(QMetaType::fromType<QString>()), QStringLiteral("보")},
                                 {QStringLiteral("태충"), QStringLiteral("")}},
                                2,
                                2,
                                QStringLiteral("합곡/보,태충/"),
                                QStringLiteral("합곡,태충")},
                      PointCase{"OtherItemIgnoresItsRows",
                                {{QStringLiteral("합곡"), QStringLiteral("보")}},
                                3,
                                0,
                                QString(),
                                QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// A point row puts its name and bosa in columns 4 and 5, while the herb columns 0 and 1 are filled
// with "" and 0.
TEST_F(DetailListsTest, PointRowCells) {
    const qint32 key = addItem(Item{});
    addPoint(key, QStringLiteral("합곡"), QStringLiteral("보"));
    GridArray d;
    QList<GridArray> sub;
    ASSERT_EQ(withSub(d, sub), 1);
    ASSERT_EQ(sub[0].rowCount(), 1);
    EXPECT_EQ(sub[0].value(0, 0), QVariant(QStringLiteral("")));
    EXPECT_EQ(sub[0].value(0, 1), QVariant(0));
    EXPECT_EQ(sub[0].value(0, 4), QVariant(QStringLiteral("합곡")));
    EXPECT_EQ(sub[0].value(0, 5), QVariant(QStringLiteral("보")));
}

// With IsDrug Null, no sub rows are read even though point and herb rows exist. The IsDrug cell
// stays invalid, and the joined text is a null QString.
TEST_F(DetailListsTest, ItemWithNullIsDrugIgnoresItsRows) {
    Item i;
    i.isDrug = null();
    const qint32 key = addItem(i);
    addPoint(key, QStringLiteral("합곡"), QStringLiteral("보"));
    addHerb(key, QStringLiteral("감초"), 4);
    GridArray d;
    QList<GridArray> sub;
    ASSERT_EQ(withSub(d, sub), 1);
    EXPECT_EQ(sub[0].rowCount(), 0);
    EXPECT_FALSE(d.value(0, 10).isValid());
    EXPECT_EQ(joined(false).text(0, 3), QString());
}

// Four items belong to patient 1 and one to patient 2, which never appears in any list. An insured
// flag of -1 counts as insured, just like the default value.
TEST_F(DetailListsTest, OrderOfItems) {
    Item generalA;
    generalA.insuYes = 0;
    generalA.insuCode = QStringLiteral("B");
    generalA.dxName = QStringLiteral("gA");
    Item insuredB;
    insuredB.insuCode = QStringLiteral("B");
    insuredB.dxName = QStringLiteral("iB");
    Item insuredA;
    insuredA.insuYes = -1; // written as true by the older product
    insuredA.insuCode = QStringLiteral("A");
    insuredA.dxName = QStringLiteral("iA");
    Item generalC;
    generalC.insuYes = 0;
    generalC.insuCode = QStringLiteral("A");
    generalC.dxName = QStringLiteral("gC");
    Item otherPatient;
    otherPatient.customer = 2;
    for (const Item& i : {generalA, insuredB, insuredA, generalC, otherPatient})
        addItem(i);

    GridArray d;
    QList<GridArray> sub;
    ASSERT_EQ(withSub(d, sub), 1);
    // Insured first, then general; each by key.
    EXPECT_EQ(column(d, 1), (QStringList{QStringLiteral("iB"), QStringLiteral("iA"),
                                         QStringLiteral("gA"), QStringLiteral("gC")}));
    // General first, then insured; each by InsuCode, then key.
    EXPECT_EQ(column(joined(false), 1), (QStringList{QStringLiteral("gC"), QStringLiteral("gA"),
                                                     QStringLiteral("iA"), QStringLiteral("iB")}));
    // Insured only, by InsuCode.
    EXPECT_EQ(column(joined(true), 1), (QStringList{QStringLiteral("iA"), QStringLiteral("iB")}));
}

// The sub list is resized to match the item count, dropping the extra grids the caller passed in.
// An item without sub rows still gets an empty six-column grid.
TEST_F(DetailListsTest, SubTablesMatchTheItemsExactly) {
    const qint32 a = addItem(Item{});
    addPoint(a, QStringLiteral("합곡"), QStringLiteral("보"));
    addItem(Item{});
    GridArray d;
    QList<GridArray> sub{GridArray(9, 9), GridArray(9, 9), GridArray(9, 9), GridArray(9, 9)};
    ASSERT_EQ(withSub(d, sub), 1);
    ASSERT_EQ(sub.size(), 2);
    EXPECT_EQ(sub[0].rowCount(), 1);
    EXPECT_EQ(sub[1].rowCount(), 0);
    EXPECT_EQ(sub[1].colCount(), 6);
}

// A null grid pointer makes both joined calls return -1 even while the tables exist. After
// SubDetail is dropped, the detail call returns -1, resets its grid to 0 rows and 14 columns, and
// leaves the caller's sub list as it was.
TEST_F(DetailListsTest, NoTableOrAFailingQuery) {
    addItem(Item{});
    EXPECT_EQ(clsProgressData::GetTreatUsingSQLByCustomerPKDate(db(), 1, kDay, nullptr), -1);
    EXPECT_EQ(clsProgressData::GetInsuTreatUsingSQLByCustomerPKDate(db(), 1, kDay, nullptr), -1);

    run(QStringLiteral("DROP TABLE SubDetail"));
    GridArray d(3, 3);
    QList<GridArray> sub{GridArray(1, 1)};
    EXPECT_EQ(withSub(d, sub), -1);
    EXPECT_EQ(d.rowCount(), 0);
    EXPECT_EQ(d.colCount(), 14);
    EXPECT_EQ(sub, (QList<GridArray>{GridArray(1, 1)}));
    EXPECT_EQ(joined(false, -1).rowCount(), 0);
    EXPECT_EQ(joined(true, -1).rowCount(), 0);
}

// A clinic database from before the needling tag, patient share and herbal-acupuncture columns.
TEST(DetailListsOlderTable, MissingLaterColumnsLeaveTheirCellsEmpty) {
    // The schema has no ChimTag, Bonin or YakChim columns. Columns 11 and 12 therefore stay
    // invalid and column 13 is false, while sub rows and the joined point text are still produced.
    TempDatabase t;
    t.exec(QStringLiteral(
        "CREATE TABLE Detail (Detail_PK INTEGER PRIMARY KEY AUTOINCREMENT, Customer_PK INTEGER, "
        "TxDate TEXT, TxItem TEXT, DxName TEXT, PxCode TEXT, PxName TEXT, TxCount INTEGER, "
        "InsuYes INTEGER, TxDoctor TEXT, InsuCode TEXT, IsDrug INTEGER, TxMoney INTEGER, "
        "DayTu REAL);\n"
        "CREATE TABLE SubDetail (SubDetail_PK INTEGER PRIMARY KEY AUTOINCREMENT, Detail_PK "
        "INTEGER, Customer_PK INTEGER, DrugName TEXT, DrugWeight REAL, DrugUnit TEXT, DrugHand "
        "TEXT, PointName TEXT, PointBosa TEXT);\n"
        "INSERT INTO Detail (Customer_PK, TxDate, TxItem, DxName, PxName, TxCount, InsuYes, "
        "IsDrug, TxMoney) VALUES (1, '2005-03-02', 'a', 'b', 'c', 1, 1, 2, 100);\n"
        "INSERT INTO SubDetail (Detail_PK, PointName, PointBosa) VALUES (1, '합곡', '보');\n"));
    GridArray d;
    QList<GridArray> sub;
    ASSERT_EQ(clsProgressData::GetTreatWithSubUsingSQL(t.db(), 1, kDay, d, sub), 1);
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_FALSE(d.value(0, 11).isValid());
    EXPECT_FALSE(d.value(0, 12).isValid());
    EXPECT_EQ(d.value(0, 13), QVariant(false));
    EXPECT_EQ(sub[0].rowCount(), 1);
    GridArray j(0, 12);
    ASSERT_EQ(clsProgressData::GetTreatUsingSQLByCustomerPKDate(t.db(), 1, kDay, &j), 1);
    EXPECT_EQ(j.text(0, 3), QStringLiteral("합곡/보"));
}

} // namespace
