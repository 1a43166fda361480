/*
 * Checks the monthly recalculation mark of the fee module against the records fixture's database.
 * TM_IsRecalculated reports whether each receipt of a month in a checked payer category carries
 * VERSION 2, and TM_MarkRecalculated raises those receipts to 2. Each test points the module's
 * shared master connection at the fixture, inserts receipts through the fixture's helpers and
 * reads the mark back. The cases pin several rules: the month window, which categories count (1 to
 * 5 and 9 are checked; 0, 7, A and empty are not) and that a Null VERSION counts as unmarked. They
 * also pin that a failed mark rolls back fully, and that a bad month, a missing connection or a
 * missing table gives false.
 */
#include "fees/clsTreatMoney.h"
#include "records/RecordsFixture.h"
#include "startup/modGlobal.h"

// The recalculation mark works on the module-wide main connection.
class TreatMoneyMark : public RecordsFixture {
protected:
    // Both functions under test read the module-wide modGlobal::cnMaster rather than take a
    // connection, so it is pointed at the fixture here. TearDown resets it to a default
    // QSqlDatabase so no later test reaches this fixture's database through it.
    void SetUp() override { modGlobal::cnMaster = db(); }
    void TearDown() override { modGlobal::cnMaster = QSqlDatabase(); }

    // Inserts one receipt for customer 1 and returns its key as insert() reports it. calcuType and
    // version are QVariants so that a case can bind Null (an invalid QVariant) into Calcu_Type or
    // VERSION.
    qint64 receipt(const QString& date, const QVariant& calcuType, const QVariant& version) {
        return insert(QStringLiteral("INSERT INTO Receipt (Customer_PK, TxDate, Calcu_Type, "
                                     "VERSION) VALUES (1, ?, ?, ?)"),
                      {date, calcuType, version});
    }
};

// One row of the month-window table. A single receipt is placed on date with category calcu and
// the given VERSION, and the mark read for year and month must then equal recalculated.
struct WindowCase {
    const char* name;
    int year;
    int month;
    const char* date;  // one receipt
    const char* calcu; // its payer category
    QVariant version;  // its VERSION (invalid: Null)
    bool recalculated; // expected TM_IsRecalculated of the month
};

TEST_F(TreatMoneyMark, MonthWindowsAndVersions) {
    const WindowCase cases[] = {
        {"unmarked insured receipt", 2004, 3, "2004-03-10", "1", 1, false},
        {"marked insured receipt", 2004, 3, "2004-03-10", "1", 2, true},
        {"Null version counts as unmarked", 2004, 3, "2004-03-10", "3", QVariant(), false},
        {"medical aid category 9", 2004, 3, "2004-03-31", "9", 1, false},
        {"general category 0 is not checked", 2004, 3, "2004-03-10", "0", 1, true},
        {"category A is not checked", 2004, 3, "2004-03-10", "A", QVariant(), true},
        {"category 7 is not checked", 2004, 3, "2004-03-10", "7", 1, true},
        {"empty category is not checked", 2004, 3, "2004-03-10", "", 1, true},
        {"first day belongs to the month", 2004, 3, "2004-03-01", "1", 1, false},
        {"day before the month", 2004, 3, "2004-02-29", "1", 1, true},
        {"leap February ends on the 29th", 2004, 2, "2004-02-29", "2", 1, false},
        {"leap February excludes 1 March", 2004, 2, "2004-03-01", "2", 1, true},
        {"plain February ends on the 28th", 2005, 2, "2005-02-28", "2", 1, false},
        {"plain February excludes 1 March", 2005, 2, "2005-03-01", "2", QVariant(), true},
        {"December ends on the 31st", 2004, 12, "2004-12-31", "5", 1, false},
        {"December excludes New Year", 2004, 12, "2005-01-01", "5", 1, true},
    };
    // Receipt is cleared for each case so exactly one receipt decides the answer. For example, the
    // last day of February against March leaves March with no checked receipt, so March reads as
    // recalculated, just like an empty month.
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("DELETE FROM Receipt"));
        receipt(QString::fromLatin1(c.date), QString::fromLatin1(c.calcu), c.version);
        // month is passed as a named int and compared after the call, so a TM_IsRecalculated that
        // took it by reference and changed it would fail every case.
        int month = c.month;
        EXPECT_EQ(clsTreatMoney::TM_IsRecalculated(c.year, month), c.recalculated);
        EXPECT_EQ(month, c.month);
    }
}

// With no receipts there is nothing unmarked, so an empty month counts as recalculated rather than
// as not done.
TEST_F(TreatMoneyMark, MonthWithoutReceiptsIsRecalculated) {
    EXPECT_TRUE(clsTreatMoney::TM_IsRecalculated(2004, 6));
}

// Of the four receipts, only the two inside February in checked categories (the Null-version one
// on the first day and category 4 on the leap day) must be raised to 2. The category 0 receipt and
// the receipt of the first of March must keep VERSION 1.
TEST_F(TreatMoneyMark, MarkSetsOnlyTheMonthsInsuredReceipts) {
    const qint64 nullVersion = receipt("2004-02-01", "1", QVariant());
    const qint64 leapDay = receipt("2004-02-29", "4", 1);
    const qint64 general = receipt("2004-02-10", "0", 1);
    const qint64 nextMonth = receipt("2004-03-01", "1", 1);
    // The Null-version receipt makes February unmarked before the call, so the later true can only
    // come from the mark itself.
    ASSERT_FALSE(clsTreatMoney::TM_IsRecalculated(2004, 2));

    EXPECT_TRUE(clsTreatMoney::TM_MarkRecalculated(2004, 2));
    EXPECT_TRUE(clsTreatMoney::TM_IsRecalculated(2004, 2));
    const QString version = QStringLiteral("SELECT VERSION FROM Receipt WHERE Receipt_PK=?");
    // Each query selects the single VERSION of one row, so 2 shows the receipt was rewritten by
    // the mark and 1 shows it was left alone.
    EXPECT_EQ(count(version, {nullVersion}), 2);
    EXPECT_EQ(count(version, {leapDay}), 2);
    EXPECT_EQ(count(version, {general}), 1);
    EXPECT_EQ(count(version, {nextMonth}), 1);

    // The fee calculator rewrites one receipt of the month: the month is unmarked again.
    run(QStringLiteral("UPDATE Receipt SET VERSION=1 WHERE Receipt_PK=?"), {leapDay});
    EXPECT_FALSE(clsTreatMoney::TM_IsRecalculated(2004, 2));
}

// The trigger made by failOn makes the UPDATE of the receipt on the 20th fail, after earlier rows
// of the month may already have been changed. The unchanged snapshot therefore shows the mark
// undoes all of its updates when any one fails.
TEST_F(TreatMoneyMark, FailedMarkChangesNothing) {
    receipt("2004-02-01", "1", 1);
    receipt("2004-02-15", "2", QVariant());
    receipt("2004-02-20", "3", 1);
    failOn(QStringLiteral("Receipt"), QStringLiteral("UPDATE"),
           QStringLiteral("OLD.TxDate='2004-02-20'"));
    const QStringList before = snapshot({QStringLiteral("Receipt")});

    EXPECT_FALSE(clsTreatMoney::TM_MarkRecalculated(2004, 2));
    EXPECT_EQ(snapshot({QStringLiteral("Receipt")}), before);
    EXPECT_FALSE(clsTreatMoney::TM_IsRecalculated(2004, 2));

    // No transaction is left open: once the fault is gone the month can be marked.
    run(QStringLiteral("DROP TRIGGER fail_Receipt_UPDATE"));
    EXPECT_TRUE(clsTreatMoney::TM_MarkRecalculated(2004, 2));
    EXPECT_TRUE(clsTreatMoney::TM_IsRecalculated(2004, 2));
}

// Month 13 and month 0 give false even though a month without receipts otherwise reads as true.
// With the connection reset to a default QSqlDatabase, both functions give false instead of
// failing.
TEST_F(TreatMoneyMark, ImpossibleMonthOrMissingConnectionIsFalse) {
    EXPECT_FALSE(clsTreatMoney::TM_IsRecalculated(2004, 13));
    EXPECT_FALSE(clsTreatMoney::TM_MarkRecalculated(2004, 0));
    modGlobal::cnMaster = QSqlDatabase();
    EXPECT_FALSE(clsTreatMoney::TM_IsRecalculated(2004, 2));
    EXPECT_FALSE(clsTreatMoney::TM_MarkRecalculated(2004, 2));
}

// With the Receipt table gone, the query fails, and a failed query counts as false for both
// functions rather than as an empty, already recalculated month.
TEST_F(TreatMoneyMark, MissingReceiptTableIsFalse) {
    run(QStringLiteral("DROP TABLE Receipt"));
    EXPECT_FALSE(clsTreatMoney::TM_IsRecalculated(2004, 2));
    EXPECT_FALSE(clsTreatMoney::TM_MarkRecalculated(2004, 2));
}
