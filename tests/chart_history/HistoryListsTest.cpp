/*
 * Tests two history lists for patient 1. GetTreatInfoByCustomerPKDate gives a four-column list of
 * note and treatment rows over a date range, and GetTreatSummaryByCustomerPKDate gives a
 * three-column list for one day. Notes are seeded with addNote and items with addItem, addHerb and
 * addPoint. Each row's text, its label cell and its numeric kind cell are compared with exact
 * strings. Parameterized cases cover the needling-tag suffix of the procedure text, and later
 * tests cover sub-row text, unreadable items and failing queries.
 */
#include "ChartHistoryFixture.h"

namespace {

const QDate kDay(2005, 3, 2);
// Numbered note lines and the sub-row line of general items are separated by CRLF, not by a bare
// newline.
const QString kCrLf = QStringLiteral("\r\n");

class HistoryListsTest : public ChartHistoryTest {
protected:
    // Starts from a 3x9 grid to show the call replaces it. The bool result must match expected,
    // and the grid always ends with four columns.
    GridArray period(const QDate& start = kDay, const QDate& end = kDay, bool expected = true) {
        GridArray list(3, 9); // whatever the caller held before
        EXPECT_EQ(clsProgressData::GetTreatInfoByCustomerPKDate(db(), 1, start, end, list),
                  expected);
        EXPECT_EQ(list.colCount(), 4);
        return list;
    }
    // Same check for the one-day summary, which always ends with three columns.
    GridArray summary(const QDate& day = kDay, bool expected = true) {
        GridArray list(3, 9);
        EXPECT_EQ(clsProgressData::GetTreatSummaryByCustomerPKDate(db(), 1, day, list), expected);
        EXPECT_EQ(list.colCount(), 3);
        return list;
    }
    static QStringList rowOf(const GridArray& g, int r) {
        QStringList cells;
        for (int c = 0; c < g.colCount(); ++c)
            cells << g.text(r, c);
        return cells;
    }
};

// Rows of patient 2 are never listed, and upperRow is -1 for an empty list. A start date after the
// end date returns no rows even though a note exists on kDay.
TEST_F(HistoryListsTest, NothingInThePeriodGivesAnEmptyList) {
    addNote(2, QStringLiteral("2005-03-02"), QStringLiteral("other patient"), QString());
    Item other;
    other.customer = 2;
    addItem(other);
    EXPECT_EQ(period().upperRow(), -1);
    EXPECT_EQ(summary().upperRow(), -1);
    // A start after the end finds nothing either.
    addNote(1, QStringLiteral("2005-03-02"), QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(period(kDay.addDays(1), kDay.addDays(-1)).upperRow(), -1);
}

// A note row holds the date, a label, both notes numbered "(1)" and "(2)" on CRLF-separated lines
// with the empty Comment2 still listed, and kind 11, which also reads as a number. The summary
// drops the date and puts a space before each numbered line.
TEST_F(HistoryListsTest, NoteRows) {
    addNote(1, QStringLiteral("2005-03-02"), QStringLiteral("허리"), QString());
    const GridArray p = period();
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(rowOf(p, 0), (QStringList{QStringLiteral("2005-03-02"), QStringLiteral("프리노트"),
                                        QStringLiteral("(1) 허리") + kCrLf + QStringLiteral("(2) "),
                                        QStringLiteral("11")}));
    EXPECT_EQ(p.value(0, 3).toInt(), 11);
    const GridArray s = summary();
    ASSERT_EQ(s.rowCount(), 1);
    EXPECT_EQ(rowOf(s, 0),
              (QStringList{QStringLiteral("프리노트"),
                           QStringLiteral(" (1) 허리") + kCrLf + QStringLiteral(" (2) "),
                           QStringLiteral("11")}));
}

// The range 1 to 5 March takes the items on both end days and the note on the 5th, and leaves out
// the 6th and the 28 February note. The note row comes first even though its date is later than
// the first item's.
TEST_F(HistoryListsTest, NotesComeFirstAndThePeriodIncludesBothEnds) {
    Item early;
    early.date = QStringLiteral("2005-03-01");
    early.dxName = QStringLiteral("첫날");
    addItem(early);
    Item late;
    late.date = QStringLiteral("2005-03-05");
    late.dxName = QStringLiteral("끝날");
    addItem(late);
    Item outside;
    outside.date = QStringLiteral("2005-03-06");
    addItem(outside);
    addNote(1, QStringLiteral("2005-03-05"), QStringLiteral("note"), QStringLiteral(""));
    addNote(1, QStringLiteral("2005-02-28"), QStringLiteral("before"), QStringLiteral(""));

    const GridArray p = period(QDate(2005, 3, 1), QDate(2005, 3, 5));
    ASSERT_EQ(p.rowCount(), 3);
    EXPECT_EQ(p.text(0, 1), QStringLiteral("프리노트"));
    EXPECT_EQ(p.text(1, 0), QStringLiteral("2005-03-01"));
    EXPECT_TRUE(p.text(1, 2).contains(QStringLiteral("첫날")));
    EXPECT_EQ(p.text(2, 0), QStringLiteral("2005-03-05"));
    EXPECT_TRUE(p.text(2, 2).contains(QStringLiteral("끝날")));
}

// The procedure text of insured and other items, with the needling tag where one applies.
struct TagCase {
    const char* name;
    QString pxName, pxCode;
    int tag;
    int insured;
    int bonin;
    QString procedure;
    int kind;
};

class NeedlingTagTest : public HistoryListsTest, public ::testing::WithParamInterface<TagCase> {};

// Every other field is fixed, so only the procedure part varies. The full list reads
// item/diagnosis/procedure/count일/doctor. The summary drops the item and the doctor, starts with a
// space, and carries the same label as the full list.
TEST_P(NeedlingTagTest, ProcedureTextAndKind) {
    const TagCase& c = GetParam();
    Item i;
    i.txItem = QStringLiteral("침");
    i.dxName = QStringLiteral("요통");
    i.pxName = c.pxName;
    i.pxCode = c.pxCode;
    i.chimTag = c.tag;
    i.insuYes = c.insured;
    i.bonin = c.bonin;
    i.txCount = 3;
    i.doctor = QStringLiteral("김");
    addItem(i);
    const GridArray p = period();
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.text(0, 2), QStringLiteral("침/요통/") + c.procedure + QStringLiteral("/3일/김"));
    EXPECT_EQ(p.value(0, 3).toInt(), c.kind);
    const GridArray s = summary();
    EXPECT_EQ(s.text(0, 1), QStringLiteral(" 요통/") + c.procedure + QStringLiteral("/3일"));
    EXPECT_EQ(s.value(0, 2).toInt(), c.kind);
    EXPECT_EQ(s.text(0, 0), p.text(0, 1));
}

// A tag, or the last digit of an eight-character code, adds a bracketed suffix only to the listed
// procedure names. Some tags add nothing, as do a seven-character code and an ending of 8. Items
// that are not insured never get a suffix. The kind is 102 for insured items even with share 100
// or a -1 flag, 101 for a general item, and 103 for a non-insured item with share 100.
INSTANTIATE_TEST_SUITE_P(
    Items, NeedlingTagTest,
    ::testing::Values(TagCase{"BodyTag4", QStringLiteral("경혈침술"), QStringLiteral("40011"), 4, 1,
                              0, QStringLiteral("경혈침술(사암)"), 102},
                      TagCase{"TransferTag8", QStringLiteral("경혈이체"), QStringLiteral("40011"),
                              8, 1, 0, QStringLiteral("경혈이체(온침)"), 102},
                      TagCase{"BodyTag9IsNone", QStringLiteral("경혈침술"), QStringLiteral("40011"),
                              9, 1, 0, QStringLiteral("경혈침술"), 102},
                      TagCase{"CodeEnding2", QStringLiteral("경혈침술"), QStringLiteral("40011002"),
                              0, 1, 0, QStringLiteral("경혈침술(자락/도침/산침)"), 102},
                      TagCase{"CodeEnding4", QStringLiteral("경혈침술"), QStringLiteral("40011004"),
                              0, 1, 0, QStringLiteral("경혈침술(사암/오행/체질)"), 102},
                      TagCase{"CodeEnding6", QStringLiteral("경혈이체"), QStringLiteral("40011006"),
                              0, 1, 0, QStringLiteral("경혈이체(화침/온침)"), 102},
                      TagCase{"SevenCharacterCode", QStringLiteral("경혈침술"),
                              QStringLiteral("4001104"), 0, 1, 0, QStringLiteral("경혈침술"), 102},
                      TagCase{"CodeEnding8", QStringLiteral("경혈침술"), QStringLiteral("40011008"),
                              0, 1, 0, QStringLiteral("경혈침술"), 102},
                      TagCase{"RegionTag9", QStringLiteral("분구침술"), QStringLiteral("40080"), 9,
                              1, 0, QStringLiteral("분구침술(이침)"), 102},
                      TagCase{"RegionTag19", QStringLiteral("분구침술"), QStringLiteral("40080"),
                              19, 1, 0, QStringLiteral("분구침술(자석침)"), 102},
                      TagCase{"RegionTag5IsNone", QStringLiteral("분구침술"),
                              QStringLiteral("40080"), 5, 1, 0, QStringLiteral("분구침술"), 102},
                      TagCase{"OtherProcedure", QStringLiteral("부항"), QStringLiteral("40011004"),
                              0, 1, 0, QStringLiteral("부항"), 102},
                      TagCase{"GeneralItemHasNoTag", QStringLiteral("경혈침술"),
                              QStringLiteral("40011"), 1, 0, 0, QStringLiteral("경혈침술"), 101},
                      TagCase{"PatientPaysAllHasNoTag", QStringLiteral("경혈침술"),
                              QStringLiteral("40011"), 1, 0, 100, QStringLiteral("경혈침술"), 103},
                      TagCase{"InsuredWithShare100IsInsured", QStringLiteral("부항"),
                              QStringLiteral("40011"), 0, 1, 100, QStringLiteral("부항"), 102},
                      TagCase{"LegacyTrueFlag", QStringLiteral("경혈침술"), QStringLiteral("40011"),
                              2, -1, 0, QStringLiteral("경혈침술(도침)"), 102}),
    [](const auto& info) { return std::string(info.param.name); });

// An insured item appends its points after one more slash as "(name/bosa)" groups without commas,
// and a point with an empty bosa becomes just "(name)". The summary lists point names only.
TEST_F(HistoryListsTest, InsuredItemPoints) {
    Item i;
    i.chimTag = 1;
    const qint32 key = addItem(i);
    addPoint(key, QStringLiteral("합곡"), QStringLiteral("보"));
    addPoint(key, QStringLiteral("족삼리"), QStringLiteral(""));
    EXPECT_EQ(period().text(0, 2), QStringLiteral("침구/요통/경혈침술(자락)/1일/김의사/"
                                                  "(합곡/보)(족삼리)"));
    EXPECT_EQ(summary().text(0, 1), QStringLiteral(" 요통/경혈침술(자락)/1일/(합곡)(족삼리)"));
}

// General items put their sub-row text on a second line after CRLF, as comma-separated groups.
// Herbs appear in name order rather than insertion order, and a point with an empty bosa keeps its
// slash, as in "(합곡/)". The summary carries the same second line.
TEST_F(HistoryListsTest, GeneralItemsListTheirHerbsOrPointsOnASecondLine) {
    Item herbal;
    herbal.insuYes = 0;
    herbal.isDrug = 1;
    herbal.pxName = QStringLiteral("보중익기탕");
    herbal.txCount = 10;
    const qint32 h = addItem(herbal);
    addHerb(h, QStringLiteral("대추"), 0.5);
    addHerb(h, QStringLiteral("감초"), 4);
    addHerb(h, QStringLiteral("당귀"), static_cast<double>(3.5f));
    Item points;
    points.insuYes = 0;
    points.isDrug = 2;
    points.pxName = QStringLiteral("약침");
    const qint32 p = addItem(points);
    addPoint(p, QStringLiteral("합곡"), QStringLiteral(""));
    addPoint(p, QStringLiteral("태충"), QStringLiteral("사"));

    const QString herbs = QStringLiteral("(감초4g),(당귀3.5g),(대추0.5g)");
    const GridArray list = period();
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.text(0, 1), QStringLiteral("일반진료"));
    EXPECT_EQ(list.text(0, 2), QStringLiteral("침구/요통/보중익기탕/10일/김의사") + kCrLf + herbs);
    EXPECT_EQ(list.text(1, 2), QStringLiteral("침구/요통/약침/1일/김의사") + kCrLf +
                                   QStringLiteral("(합곡/),(태충/사)"));
    const GridArray s = summary();
    EXPECT_EQ(s.text(0, 1), QStringLiteral(" 요통/보중익기탕/10일") + kCrLf + herbs);
}

// An insured item without points gets no trailing slash. A non-insured item with share 100 lists
// none of its points and gets its own label in the full list. The summary shows both items without
// sub-row text.
TEST_F(HistoryListsTest, ItemsWithoutSubRowsOrPaidInFullListNoSubRows) {
    Item insured;
    addItem(insured);
    Item paid;
    paid.insuYes = 0;
    paid.bonin = 100;
    paid.pxName = QStringLiteral("약침");
    const qint32 k = addItem(paid);
    addPoint(k, QStringLiteral("합곡"), QStringLiteral("보"));
    const GridArray p = period();
    ASSERT_EQ(p.rowCount(), 2);
    EXPECT_EQ(p.text(0, 2), QStringLiteral("침구/요통/경혈침술/1일/김의사"));
    EXPECT_EQ(p.text(1, 1), QStringLiteral("보험/본인"));
    EXPECT_EQ(p.text(1, 2), QStringLiteral("침구/요통/약침/1일/김의사"));
    const GridArray s = summary();
    EXPECT_EQ(s.text(0, 1), QStringLiteral(" 요통/경혈침술/1일"));
    EXPECT_EQ(s.text(1, 1), QStringLiteral(" 요통/약침/1일"));
}

// An item with a Null insured flag still gives a row, but only its date is filled and the other
// cells are empty. The following item is listed as normal in both lists.
TEST_F(HistoryListsTest, AnItemThatCannotBeReadKeepsItsDateAndTheListGoesOn) {
    Item broken;
    broken.insuYes = null();
    addItem(broken);
    Item good;
    addItem(good);
    const GridArray p = period();
    ASSERT_EQ(p.rowCount(), 2);
    EXPECT_EQ(rowOf(p, 0),
              (QStringList{QStringLiteral("2005-03-02"), QString(), QString(), QString()}));
    EXPECT_EQ(p.text(1, 1), QStringLiteral("보험진료"));
    EXPECT_EQ(summary().text(1, 0), QStringLiteral("보험진료"));
}

// With Detail renamed, the item query fails: both calls return false but keep the note row already
// built, which shows notes are read first. Once DetailComment is dropped as well, both calls
// return false with no rows at all.
TEST_F(HistoryListsTest, FailingQueriesGiveFalse) {
    addNote(1, QStringLiteral("2005-03-02"), QStringLiteral("a"), QStringLiteral("b"));
    addItem(Item{});
    // The items cannot be queried: the note rows made so far stay.
    run(QStringLiteral("ALTER TABLE Detail RENAME TO Detail_Old"));
    GridArray p = period(kDay, kDay, false);
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.text(0, 1), QStringLiteral("프리노트"));
    EXPECT_EQ(summary(kDay, false).rowCount(), 1);
    // The notes cannot be queried: nothing.
    run(QStringLiteral("DROP TABLE DetailComment"));
    EXPECT_EQ(period(kDay, kDay, false).rowCount(), 0);
    EXPECT_EQ(summary(kDay, false).rowCount(), 0);
}

} // namespace
