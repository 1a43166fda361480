/*
 * Tests clsPatientInsuDisease, which keeps one month of a patient's insured diseases in a
 * 13-column GridArray and moves it to and from t_InsuDisease. GetIDXInfo loads a month with main
 * rows first and positions renumbered. InsertOrEditList and ExistInList edit the grid in memory,
 * matching names after trimming and with case. RefillStartDateAndDateCount fills blank date cells.
 * WriteIDXInfo replaces the stored month as one all-or-nothing step. The tests rely on this column
 * layout: 4 name, 5 code, 6 subject, 7 special symbol, 9 start date, 10 day count, 11 main flag,
 * 12 position.
 */
#include "records/RecordsFixture.h"
#include "records/clsPatientInsuDisease.h"

namespace {

// A disease list from rows of (name, code, start date, day count, main flag, position).
GridArray diseaseList(const QList<QVariantList>& rows) {
    // The grid is sized from clsPatientInsuDisease::kColumns so it has the class's own width.
    // Subject is fixed at "80", and columns 7 and 8 are blank.
    GridArray x(static_cast<int>(rows.size()), clsPatientInsuDisease::kColumns);
    for (int r = 0; r < rows.size(); ++r) {
        // QVariantList::value returns a default QVariant for an index past the row's end, so a
        // short row leaves its later cells null.
        x.setValue(r, 4, rows[r].value(0));
        x.setValue(r, 5, rows[r].value(1));
        x.setValue(r, 6, QStringLiteral("80"));
        x.setValue(r, 7, QStringLiteral(""));
        x.setValue(r, 8, QStringLiteral(""));
        x.setValue(r, 9, rows[r].value(2));
        x.setValue(r, 10, rows[r].value(3));
        x.setValue(r, 11, rows[r].value(4));
        x.setValue(r, 12, rows[r].value(5));
    }
    return x;
}

// Collects one column as text, row by row, so a whole column can be compared at once.
QStringList column(const GridArray& x, int c) {
    QStringList out;
    for (int r = 0; r < x.rowCount(); ++r)
        out << x.text(r, c);
    return out;
}

} // namespace

class InsuDisease : public RecordsFixture {
protected:
    void stored(int year, int month, const QString& name, const QString& main, int order) {
        // Every stored row belongs to customer 1, with code "C" and day count "3". Only year,
        // month, name, main flag and position vary.
        run(QStringLiteral("INSERT INTO t_InsuDisease (IDX_Customer_PK, IDX_Year, IDX_Month, "
                           "IDX_DxName, IDX_DxCode, IDX_Main, IDX_Order, IDX_DateCount) VALUES (1, "
                           "?, ?, ?, 'C', ?, ?, '3')"),
            {year, month, name, main, order});
    }
};

TEST_F(InsuDisease, LoadOrdersMainRowsFirstAndRenumbers) {
    // The positions are 2, 9 and 5, and the main row holds the largest. The expected order shows
    // that the main flag sorts first, then position, and that positions are rewritten as 1 to 3
    // rather than copied.
    stored(2005, 3, "둘째", "", 2);
    stored(2005, 3, "주상병", "M", 9);
    stored(2005, 3, "셋째", "", 5);
    stored(2005, 4, "다른달", "M", 1);
    // The 2x2 starting size is discarded, because the loaded grid always has 13 columns.
    GridArray list(2, 2);
    ASSERT_TRUE(clsPatientInsuDisease::GetIDXInfo(db(), 1, 2005, 3, list));
    ASSERT_EQ(list.colCount(), 13);
    EXPECT_EQ(column(list, 4), (QStringList{"주상병", "둘째", "셋째"}));
    EXPECT_EQ(column(list, 12), (QStringList{"1", "2", "3"}));
    // Column 1 holds the customer and column 2 the year of the loaded row.
    EXPECT_EQ(list.value(0, 1).toInt(), 1);
    EXPECT_EQ(list.value(0, 2).toInt(), 2005);
    EXPECT_EQ(list.text(0, 10), QStringLiteral("3"));
    EXPECT_EQ(list.text(0, 7), QString()); // Null special symbol

    // An empty month still succeeds, with zero rows and the full width.
    ASSERT_TRUE(clsPatientInsuDisease::GetIDXInfo(db(), 1, 2005, 5, list));
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.colCount(), 13);

    run(QStringLiteral("DROP TABLE t_InsuDisease"));
    list = GridArray(3, 3);
    // A failed query returns false but still leaves an empty 13-column grid, not the 3x3 grid
    // passed in.
    EXPECT_FALSE(clsPatientInsuDisease::GetIDXInfo(db(), 1, 2005, 3, list));
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.colCount(), 13);
}

TEST_F(InsuDisease, LastEarlierMonth) {
    stored(2003, 11, "a", "M", 1);
    stored(2003, 12, "a", "M", 1);
    stored(2004, 1, "a", "M", 1);
    int year = -1, month = -1;
    // From 2004-01 the latest earlier month is 2003-12, across the year boundary. From 2004-06 it
    // is 2004-01, the newest row before June.
    EXPECT_EQ(clsPatientInsuDisease::GetLastYearMonth(db(), 1, 2004, 1, year, month), 1);
    EXPECT_EQ(year, 2003);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(clsPatientInsuDisease::GetLastYearMonth(db(), 1, 2004, 6, year, month), 1);
    EXPECT_EQ(month, 1);
    // Nothing is stored before 2003-11, so the result is 0 and both outputs are zeroed.
    EXPECT_EQ(clsPatientInsuDisease::GetLastYearMonth(db(), 1, 2003, 11, year, month), 0);
    EXPECT_EQ(year, 0);
    EXPECT_EQ(month, 0);
    run(QStringLiteral("DROP TABLE t_InsuDisease"));
    // A failed query gives -1 and also zeroes both outputs, which is checked as year + month == 0.
    EXPECT_EQ(clsPatientInsuDisease::GetLastYearMonth(db(), 1, 2004, 1, year, month), -1);
    EXPECT_EQ(year + month, 0);
}

TEST_F(InsuDisease, InsertOrEditList) {
    struct Case {
        const char* name;
        QList<QVariantList> list; // before
        QStringList added;        // diseases merged in, one after the other
        QStringList names;        // column 4 afterwards
        QList<int> indexes;       // results of the merges
    };
    // The names in each case are merged in order. A new name goes in the row after the last main
    // row, or in row 0 when there is none, and the call returns that index. A name already present
    // is edited in place and its index is returned.
    const QList<Case> cases = {
        {"new diseases go after the last main row",
         {{"주1", "A", "", "", "M", 1}, {"주2", "B", "", "", "M", 2}, {"부1", "C", "", "", "", 3}},
         {"신규1", "신규2"},
         {"주1", "주2", "신규1", "신규2", "부1"},
         {2, 3}},
        {"without main rows the first goes to the top",
         {{"부1", "C", "", "", "", 1}, {"부2", "D", "", "", "", 2}},
         {"신규1", "신규2"},
         {"신규1", "신규2", "부1", "부2"},
         {0, 1}},
        {"an empty list", {}, {"신규1"}, {"신규1"}, {0}},
        {"a name with blanks matches the stored name",
         {{"주1", "A", "", "", "M", 1}, {"부1", "C", "", "", "", 2}},
         {"  부1 "},
         {"주1", "부1"},
         {1}},
        {"names compare with case", {{"Lbp", "A", "", "", "M", 1}}, {"LBP"}, {"Lbp", "LBP"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridArray list = diseaseList(c.list);
        QList<int> indexes;
        for (const QString& name : c.added)
            indexes << clsPatientInsuDisease::InsertOrEditList(list, name, QStringLiteral(" X1 "),
                                                               QStringLiteral(" 81 "),
                                                               QStringLiteral("2005-03-02"), 4);
        EXPECT_EQ(column(list, 4), c.names);
        EXPECT_EQ(indexes, c.indexes);
    }

    // An edited row keeps everything but its start date and day count; a new row is a main row
    // with trimmed code and subject and no position.
    GridArray list = diseaseList({{"부1", "C", "2005-01-01", "9", "", 1}});
    list.setValue(0, 7, QStringLiteral("V"));
    // The name with a leading blank matches row 0 after trimming. Only start date and day count
    // (6) change; the code, subject, special symbol and blank main flag stay as they were.
    EXPECT_EQ(clsPatientInsuDisease::InsertOrEditList(list, QStringLiteral(" 부1"),
                                                      QStringLiteral("NEW"), QStringLiteral("88"),
                                                      QStringLiteral("2005-03-05"), 6),
              0);
    EXPECT_EQ(list.text(0, 5), QStringLiteral("C"));
    EXPECT_EQ(list.text(0, 6), QStringLiteral("80"));
    EXPECT_EQ(list.text(0, 7), QStringLiteral("V"));
    EXPECT_EQ(list.text(0, 9), QStringLiteral("2005-03-05"));
    EXPECT_EQ(list.value(0, 10).toInt(), 6);
    EXPECT_EQ(list.text(0, 11), QString());
    // With no main rows present the new name goes to index 0. Its code and subject are trimmed,
    // but the start date is stored exactly as given. The main flag is "M", and the position and
    // column 0 stay null.
    EXPECT_EQ(clsPatientInsuDisease::InsertOrEditList(
                  list, QStringLiteral(" 신규 "), QStringLiteral(" X1 "), QStringLiteral(" 81 "),
                  QStringLiteral(" 2005-03-05"), 2),
              0);
    EXPECT_EQ(list.text(0, 4), QStringLiteral("신규"));
    EXPECT_EQ(list.text(0, 5), QStringLiteral("X1"));
    EXPECT_EQ(list.text(0, 6), QStringLiteral("81"));
    EXPECT_EQ(list.text(0, 9), QStringLiteral(" 2005-03-05"));
    EXPECT_EQ(list.text(0, 11), QStringLiteral("M"));
    EXPECT_TRUE(list.value(0, 12).isNull());
    EXPECT_TRUE(list.value(0, 0).isNull());
    // ExistInList trims the probe as well and returns the row index, here 1 because the edited row
    // moved down, or -1 when the name is absent.
    EXPECT_EQ(clsPatientInsuDisease::ExistInList(list, QStringLiteral("부1 ")), 1);
    EXPECT_EQ(clsPatientInsuDisease::ExistInList(list, QStringLiteral("없음")), -1);
}

TEST_F(InsuDisease, RefillFillsOnlyEmptyCells) {
    struct Case {
        QVariant start;
        QVariant count;
        const char* startAfter;
        int countAfter;
    };
    // A start cell is filled when it is empty or null. A count cell is filled when it is empty,
    // null or zero, whether the zero is the text "0" or the number 0. Filled cells get the given
    // date and the count 5; a non-empty start or a nonzero count is kept.
    const Case cases[] = {
        {QStringLiteral(""), QStringLiteral(""), "2005-03-01", 5},
        {QVariant(), QStringLiteral("0"), "2005-03-01", 5},
        {QStringLiteral("2005-02-01"), 0, "2005-02-01", 5},
        {QStringLiteral("2005-02-02"), QStringLiteral("3"), "2005-02-02", 3},
        {QStringLiteral("2005-02-03"), QVariant(), "2005-02-03", 5},
        {QStringLiteral("2005-02-04"), 7, "2005-02-04", 7},
    };
    GridArray list(static_cast<int>(std::size(cases)), 13);
    for (int r = 0; r < list.rowCount(); ++r) {
        list.setValue(r, 9, cases[r].start);
        list.setValue(r, 10, cases[r].count);
    }
    EXPECT_EQ(
        clsPatientInsuDisease::RefillStartDateAndDateCount(list, QStringLiteral("2005-03-01"), 5),
        1);
    for (int r = 0; r < list.rowCount(); ++r) {
        EXPECT_EQ(list.text(r, 9), QString::fromLatin1(cases[r].startAfter)) << r;
        EXPECT_EQ(list.value(r, 10).toInt(), cases[r].countAfter) << r;
    }
    // The kept count is still the string "3", not a number written back.
    EXPECT_EQ(list.text(3, 10), QStringLiteral("3")); // untouched text
}

TEST_F(InsuDisease, WriteReplacesTheMonth) {
    stored(2005, 3, "옛것", "M", 1);
    stored(2005, 4, "다음달", "M", 1);
    // The quotes in a name and a code show that values are quoted on write. The code " C'1 " is
    // stored trimmed, and the empty day count of the last row is stored as NULL.
    GridArray list = diseaseList({{"부' 1", " C'1 ", "2005-03-02", "3", "", 1},
                                  {"주1", "A", "2005-03-01", "5", "M", 2},
                                  {"부2", "D", "2005-03-01", "", "", 3}});
    // The new row lands right after the only main row. Its null position is written as 0.
    clsPatientInsuDisease::InsertOrEditList(list, QStringLiteral("신규"), QStringLiteral("N"),
                                            QStringLiteral("81"), QStringLiteral("2005-03-09"), 1);
    // Rows are written main rows first, keeping grid order within each group, as the IDX_PK order
    // shows. IDX_Order takes the grid's position values (2, 0, 1, 3) without renumbering.
    ASSERT_TRUE(clsPatientInsuDisease::WriteIDXInfo(db(), 1, 2005, 3, list));
    EXPECT_EQ(rows(QStringLiteral("SELECT IDX_DxName, IDX_DxCode, IDX_DateCount, IDX_Main, "
                                  "IDX_Order FROM t_InsuDisease WHERE IDX_Year=2005 AND "
                                  "IDX_Month=3 ORDER BY IDX_PK")),
              (QStringList{"주1|A|5|M|2", "신규|N|1|M|0", "부' 1|C'1|3||1", "부2|D|||3"}));
    // The April row survives, because only the written month is replaced.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM t_InsuDisease WHERE IDX_Month=4")), 1);

    // Read back: a disease written without a position (order 0) loads first among the main rows.
    GridArray loaded;
    ASSERT_TRUE(clsPatientInsuDisease::GetIDXInfo(db(), 1, 2005, 3, loaded));
    EXPECT_EQ(column(loaded, 4), (QStringList{"신규", "주1", "부' 1", "부2"}));

    // An empty list only deletes the month.
    ASSERT_TRUE(clsPatientInsuDisease::WriteIDXInfo(db(), 1, 2005, 3, GridArray(0, 13)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM t_InsuDisease WHERE IDX_Month=3")), 0);
    // The one row left is the April row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM t_InsuDisease")), 1);
}

TEST_F(InsuDisease, FailedWriteKeepsTheEarlierList) {
    stored(2005, 3, "옛주상병", "M", 1);
    stored(2005, 3, "옛부상병", "", 2);
    // The snapshot holds every row of the table, so the later comparison proves that the month
    // delete and the first insert were undone together.
    const QStringList before = snapshot({"t_InsuDisease"});
    const GridArray list = diseaseList({{"주1", "A", "2005-03-01", "5", "M", 1},
                                        {"거부", "B", "2005-03-01", "5", "", 2},
                                        {"부2", "D", "2005-03-01", "5", "", 3}});
    // The second insert is refused after the month was deleted and the first row written.
    failOn(QStringLiteral("t_InsuDisease"), QStringLiteral("INSERT"),
           QStringLiteral("NEW.IDX_DxName='거부'"));
    EXPECT_FALSE(clsPatientInsuDisease::WriteIDXInfo(db(), 1, 2005, 3, list));
    EXPECT_EQ(snapshot({"t_InsuDisease"}), before);

    // A delete that fails writes nothing.
    run(QStringLiteral("DROP TRIGGER fail_t_InsuDisease_INSERT"));
    // With the insert trigger dropped, the refused DELETE stops the write before any insert.
    failOn(QStringLiteral("t_InsuDisease"), QStringLiteral("DELETE"));
    EXPECT_FALSE(clsPatientInsuDisease::WriteIDXInfo(db(), 1, 2005, 3, list));
    EXPECT_EQ(snapshot({"t_InsuDisease"}), before);
}
