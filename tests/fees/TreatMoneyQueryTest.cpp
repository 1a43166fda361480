/*
 * Checks the read-only clsTreatMoney queries over Receipt rows: a period list with sums, the first
 * and last visit in a range, one visit's amounts and key, a day's summary with payer labels, the
 * span of the latest visits and the largest key. Rows are written through paid(), which fills the
 * three counted amounts, the fund share, the type code and the outstanding amount. Grids are
 * compared through cells() as one '|'-joined string per row. Each test also pins the return code
 * and what happens to the outputs when there is no row, or when the connection or table is gone.
 */
#include "FeeClinicFixture.h"

#include <algorithm>

// Read-only questions about the receipts.
class TreatMoneyQuery : public FeeClinic {
protected:
    // A receipt with its three counted amounts, the fund share and the outstanding amount.
    qint64 paid(qint32 pk, const QString& date, const QVariant& bonin, const QVariant& cheongGu,
                const QVariant& general, const QVariant& handicap = 0,
                const QVariant& calcuType = QStringLiteral("1"), const QVariant& misu = 0) {
        // handicap is the fund share; Null may be passed for any column to test how Nulls are
        // counted.
        return insert(QStringLiteral("INSERT INTO Receipt (Customer_PK, TxDate, Bonin_Money, "
                                     "CheongGu_Money, General_Money, Handicap_Money, Calcu_Type, "
                                     "MisuMoney) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {pk, date, bonin, cheongGu, general, handicap, calcuType, misu});
    }

    // Writes Null as <null> and dates in ISO form, so that whole rows compare as plain strings.
    static QStringList cells(const GridArray& x) {
        QStringList out;
        for (int r = 0; r < x.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < x.colCount(); ++c) {
                const QVariant& v = x.value(r, c);
                row << (v.isNull()                       ? QStringLiteral("<null>")
                        : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                         : v.toString());
            }
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
};

// Only rows with Bonin, CheongGu or General money are listed, so the 750 fund-share row is left
// out. The columns are date, 외래, total, CheongGu, then Bonin + General twice: for 03-12, 1500 +
// 3000 + 500 = 5000, CheongGu 3000 and 1500 + 500 = 2000. Null counts as 0, so 03-31 gives
// 2000/2000/0/0. The sums 10000/5000/5000/5000 add these columns over the three rows.
TEST_F(TreatMoneyQuery, CalcuPeriodListsVisitsWithMoney) {
    paid(1, "2004-03-12", 1500, 3000, 500);
    paid(1, "2004-03-05", 0, 0, 3000);
    paid(1, "2004-03-07", 0, 0, 0, 750);  // only a fund share: not a visit with money
    paid(1, "2004-04-01", 1500, 3000, 0); // after the period
    paid(2, "2004-03-06", 1500, 3000, 0); // another patient
    paid(1, "2004-03-31", QVariant(), 2000, QVariant());

    // The 3 × 2 shape is replaced; the result has six columns, even with no rows.
    GridArray x(3, 2);
    qint32 total = -1, bohumja = -1, bonin = -1, gongJae = -1;
    EXPECT_EQ(clsTreatMoney::TM_CalcuPeriod(db(), 1, day("2004-03-01"), day("2004-03-31"), x, total,
                                            bohumja, bonin, gongJae),
              0);
    EXPECT_EQ(cells(x), (QStringList{"2004-03-05|외래|3000|0|3000|3000",
                                     "2004-03-12|외래|5000|3000|2000|2000",
                                     "2004-03-31|외래|2000|2000|0|0"}));
    EXPECT_EQ((QList<qint32>{total, bohumja, bonin, gongJae}),
              (QList<qint32>{10000, 5000, 5000, 5000}));

    // One day's period, both ends included.
    EXPECT_EQ(clsTreatMoney::TM_CalcuPeriod(db(), 1, day("2004-03-05"), day("2004-03-05"), x, total,
                                            bohumja, bonin, gongJae),
              0);
    EXPECT_EQ(cells(x), QStringList{"2004-03-05|외래|3000|0|3000|3000"});
    EXPECT_EQ((QList<qint32>{total, bohumja, bonin, gongJae}),
              (QList<qint32>{3000, 0, 3000, 3000}));

    // A start after the end: nothing.
    EXPECT_EQ(clsTreatMoney::TM_CalcuPeriod(db(), 1, day("2004-03-31"), day("2004-03-01"), x, total,
                                            bohumja, bonin, gongJae),
              0);
    EXPECT_EQ(x.rowCount(), 0);
    EXPECT_EQ(x.colCount(), 6);
    EXPECT_EQ((QList<qint32>{total, bohumja, bonin, gongJae}), (QList<qint32>{0, 0, 0, 0}));

    // A failed query: -1, and the list and sums are emptied all the same.
    x.redim(2, 2);
    total = 5;
    run(QStringLiteral("DROP TABLE Receipt"));
    EXPECT_EQ(clsTreatMoney::TM_CalcuPeriod(db(), 1, day("2004-03-01"), day("2004-03-31"), x, total,
                                            bohumja, bonin, gongJae),
              -1);
    EXPECT_EQ(x.rowCount(), 0);
    EXPECT_EQ(total, 0);
}

// Returns 1 with the earliest and latest dates in the range that carry money. 03-01 holds only a
// fund share and 04-02 lies outside the range, so the answer is 03-03 to 03-25. With no such visit
// it returns 0 and leaves both dates as they were; an invalid connection gives -1.
TEST_F(TreatMoneyQuery, VisitedPeriod) {
    paid(1, "2004-03-12", 1500, 0, 0);
    paid(1, "2004-03-03", 0, 0, 3000);
    paid(1, "2004-03-01", 0, 0, 0, 750);
    paid(1, "2004-03-25", 0, 200, 0);
    paid(1, "2004-04-02", 100, 0, 0);

    QDate first(1999, 1, 1), last(1999, 1, 2);
    EXPECT_EQ(clsTreatMoney::TM_GetVisitedPeriod(db(), 1, day("2004-03-01"), day("2004-03-31"),
                                                 first, last),
              1);
    EXPECT_EQ(first, day("2004-03-03"));
    EXPECT_EQ(last, day("2004-03-25"));

    first = QDate(1999, 1, 1);
    last = QDate(1999, 1, 2);
    EXPECT_EQ(clsTreatMoney::TM_GetVisitedPeriod(db(), 2, day("2004-03-01"), day("2004-03-31"),
                                                 first, last),
              0);
    EXPECT_EQ(clsTreatMoney::TM_GetVisitedPeriod(db(), 1, day("2004-03-01"), day("2004-03-02"),
                                                 first, last),
              0);
    EXPECT_EQ(first, QDate(1999, 1, 1));
    EXPECT_EQ(last, QDate(1999, 1, 2));

    EXPECT_EQ(clsTreatMoney::TM_GetVisitedPeriod(QSqlDatabase(), 1, day("2004-03-01"),
                                                 day("2004-03-31"), first, last),
              -1);
}

TEST_F(TreatMoneyQuery, InfoAndReceiptKeyOfAVisit) {
    const qint64 key = insert(
        QStringLiteral("INSERT INTO Receipt (Customer_PK, TxDate, Bonin_Money, CheongGu_Money, "
                       "Handicap_Money, General_Money, HandWrite, Calcu_NotAdd, Calcu_Add, "
                       "Calcu_Type) VALUES (1, '2004-03-10', 1500, 3000, 750, 2000, 1, 10000, "
                       "4000, '8')"));
    // Two rows share 03-10; the outputs below come from the first one inserted, not from this
    // later one with Bonin_Money 5.
    insert(QStringLiteral("INSERT INTO Receipt (Customer_PK, TxDate, Bonin_Money) VALUES "
                          "(1, '2004-03-10', 5)"));
    insert(QStringLiteral("INSERT INTO Receipt (Customer_PK, TxDate, Bonin_Money, "
                          "CheongGu_Money, Handicap_Money, General_Money, HandWrite, "
                          "Calcu_NotAdd, Calcu_Add, Calcu_Type) VALUES (1, '2004-03-11', NULL, "
                          "NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));

    float bonin = -1, cheongGu = -1, handicap = -1, general = -1, notAdd = -1, add = -1;
    bool handWrite = false;
    QString type = QStringLiteral("x");
    ASSERT_TRUE(clsTreatMoney::TM_GetInfo(db(), 1, day("2004-03-10"), bonin, cheongGu, handicap,
                                          general, handWrite, notAdd, add, type));
    EXPECT_EQ((QList<float>{bonin, cheongGu, handicap, general, notAdd, add}),
              (QList<float>{1500, 3000, 750, 2000, 10000, 4000}));
    EXPECT_TRUE(handWrite);
    EXPECT_EQ(type, QStringLiteral("8"));

    // Nulls: amounts 0, the type empty, the hand-written flag as the caller had it.
    ASSERT_TRUE(clsTreatMoney::TM_GetInfo(db(), 1, day("2004-03-11"), bonin, cheongGu, handicap,
                                          general, handWrite, notAdd, add, type));
    EXPECT_EQ((QList<float>{bonin, cheongGu, handicap, general, notAdd, add}),
              (QList<float>{0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(handWrite);
    EXPECT_EQ(type, QString());

    // No row, or no connection: false and the outputs as they were.
    bonin = 7;
    type = QStringLiteral("x");
    EXPECT_FALSE(clsTreatMoney::TM_GetInfo(db(), 1, day("2004-03-12"), bonin, cheongGu, handicap,
                                           general, handWrite, notAdd, add, type));
    EXPECT_FALSE(clsTreatMoney::TM_GetInfo(QSqlDatabase(), 1, day("2004-03-10"), bonin, cheongGu,
                                           handicap, general, handWrite, notAdd, add, type));
    EXPECT_EQ(bonin, 7);
    EXPECT_EQ(type, QStringLiteral("x"));

    // When found, the key lookup returns 0 with the key of the first 03-10 row. It returns -1 when
    // no row matches and -2 on an invalid connection; on both failures the key is reset to 0
    // rather than left alone.
    qint32 receiptKey = -5;
    EXPECT_EQ(clsTreatMoney::TM_GetReceiptPKByCustAndTxDate(db(), 1, day("2004-03-10"), receiptKey),
              0);
    EXPECT_EQ(receiptKey, key);
    EXPECT_EQ(clsTreatMoney::TM_GetReceiptPKByCustAndTxDate(db(), 1, day("2004-03-12"), receiptKey),
              -1);
    EXPECT_EQ(receiptKey, 0);
    receiptKey = -5;
    EXPECT_EQ(clsTreatMoney::TM_GetReceiptPKByCustAndTxDate(QSqlDatabase(), 1, day("2004-03-10"),
                                                            receiptKey),
              -2);
    EXPECT_EQ(receiptKey, 0);
}

// Each type code gets its own patient on one day. Null, empty and '0' all read as 일반, while codes
// outside the table, including lowercase a and b, read as 확인요망, so the match is case-sensitive.
TEST_F(TreatMoneyQuery, DaySummaryWithCategoryLabels) {
    struct Label {
        QVariant code;
        const char* label;
    };
    const Label labels[] = {
        {QVariant(), "일반"}, {QVariant(QStringLiteral("")), "일반"},
        {"0", "일반"},        {"1", "정률"},
        {"2", "정액"},        {"3", "1종"},
        {"4", "2종"},         {"5", "경로우대"},
        {"6", "공상"},        {"8", "2종장애"},
        {"9", "행려"},        {"A", "비청구"},
        {"B", "자보"},        {"C", "산재"},
        {"7", "확인요망"},    {"a", "확인요망"},
        {"b", "확인요망"},    {"XY", "확인요망"},
    };
    QStringList expected;
    qint32 pk = 100;
    for (const Label& l : labels) {
        paid(pk, "2004-03-10", 1000, 0, 0, 0, l.code);
        // Row layout: patient key, Bonin, CheongGu, General, label, outstanding amount.
        expected << QStringLiteral("%1|1000|0|0|%2|0").arg(pk).arg(QString::fromUtf8(l.label));
        pk -= 1; // inserted in falling key order: the list comes in patient-key order
    }
    std::reverse(expected.begin(), expected.end());

    GridArray x;
    ASSERT_TRUE(clsTreatMoney::TM_GetTreatMoneySummaryByDate(db(), day("2004-03-10"), x));
    EXPECT_EQ(cells(x), expected);

    // A row is listed when it has Bonin, CheongGu, General or outstanding money: patient 3, with
    // only 500 outstanding, appears, while patient 2, with only the 750 fund share, does not. A
    // Null Bonin shows as <null> here, not 0.
    run(QStringLiteral("DELETE FROM Receipt"));
    paid(3, "2004-03-10", 0, 0, 0, 0, "1", 500);                      // only outstanding money
    paid(1, "2004-03-10", QVariant(), 3000, 200, 0, "4", QVariant()); // Null amounts
    paid(2, "2004-03-10", 0, 0, 0, 750, "8", 0);                      // nothing counted
    paid(4, "2004-03-11", 1000, 0, 0);                                // another day
    ASSERT_TRUE(clsTreatMoney::TM_GetTreatMoneySummaryByDate(db(), day("2004-03-10"), x));
    EXPECT_EQ(cells(x), (QStringList{"1|<null>|3000|200|2종|0", "3|0|0|0|정률|500"}));

    // A failed query leaves the list as it was.
    EXPECT_FALSE(
        clsTreatMoney::TM_GetTreatMoneySummaryByDate(QSqlDatabase(), day("2004-03-10"), x));
    EXPECT_EQ(x.rowCount(), 2);
}

// For n, start is the date of the nth most recent receipt with money above 0, and end is the
// latest such date. Receipts on 03-01, 05, 09, 12 and 20 give 03-09 to 03-20 for n = 3, and the
// fund-share and negative rows do not count. With n = 0, or an n past the number of receipts,
// start reaches back to 03-01.
TEST_F(TreatMoneyQuery, FirstVisitedSpansTheLatestVisits) {
    paid(1, "2004-03-01", 1000, 0, 0);
    paid(1, "2004-03-05", 0, 1000, 0);
    paid(1, "2004-03-09", 0, 0, 1000);
    paid(1, "2004-03-12", 1000, 0, 0);
    paid(1, "2004-03-20", 1000, 0, 0);
    paid(1, "2004-03-25", 0, 0, 0, 750); // no money above 0
    paid(1, "2004-03-26", -100, 0, -5);  // none above 0 either
    paid(2, "2004-03-30", 1000, 0, 0);

    QDate start, end;
    EXPECT_EQ(clsTreatMoney::TM_GetFirstVisited(db(), 1, 3, start, end), 0);
    EXPECT_EQ(start, day("2004-03-09"));
    EXPECT_EQ(end, day("2004-03-20"));
    EXPECT_EQ(clsTreatMoney::TM_GetFirstVisited(db(), 1, 0, start, end), 0);
    EXPECT_EQ(start, day("2004-03-01"));
    EXPECT_EQ(end, day("2004-03-20"));
    EXPECT_EQ(clsTreatMoney::TM_GetFirstVisited(db(), 1, 50, start, end), 0);
    EXPECT_EQ(start, day("2004-03-01"));

    // Two receipts of one day count twice.
    paid(1, "2004-03-20", 0, 0, 500);
    EXPECT_EQ(clsTreatMoney::TM_GetFirstVisited(db(), 1, 3, start, end), 0);
    EXPECT_EQ(start, day("2004-03-12"));
    EXPECT_EQ(end, day("2004-03-20"));

    start = QDate(1999, 1, 1);
    end = QDate(1999, 1, 2);
    // No qualifying receipt gives -1, and a negative n or an invalid connection gives -2; neither
    // touches start or end.
    EXPECT_EQ(clsTreatMoney::TM_GetFirstVisited(db(), 3, 3, start, end), -1);
    EXPECT_EQ(clsTreatMoney::TM_GetFirstVisited(db(), 1, -1, start, end), -2);
    EXPECT_EQ(clsTreatMoney::TM_GetFirstVisited(QSqlDatabase(), 1, 3, start, end), -2);
    EXPECT_EQ(start, QDate(1999, 1, 1));
    EXPECT_EQ(end, QDate(1999, 1, 2));
}

// Returns the largest Receipt key, even when that row carries no money, and 0 on an empty table.
// On an invalid connection or a dropped table it returns -1 and resets max to 0.
TEST_F(TreatMoneyQuery, MaxCount) {
    qint32 max = -1;
    EXPECT_EQ(clsTreatMoney::TM_GetMaxCount(db(), max), 0);
    EXPECT_EQ(max, 0);
    paid(1, "2004-03-01", 1000, 0, 0);
    const qint64 last = paid(1, "2004-03-02", 0, 0, 0);
    EXPECT_EQ(clsTreatMoney::TM_GetMaxCount(db(), max), 0);
    EXPECT_EQ(max, last);
    max = -1;
    EXPECT_EQ(clsTreatMoney::TM_GetMaxCount(QSqlDatabase(), max), -1);
    EXPECT_EQ(max, 0);
    max = -1;
    run(QStringLiteral("DROP TABLE Receipt"));
    EXPECT_EQ(clsTreatMoney::TM_GetMaxCount(db(), max), -1);
    EXPECT_EQ(max, 0);
}
