/*
 * Tests the clsProgressData calls that keep one note row per patient and day in DetailComment, and
 * the builder of the text used to search those notes. The fixture tests seed rows with addNote.
 * They then call AddComment, ReadComment, ExistComment and DeleteComment on db(), and check both
 * the return values and the table contents read back through scalar. The search tests first
 * compare MakeCommentSearchSQL's output with an expected string, then run that output on a seeded
 * database to check which patients it returns. Failures are forced with failOn or by dropping the
 * table, so each call's error result is covered.
 */
#include "ChartHistoryFixture.h"

namespace {

// Every call in the fixture tests passes this date, and AddComment stores it as the text
// "2005-03-02". That is why addNote dates are written in that form, either to match it or to miss
// it.
const QDate kDay(2005, 3, 2);

using ChartNotesTest = ChartHistoryTest;

// The only row is for the next day, so nothing matches patient 1 on kDay. ReadComment must then
// return 0 and clear both outputs, even though they held "old" before the call.
TEST_F(ChartNotesTest, ReadOfADateWithoutRowGivesZeroAndEmptyTexts) {
    addNote(1, QStringLiteral("2005-03-03"), QStringLiteral("other day"), QStringLiteral("x"));
    QString m1 = QStringLiteral("old"), m2 = QStringLiteral("old");
    EXPECT_EQ(clsProgressData::ReadComment(db(), 1, kDay, m1, m2), 0);
    EXPECT_TRUE(m1.isEmpty());
    EXPECT_TRUE(m2.isEmpty());
    EXPECT_FALSE(clsProgressData::ExistComment(db(), 1, kDay));
}

// AddComment inserts a row holding only the patient key and the date. The test then fills Comment1
// and sets Comment2 to NULL by hand, to show that ReadComment returns 1 and turns the NULL into an
// empty string.
TEST_F(ChartNotesTest, AddWritesTheKeysOnlyAndReadGivesNullAsEmpty) {
    ASSERT_TRUE(clsProgressData::AddComment(db(), 7, kDay));
    EXPECT_TRUE(clsProgressData::ExistComment(db(), 7, kDay));
    EXPECT_FALSE(clsProgressData::ExistComment(db(), 8, kDay));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT TxDate FROM DetailComment WHERE Customer_PK=7")).toString(),
        QStringLiteral("2005-03-02"));
    run(QStringLiteral("UPDATE DetailComment SET Comment1='허리 통증', Comment2=NULL"));
    // m2 starts as "old", so an output the call left untouched would fail the isEmpty check.
    QString m1, m2 = QStringLiteral("old");
    EXPECT_EQ(clsProgressData::ReadComment(db(), 7, kDay, m1, m2), 1);
    EXPECT_EQ(m1, QStringLiteral("허리 통증"));
    EXPECT_TRUE(m2.isEmpty());
}

// Patient 7 gets two rows on the same day. ReadComment still returns 1, not the row count, and
// gives the text of the row added first. DeleteComment removes both rows, leaves patient 8 alone,
// and returns true a second time when no row is left.
TEST_F(ChartNotesTest, DuplicateRowsReadTheFirstAndDeleteRemovesAll) {
    addNote(7, QStringLiteral("2005-03-02"), QStringLiteral("first"), QStringLiteral("1"));
    ASSERT_TRUE(clsProgressData::AddComment(db(), 7, kDay)); // no look for an existing row
    addNote(8, QStringLiteral("2005-03-02"), QStringLiteral("other patient"), QString());
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM DetailComment WHERE Customer_PK=7")).toInt(),
        2);
    QString m1, m2;
    EXPECT_EQ(clsProgressData::ReadComment(db(), 7, kDay, m1, m2), 1);
    EXPECT_EQ(m1, QStringLiteral("first"));

    EXPECT_TRUE(clsProgressData::DeleteComment(db(), 7, kDay));
    EXPECT_FALSE(clsProgressData::ExistComment(db(), 7, kDay));
    EXPECT_TRUE(clsProgressData::ExistComment(db(), 8, kDay));
    EXPECT_TRUE(clsProgressData::DeleteComment(db(), 7, kDay)); // nothing left: still ran
}

// With INSERT and DELETE on DetailComment made to fail, AddComment and DeleteComment return false.
// Once the table is dropped, ReadComment returns -1 but still clears both outputs, and
// ExistComment simply answers false.
TEST_F(ChartNotesTest, DatabaseFailuresAreReportedThroughTheResults) {
    addNote(7, QStringLiteral("2005-03-02"), QStringLiteral("a"), QStringLiteral("b"));
    failOn(QStringLiteral("DetailComment"), QStringLiteral("INSERT"));
    failOn(QStringLiteral("DetailComment"), QStringLiteral("DELETE"));
    EXPECT_FALSE(clsProgressData::AddComment(db(), 7, kDay));
    EXPECT_FALSE(clsProgressData::DeleteComment(db(), 7, kDay));

    run(QStringLiteral("DROP TABLE DetailComment"));
    QString m1 = QStringLiteral("old"), m2 = QStringLiteral("old");
    EXPECT_EQ(clsProgressData::ReadComment(db(), 7, kDay, m1, m2), -1);
    EXPECT_TRUE(m1.isEmpty());
    EXPECT_TRUE(m2.isEmpty());
    EXPECT_FALSE(clsProgressData::ExistComment(db(), 7, kDay));
}

// ---------------------------------------------------------------------------------------------

const QString kHead = QStringLiteral("SELECT name, sn, recent From Customer WHERE Customer_PK IN "
                                     "(SELECT DISTINCT Customer_PK From DetailComment WHERE (");

// Each case holds up to three words, the connector flag, and the expected condition over COMMENT1.
// The COMMENT2 half is derived from it by renaming the column, so both halves must be built from
// the same words.
struct SearchTextCase {
    const char* name;
    QString w1, w2, w3;
    bool andConn;
    QString conditions1; // over COMMENT1; COMMENT2 mirrors it
};

class SearchTextTest : public ::testing::TestWithParam<SearchTextCase> {};

// The expected text is kHead, then the COMMENT1 group, ") OR (", the COMMENT2 group and "))". A
// row therefore matches when either note column on its own satisfies the words.
TEST_P(SearchTextTest, BuildsTheSearchText) {
    const SearchTextCase& c = GetParam();
    QString conditions2 = c.conditions1;
    conditions2.replace(QStringLiteral("COMMENT1"), QStringLiteral("COMMENT2"));
    EXPECT_EQ(clsProgressData::MakeCommentSearchSQL(c.w1, c.w2, c.w3, c.andConn),
              kHead + c.conditions1 + QStringLiteral(") OR (") + conditions2 +
                  QStringLiteral("))"));
}

// The cases cover all three words joined by AND and an empty word being skipped. They also cover
// OR between the first and third words, a single quote doubled inside the literal, and a lone
// space that is kept as a word.
INSTANTIATE_TEST_SUITE_P(
    Words, SearchTextTest,
    ::testing::Values(
        SearchTextCase{"AllThreeAnd", QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       true,
                       QStringLiteral("COMMENT1 LIKE '%a%' AND COMMENT1 LIKE '%b%' AND "
                                      "COMMENT1 LIKE '%c%'")},
        SearchTextCase{"OnlySecond", QString(), QStringLiteral("요통"), QString(), true,
                       QStringLiteral("COMMENT1 LIKE '%요통%'")},
        SearchTextCase{"FirstAndThirdOr", QStringLiteral("a"), QString(), QStringLiteral("c"),
                       false, QStringLiteral("COMMENT1 LIKE '%a%' OR COMMENT1 LIKE '%c%'")},
        SearchTextCase{"QuoteIsDoubled", QStringLiteral("O'Neil"), QString(), QString(), false,
                       QStringLiteral("COMMENT1 LIKE '%O''Neil%'")},
        SearchTextCase{"BlanksCountAsAWord", QStringLiteral(" "), QString(), QString(), false,
                       QStringLiteral("COMMENT1 LIKE '% %'")}),
    [](const auto& info) { return std::string(info.param.name); });

// When all three words are empty, the builder returns an empty string rather than a statement,
// whichever connector is passed.
TEST(SearchText, NoWordGivesNoText) {
    EXPECT_TRUE(clsProgressData::MakeCommentSearchSQL({}, {}, {}, true).isEmpty());
    EXPECT_TRUE(clsProgressData::MakeCommentSearchSQL({}, {}, {}, false).isEmpty());
}

// The text runs on the database and finds the patients it describes.
struct SearchRunCase {
    const char* name;
    QString w1, w2, w3;
    bool andConn;
    QStringList expected; // patient names, sorted
};

// Seeds four patients, each with the same text in sn and name. "both" has both search words in
// Comment1, "spread" has one word in each column, "quote" has the apostrophe word in Comment2, and
// "nonote" has no note row.
class SearchRunTest : public ChartHistoryTest, public ::testing::WithParamInterface<SearchRunCase> {
protected:
    void SetUp() override {
        // insert returns the new Customer_PK, and addNote takes that value as the patient key.
        const auto patient = [this](const QString& name) {
            return insert(QStringLiteral("INSERT INTO Customer (sn, name, recent) VALUES (?,?,?)"),
                          {name, name, QStringLiteral("2005-03-02")});
        };
        addNote(patient(QStringLiteral("both")), QStringLiteral("2005-03-02"),
                QStringLiteral("허리 어깨"), QString());
        // The words spread over the two notes of one row.
        addNote(patient(QStringLiteral("spread")), QStringLiteral("2005-03-02"),
                QStringLiteral("허리"), QStringLiteral("어깨"));
        addNote(patient(QStringLiteral("quote")), QStringLiteral("2005-03-02"), QString(),
                QStringLiteral("O'Neil 방문"));
        patient(QStringLiteral("nonote"));
    }
};

// Runs the built text on db() and prints the statement if exec fails. The names are sorted because
// the SELECT has no ORDER BY.
TEST_P(SearchRunTest, FindsThePatients) {
    const SearchRunCase& c = GetParam();
    const QString sql = clsProgressData::MakeCommentSearchSQL(c.w1, c.w2, c.w3, c.andConn);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    names.sort();
    EXPECT_EQ(names, c.expected);
}

// With AND, the "spread" patient is not found, because each column group is tested on its own.
// With OR, both "spread" and "both" match. The quoted word matches after its quote is doubled, and
// a word found in no note returns no patients.
INSTANTIATE_TEST_SUITE_P(
    Words, SearchRunTest,
    ::testing::Values(SearchRunCase{"AndNeedsOneColumnWithEveryWord",
                                    QStringLiteral("허리"),
                                    QString(),
                                    QStringLiteral("어깨"),
                                    true,
                                    {QStringLiteral("both")}},
                      SearchRunCase{"OrTakesAnyWord",
                                    QStringLiteral("허리"),
                                    QString(),
                                    QStringLiteral("어깨"),
                                    false,
                                    {QStringLiteral("both"), QStringLiteral("spread")}},
                      SearchRunCase{"QuotedWordMatches",
                                    QStringLiteral("O'Neil"),
                                    QString(),
                                    QString(),
                                    true,
                                    {QStringLiteral("quote")}},
                      SearchRunCase{
                          "NothingFound", QStringLiteral("무릎"), QString(), QString(), false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
