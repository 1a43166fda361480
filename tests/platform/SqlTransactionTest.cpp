#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

// A commit that fails keeps its own error: the rollback that follows it is no cause.
TEST(SqlTransaction, AFailedCommitTellsTheCommitsOwnError) {
    TempDatabase t;
    // Foreign keys are switched on outside any transaction, where SQLite takes the switch.
    ASSERT_TRUE(SqlUtil::exec(t.db(), QStringLiteral("PRAGMA foreign_keys=ON")));
    t.exec(QStringLiteral("CREATE TABLE Head (id INTEGER PRIMARY KEY);\n"
                          "CREATE TABLE Line (head INTEGER REFERENCES Head(id) DEFERRABLE "
                          "INITIALLY DEFERRED)"));
    SqlTransaction tr(t.db());
    ASSERT_TRUE(tr.active());
    // Checked only at the commit.
    ASSERT_TRUE(SqlUtil::exec(t.db(), QStringLiteral("INSERT INTO Line (head) VALUES (7)")));
    EXPECT_FALSE(tr.commit());
    EXPECT_FALSE(tr.active());
    EXPECT_TRUE(tr.lastError().text().contains(QStringLiteral("FOREIGN KEY constraint failed")))
        << tr.lastError().text().toStdString();
    EXPECT_TRUE(tr.cause().contains(QStringLiteral("FOREIGN KEY constraint failed")));
    EXPECT_FALSE(tr.cause().contains(QStringLiteral("rollback")));
    EXPECT_EQ(SqlUtil::scalar(t.db(), QStringLiteral("SELECT COUNT(*) FROM Line")).toInt(), 0);
}

// A disk that fills up at the commit: SQLite rolls the transaction back itself, so the
// transaction's own rollback finds none ("cannot rollback - no transaction is active") and would
// take the connection's last error.
TEST(SqlTransaction, ACommitOnAFullDiskIsToldAsAFullDisk) {
    SmallDisk disk(512 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system can be mounted here";
    QSqlDatabase db = SqlUtil::openSqlite(disk.file(QStringLiteral("history.db")));
    ASSERT_TRUE(db.isValid());
    // The page cache holds the whole transaction, so nothing is written before the commit.
    ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("PRAGMA cache_size=-65536")));
    ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("CREATE TABLE T (x BLOB)")));
    disk.fill(64 * 1024);
    {
        SqlTransaction tr(db);
        ASSERT_TRUE(tr.active());
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(SqlUtil::exec(db, QStringLiteral("INSERT INTO T VALUES (zeroblob(8192))")));
        EXPECT_FALSE(tr.commit());
        EXPECT_TRUE(tr.cause().contains(QStringLiteral("디스크 공간이 부족합니다")))
            << tr.cause().toStdString();
        EXPECT_TRUE(tr.cause().contains(disk.file(QStringLiteral("history.db"))));
        EXPECT_FALSE(tr.cause().contains(QStringLiteral("cannot rollback")));
        // What the connection itself tells by now is the rollback's failure.
        EXPECT_TRUE(db.lastError().text().contains(QStringLiteral("cannot rollback")))
            << db.lastError().text().toStdString();
    }
    disk.release();
    EXPECT_EQ(SqlUtil::scalar(db, QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    SqlUtil::closeAndRemove(db);
}
