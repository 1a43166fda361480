#include "platform/BTreeRoom.h"
#include "platform/SqlUtil.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// The figures SQLite stores for one b-tree of db: its cells, their payloads and its pages.
struct Stored {
    BTreeRoom::Cells cells;
    qint64 pages = 0;
};

Stored stored(QSqlDatabase db, const QString& tree) {
    Stored s;
    QSqlQuery q(db);
    EXPECT_TRUE(SqlUtil::select(q,
                                "SELECT SUM(CASE WHEN pagetype = 'leaf' THEN ncell ELSE 0 END), "
                                "SUM(CASE WHEN pagetype <> 'internal' THEN payload ELSE 0 END), "
                                "MAX(mx_payload), COUNT(*) FROM dbstat WHERE name = ?",
                                {tree}));
    EXPECT_TRUE(q.next());
    s.cells = {SqlUtil::number(q.value(0)), SqlUtil::number(q.value(1)),
               SqlUtil::number(q.value(2))};
    s.pages = SqlUtil::number(q.value(3));
    return s;
}

enum class Order { Appended, Shuffled };

} // namespace

// The pages counted for a table and its index are never fewer than SQLite takes for them, whatever
// the records' sizes and however the rows come: appended in key order, or inserted anywhere, and
// then each grown where it stands (as the claim number stamped on every row grows it). Where the
// records are alike, the count stays within about twice what SQLite took.
TEST(BTreeRoom, NeverFewerPagesThanSQLiteTakesForAnyRecordSize) {
    const struct {
        const char* name;
        int rows;
        int shortest; // bytes of each row's text, drawn evenly between these
        int longest;
        int longShare; // of every hundred rows, how many take a text of longText bytes instead
        int longText;
        Order order;
        int grow;        // bytes each row grows by afterwards (0: not grown)
        double maxRatio; // counted pages over SQLite's (0: not held)
    } cases[] = {
        {"tiny records appended", 20000, 5, 20, 0, 0, Order::Appended, 0, 1.6},
        {"tiny records appended, then grown", 20000, 5, 20, 0, 0, Order::Appended, 10, 2.0},
        {"tiny records anywhere, then grown", 20000, 5, 20, 0, 0, Order::Shuffled, 10, 2.0},
        {"claim lines appended, then grown", 10000, 150, 320, 0, 0, Order::Appended, 10, 2.0},
        {"about a kilobyte, three to a page, anywhere", 3000, 1000, 1100, 0, 0, Order::Shuffled, 10,
         2.0},
        {"just over half a page, one to a page", 2000, 2040, 2100, 0, 0, Order::Appended, 32, 1.3},
        {"just under half a page, two to a page, anywhere", 2000, 1990, 2010, 0, 0, Order::Shuffled,
         32, 2.0},
        {"nearly a page", 1000, 3900, 4050, 0, 0, Order::Appended, 10, 2.0},
        // Where a few records are far larger than the rest, or run over the leaf's limit by
        // little, the count holds as a bound only.
        {"over the leaf's limit: one overflow page", 1000, 4100, 7000, 0, 0, Order::Appended, 10,
         0},
        {"many overflow pages", 300, 20000, 30000, 0, 0, Order::Shuffled, 10, 1.6},
        {"short records among a few of two kilobytes", 5000, 40, 80, 5, 2100, Order::Shuffled, 10,
         0},
        {"short records among a few overflowing ones", 5000, 40, 80, 2, 9000, Order::Appended, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase t;
        const bool shuffled = c.order == Order::Shuffled;
        t.exec(shuffled ? "CREATE TABLE t (k INTEGER PRIMARY KEY, a INTEGER, b TEXT)"
                        : "CREATE TABLE t (a INTEGER, b TEXT)");
        // Index entries come in no order of their keys.
        t.exec("CREATE INDEX t_a ON t (a)");
        std::mt19937 random(1234);
        std::vector<int> keys(static_cast<size_t>(c.rows));
        for (int i = 0; i < c.rows; ++i)
            keys[static_cast<size_t>(i)] = i + 1;
        if (shuffled)
            std::shuffle(keys.begin(), keys.end(), random);
        ASSERT_TRUE(SqlUtil::exec(t.db(), "BEGIN"));
        QSqlQuery insert(t.db());
        ASSERT_TRUE(insert.prepare(shuffled ? "INSERT INTO t (k, a, b) VALUES (?, ?, ?)"
                                            : "INSERT INTO t (a, b) VALUES (?, ?)"));
        std::uniform_int_distribution<int> length(c.shortest, c.longest);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> value(0, 1000000);
        for (int key : keys) {
            const int n = percent(random) < c.longShare ? c.longText : length(random);
            if (shuffled)
                insert.addBindValue(key);
            insert.addBindValue(value(random));
            insert.addBindValue(QString(n, QLatin1Char('a' + key % 26)));
            ASSERT_TRUE(insert.exec());
        }
        insert.finish();
        ASSERT_TRUE(SqlUtil::exec(t.db(), "COMMIT"));

        const BTreeRoom room(4096, 0);
        const Stored table = stored(t.db(), "t");
        const Stored index = stored(t.db(), "t_a");
        ASSERT_EQ(table.cells.count, c.rows);
        const auto hold = [&](const char* what, qint64 counted, qint64 took, double maxRatio) {
            const double ratio = static_cast<double>(counted) / static_cast<double>(took);
            std::printf("[  PAGES   ] %-50s %-8s counted %6lld, SQLite took %6lld: %.2f\n", c.name,
                        what, static_cast<long long>(counted), static_cast<long long>(took), ratio);
            EXPECT_GE(counted, took) << what;
            if (maxRatio > 0) {
                EXPECT_LE(ratio, maxRatio) << what;
            }
        };
        const BTreeRoom::Filling filling =
            shuffled ? BTreeRoom::Filling::Rebalanced : BTreeRoom::Filling::Appended;
        hold("table", room.Pages(BTreeRoom::Kind::Table, table.cells, filling), table.pages,
             c.maxRatio);
        hold("index",
             room.Pages(BTreeRoom::Kind::Index, index.cells, BTreeRoom::Filling::Rebalanced),
             index.pages, 0);
        if (c.grow > 0) {
            ASSERT_TRUE(SqlUtil::exec(
                t.db(), QStringLiteral("UPDATE t SET b = b || '%1'").arg(QString(c.grow, 'g'))));
            BTreeRoom::Cells grown = table.cells;
            grown.payload += grown.count * c.grow;
            grown.largest += c.grow;
            hold("grown", room.Pages(BTreeRoom::Kind::Table, grown, BTreeRoom::Filling::Rebalanced),
                 stored(t.db(), "t").pages, c.maxRatio);
        }
    }
}

TEST(BTreeRoom, AnEmptyTreeIsItsRootAndLargerPagesHoldMore) {
    const BTreeRoom small(4096, 0);
    EXPECT_EQ(small.Pages(BTreeRoom::Kind::Table, {}, BTreeRoom::Filling::Appended), 1);
    EXPECT_EQ(small.Pages(BTreeRoom::Kind::Index, {}, BTreeRoom::Filling::Rebalanced), 1);
    const BTreeRoom::Cells cells{10000, 10000 * 300, 400};
    const BTreeRoom large(65536, 0);
    EXPECT_LT(large.Pages(BTreeRoom::Kind::Table, cells, BTreeRoom::Filling::Appended) * 16,
              small.Pages(BTreeRoom::Kind::Table, cells, BTreeRoom::Filling::Appended) * 2);
    // Bytes each page keeps for itself leave less room for the cells.
    const BTreeRoom reserved(4096, 1024);
    EXPECT_GT(reserved.Pages(BTreeRoom::Kind::Table, cells, BTreeRoom::Filling::Appended),
              small.Pages(BTreeRoom::Kind::Table, cells, BTreeRoom::Filling::Appended));
}
