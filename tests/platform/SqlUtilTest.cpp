#include "platform/SqlUtil.h"
#include "platform/SqlTransaction.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(SqlUtil, BoundValuesFieldsByNameAndNullHelpers) {
    TempDatabase t;
    t.exec("CREATE TABLE Customer (Customer_PK INTEGER PRIMARY KEY AUTOINCREMENT, sn TEXT, "
           "Flag INTEGER, Rate REAL);");
    QSqlQuery ins(t.db());
    ASSERT_TRUE(ins.prepare("INSERT INTO Customer (sn, Flag, Rate) VALUES (?, ?, ?)"));
    ins.addBindValue(QStringLiteral("O'Neil; DROP TABLE Customer"));
    ins.addBindValue(-1);
    ins.addBindValue(QVariant());
    ASSERT_TRUE(ins.exec());
    const qint64 first = SqlUtil::lastInsertId(ins);
    ASSERT_TRUE(SqlUtil::exec(t.db(), "INSERT INTO Customer (sn) VALUES (?)", {QVariant()}));
    EXPECT_EQ(SqlUtil::scalar(t.db(), "SELECT max(Customer_PK) FROM Customer").toLongLong(),
              first + 1);

    QSqlQuery q(t.db());
    int count = 0;
    ASSERT_TRUE(
        SqlUtil::selectCounted(q, "SELECT * FROM Customer ORDER BY Customer_PK", {}, count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(SqlUtil::text(SqlUtil::field(q, "SN")),
              QStringLiteral("O'Neil; DROP TABLE Customer"));
    EXPECT_TRUE(SqlUtil::flag(SqlUtil::field(q, "flag")));
    EXPECT_EQ(SqlUtil::real(SqlUtil::field(q, "rate")), 0.0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(SqlUtil::text(SqlUtil::field(q, "sn")), QString());
    EXPECT_EQ(SqlUtil::number(SqlUtil::field(q, "Flag")), 0);
    EXPECT_FALSE(SqlUtil::flag(SqlUtil::field(q, "Flag")));
    EXPECT_FALSE(q.next());
    EXPECT_TRUE(SqlUtil::field(q, "NoSuchColumn").isNull());
    EXPECT_TRUE(SqlUtil::tableExists(t.db(), "customer"));
    EXPECT_EQ(SqlUtil::columns(t.db(), "Customer"),
              (QStringList{"Customer_PK", "sn", "Flag", "Rate"}));
}

TEST(SqlUtil, TransactionRollsBackUnlessCommitted) {
    TempDatabase t;
    t.exec("CREATE TABLE x (v INTEGER);");
    {
        SqlTransaction tr(t.db());
        ASSERT_TRUE(tr.active());
        ASSERT_TRUE(SqlUtil::exec(t.db(), "INSERT INTO x VALUES (1)"));
    }
    EXPECT_EQ(SqlUtil::scalar(t.db(), "SELECT count(*) FROM x").toInt(), 0);
    {
        SqlTransaction tr(t.db());
        ASSERT_TRUE(SqlUtil::exec(t.db(), "INSERT INTO x VALUES (1)"));
        EXPECT_TRUE(tr.commit());
    }
    EXPECT_EQ(SqlUtil::scalar(t.db(), "SELECT count(*) FROM x").toInt(), 1);
    QString error;
    EXPECT_FALSE(SqlUtil::exec(t.db(), "INSERT INTO nowhere VALUES (1)", {}, &error));
    EXPECT_FALSE(error.isEmpty());
}
