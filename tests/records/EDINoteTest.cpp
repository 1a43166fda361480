/*
 * Tests the claim-note store clsEDINoteMgmt against a per-test SQLite database reached only
 * through the module-wide connection modGlobal::cnMaster. AppendRecord adds an empty note for a
 * patient, year and month and returns -1 on success or 0 when the insert is refused; it throws
 * DatabaseError when there is no usable connection. GetRecord clears the caller's note and then
 * returns 1 when a row exists, 0 when none does, or -1 when the query fails. GetMonthRecords
 * reports failure through a bool and an error text. The fixture must point cnMaster at the test
 * database before each test body, because the tested code reads that global.
 */
#include "platform/EdiError.h"
#include "platform/QtKorean.h"
#include "records/RecordsFixture.h"
#include "records/clsEDINoteMgmt.h"
#include "startup/modGlobal.h"

// The claim note works on the module-wide main connection.
class EDINote : public RecordsFixture {
protected:
    // The global is reset in TearDown to a default QSqlDatabase, so a later test cannot reach a
    // dropped database through it.
    void SetUp() override { modGlobal::cnMaster = db(); }
    void TearDown() override { modGlobal::cnMaster = QSqlDatabase(); }
};

TEST_F(EDINote, AppendThenRead) {
    // Success is reported as -1. The new row's note is empty, which shows as the empty last field
    // of the joined row text.
    EXPECT_EQ(clsEDINoteMgmt::AppendRecord(15, 2004, 12), -1);
    EXPECT_EQ(rows(QStringLiteral("SELECT Customer_PK, Year, Month, EDINote FROM EDINote")),
              QStringList{"15|2004|12|"});
    QString note = QStringLiteral("old");
    // GetRecord overwrites the caller's text. The stored empty note comes back as a null QString,
    // not as the earlier "old".
    EXPECT_EQ(clsEDINoteMgmt::GetRecord(15, 2004, 12, note), 1);
    EXPECT_EQ(note, QString());
}

TEST_F(EDINote, ReadsTheFirstNoteOfThePatientAndMonth) {
    // Patient 3 has two rows for March 2005. The doubled quotes in the SQL literal store single
    // quotes, so the read-back checks the quoting and that the first inserted row is the one
    // returned.
    run(QStringLiteral("INSERT INTO EDINote (Customer_PK, Year, Month, EDINote) VALUES "
                       "(3, 2005, 3, '재진 ''확인'''), (3, 2005, 3, 'second'), (3, 2005, 4, "
                       "'april'), (4, 2005, 3, 'other')"));
    QString note;
    EXPECT_EQ(clsEDINoteMgmt::GetRecord(3, 2005, 3, note), 1);
    EXPECT_EQ(note, QStringLiteral("재진 '확인'"));

    note = QStringLiteral("old");
    // A month without a row returns 0 and still clears the output.
    EXPECT_EQ(clsEDINoteMgmt::GetRecord(3, 2005, 5, note), 0);
    EXPECT_EQ(note, QString());

    run(QStringLiteral("INSERT INTO EDINote (Customer_PK, Year, Month, EDINote) VALUES (5, 2005, "
                       "3, NULL)"));
    note = QStringLiteral("old");
    // A NULL note still counts as a row (result 1) and reads as an empty string.
    EXPECT_EQ(clsEDINoteMgmt::GetRecord(5, 2005, 3, note), 1);
    EXPECT_EQ(note, QString());
}

TEST_F(EDINote, Failures) {
    // A rejected insert leaves no row.
    failOn(QStringLiteral("EDINote"), QStringLiteral("INSERT"));
    // With inserts refused by the trigger, AppendRecord returns 0 instead of throwing, and the
    // table stays empty.
    EXPECT_EQ(clsEDINoteMgmt::AppendRecord(15, 2004, 12), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EDINote")), 0);

    run(QStringLiteral("DROP TABLE EDINote"));
    QString note = QStringLiteral("old");
    // With the table gone the query itself fails: the result is -1 and the output is still
    // cleared.
    EXPECT_EQ(clsEDINoteMgmt::GetRecord(15, 2004, 12, note), -1);
    EXPECT_EQ(note, QString());

    // The main database out of reach.
    modGlobal::cnMaster = QSqlDatabase();
    note = QStringLiteral("old");
    // On an invalid connection GetRecord still returns -1, while AppendRecord throws
    // DatabaseError.
    EXPECT_EQ(clsEDINoteMgmt::GetRecord(15, 2004, 12, note), -1);
    EXPECT_EQ(note, QString());
    EXPECT_THROW(clsEDINoteMgmt::AppendRecord(15, 2004, 12), DatabaseError);
}

// What the claim notes tell of a database that refused them carries SQLite's own words, never
// Qt's sentence in the language of its translation, and leaves no note behind.
TEST_F(EDINote, ARefusedNoteIsToldInSqlitesOwnWords) {
    // The QtKorean object lives through every case, so each refusal is raised with it in place.
    const QtKorean korean;
    enum class Way { Append, ReadMonth };
    struct Case {
        const char* name;
        Way way;
        const char* setup; // what makes the database refuse
        const char* sqlite;
    };
    const Case cases[] = {
        {"a note added while the connection is inside another transaction", Way::Append, "BEGIN",
         "cannot start a transaction within a transaction"},
        {"the notes of a month read from a table that is gone", Way::ReadMonth,
         "DROP TABLE EDINote", "no such table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh database built from the master schema, so one case's open
        // transaction or dropped table does not reach the next.
        TempDatabase t(QStringLiteral("data/schema/master.sql"));
        modGlobal::cnMaster = t.db();
        ASSERT_TRUE(
            SqlUtil::exec(t.db(), QStringLiteral("INSERT INTO EDINote (Customer_PK, Year, Month, "
                                                 "EDINote) VALUES (3, 2005, 3, '재진')")));
        // BEGIN leaves the connection inside a transaction, so AppendRecord's own transaction
        // start is refused. DROP TABLE makes the month read fail.
        ASSERT_TRUE(SqlUtil::exec(t.db(), QString::fromLatin1(c.setup)));
        QString told;
        switch (c.way) {
        case Way::Append:
            try {
                clsEDINoteMgmt::AppendRecord(15, 2004, 12);
                ADD_FAILURE() << "the note was added";
            } catch (const DatabaseError& e) {
                told = e.description();
            }
            // This closes the transaction the setup opened. A count of 1 is only the seeded row,
            // which shows the refused append wrote nothing.
            SqlUtil::exec(t.db(), QStringLiteral("ROLLBACK"));
            EXPECT_EQ(SqlUtil::number(
                          SqlUtil::scalar(t.db(), QStringLiteral("SELECT COUNT(*) FROM EDINote"))),
                      1);
            break;
        case Way::ReadMonth: {
            // The stale entry for key 9 must be gone afterwards, so the map is cleared even when
            // the read fails.
            QHash<qint32, QString> notes{{9, QStringLiteral("stale")}};
            EXPECT_FALSE(clsEDINoteMgmt::GetMonthRecords(2005, 3, notes, told));
            EXPECT_TRUE(notes.isEmpty());
            break;
        }
        }
        EXPECT_TRUE(QtKorean::inSqlitesWords(told, QLatin1String(c.sqlite)));
    }
}
