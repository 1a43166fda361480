/*
 * Checks clsEDIHistory against a temporary EDIHistory database that each test installs as the
 * global modGlobal::cnEDIHistory connection. The tests cover how serial numbers are given out per
 * year and month, how the newest claim's status is read, how a new history row is appended, and
 * how the three flags are set on one claim. The fixture adds raw rows and reads them back with
 * SQL, so every result is checked against what is really stored.
 */
#include "claim_output/clsEDIHistory.h"
#include "ClaimOutputFixture.h"
#include "startup/modGlobal.h"

using namespace claimtest;

namespace {

class HistoryFixture : public ::testing::Test {
protected:
    // The class reads only the global connection, so it must point at this test's database before
    // any call. TearDown resets it to an invalid handle, so no test can reach another test's
    // database.
    void SetUp() override { modGlobal::cnEDIHistory = history.db(); }
    void TearDown() override { modGlobal::cnEDIHistory = QSqlDatabase(); }

    // Flags are pasted into the SQL as they are, so a case can pass NULL. The columns are year,
    // month, serial, insurance, kind, then BalSong, JeobSu, SimKyeol.
    void row(int year, int month, int serial, int insu, int kind, const char* flags) {
        history.exec(QStringLiteral("INSERT INTO EDIHistory VALUES (%1, %2, %3, %4, %5, %6);")
                         .arg(year)
                         .arg(month)
                         .arg(serial)
                         .arg(insu)
                         .arg(kind)
                         .arg(QLatin1String(flags)));
    }

    TempDatabase history{"data/schema/edihistory.sql"};
    clsEDIHistory eh;
};

} // namespace

TEST_F(HistoryFixture, NextSerialCountsEveryKindOfTheMonth) {
    qint32 next = -5;
    // With no rows in the month, numbering starts at 1.
    ASSERT_TRUE(eh.EH_GetNextSerialKey(2004, 11, next));
    EXPECT_EQ(next, 1);
    row(2004, 10, 8, 0, 0, "0, 0, 0");
    row(2004, 11, 1, 0, 0, "0, 0, 0");
    row(2004, 11, 3, 1, 2, "0, 0, 0");
    ASSERT_TRUE(eh.EH_GetNextSerialKey(2004, 11, next));
    // The highest serial in November is 3, whatever its insurance or kind, so the next is 4.
    // October's 8 is ignored.
    EXPECT_EQ(next, 4);
    ASSERT_TRUE(eh.EH_GetNextSerialKey(2004, 12, next));
    EXPECT_EQ(next, 1) << "rows of other months do not count";

    // With an invalid connection the call fails and does not write to its output.
    modGlobal::cnEDIHistory = QSqlDatabase();
    next = 77;
    EXPECT_FALSE(eh.EH_GetNextSerialKey(2004, 11, next));
    EXPECT_EQ(next, 77);
}

TEST_F(HistoryFixture, StatusOfTheNewestClaimByPrecedence) {
    struct Case {
        const char* label;
        const char* flags; // BalSong, JeobSu, SimKyeol of the newest row
        bool sent, received, decided;
    };
    const Case cases[] = {
        {"none", "0, 0, 0", false, false, false},
        {"all Null", "NULL, NULL, NULL", false, false, false},
        {"sent", "1, 0, 0", true, false, false},
        {"received beats sent", "1, 1, 0", false, true, false},
        {"decided beats sent", "1, 0, 1", false, false, true},
        {"decided beats all", "-1, -1, -1", false, false, true},
    };
    // A flag counts as set when it is nonzero, as -1 shows. Decided outranks received, which
    // outranks sent, and only the highest set flag is reported.
    for (const Case& c : cases) {
        history.exec("DELETE FROM EDIHistory;");
        row(2004, 11, 5, 0, 1, c.flags);
        row(2004, 11, 2, 0, 1, "1, 1, 1"); // older claim of the same kind, stored later
        row(2004, 11, 9, 1, 1, "1, 1, 1"); // another insurance kind
        row(2004, 11, 8, 0, 2, "1, 1, 1"); // another claim kind
        bool sent = true, received = true, decided = true;
        qint32 serial = -1;
        // Outputs start as true and -1, so the test proves each one is overwritten.
        ASSERT_TRUE(eh.EH_GetStatus(2004, 11, 0, 1, sent, received, decided, serial)) << c.label;
        EXPECT_EQ(serial, 5) << c.label;
        EXPECT_EQ(sent, c.sent) << c.label;
        EXPECT_EQ(received, c.received) << c.label;
        EXPECT_EQ(decided, c.decided) << c.label;
    }
    bool sent = true, received = true, decided = true;
    qint32 serial = -1;
    // A month with no matching rows gives serial 0 and all flags false.
    ASSERT_TRUE(eh.EH_GetStatus(2004, 12, 0, 1, sent, received, decided, serial));
    EXPECT_EQ(serial, 0);
    EXPECT_FALSE(sent || received || decided);
}

TEST_F(HistoryFixture, AppendWritesClearFlagsAndRefusesATakenSerial) {
    // The stored text "13000" shows insurance 1, kind 3 and three clear flags.
    ASSERT_TRUE(eh.EH_AppendHistory(2004, 11, 1, 3, 1));
    EXPECT_EQ(history.db().isOpen(), true);
    EXPECT_EQ(SqlUtil::scalar(history.db(),
                              "SELECT InsuType || CheongGuType || BalSong || JeobSu || SimKyeol "
                              "FROM EDIHistory WHERE SerialKey = 1")
                  .toString(),
              "13000");
    // The serial was taken (by another workstation) between reading it and appending.
    EXPECT_FALSE(eh.EH_AppendHistory(2004, 11, 0, 0, 1));
    EXPECT_EQ(SqlUtil::scalar(history.db(), "SELECT COUNT(*) FROM EDIHistory").toInt(), 1);
    EXPECT_TRUE(eh.EH_AppendHistory(2004, 12, 0, 0, 1)) << "another month has its own serials";
    // The connection is left usable after the refused insert.
    EXPECT_TRUE(eh.EH_AppendHistory(2004, 11, 0, 0, 2));
}

TEST_F(HistoryFixture, FlagSettersAddressOneClaim) {
    row(2004, 11, 1, 0, 0, "0, 0, 0");
    row(2004, 11, 2, 0, 0, "0, 0, 0");
    EXPECT_TRUE(eh.EH_SetBalSong(2004, 11, 2));
    EXPECT_TRUE(eh.EH_SetJeobSu(2004, 11, 2));
    EXPECT_TRUE(eh.EH_SetSimKyeol(2004, 11, 1));
    // A serial that matches no row still counts as success.
    EXPECT_TRUE(eh.EH_SetJeobSu(2004, 11, 99)) << "no such claim: nothing changes";
    // Serial 1 has only SimKyeol set, and serial 2 has BalSong and JeobSu set.
    EXPECT_EQ(SqlUtil::scalar(history.db(),
                              "SELECT group_concat(BalSong || JeobSu || SimKyeol, ',') FROM "
                              "(SELECT * FROM EDIHistory ORDER BY SerialKey)")
                  .toString(),
              "001,110");
    // Without a connection, both the setters and the append return false.
    modGlobal::cnEDIHistory = QSqlDatabase();
    EXPECT_FALSE(eh.EH_SetBalSong(2004, 11, 1));
    EXPECT_FALSE(eh.EH_AppendHistory(2004, 11, 0, 0, 7));
}
