/*
 * Tests clsInsuJunYongData on the fixture's clinic-codes database: reading one row into seven
 * outputs, listing rows, and appending a row. The lookup test prefills every output with junk and
 * checks that each one is overwritten, whether the row is found (1), missing (0) or the connection
 * is invalid (-1). The second test lists rows with and without hidden ones. It then appends a row
 * holding apostrophes and reads it back through the same lookup to confirm the round trip.
 */
#include "FeeScheduleFixture.h"
#include "platform/SqlUtil.h"
#include "reference/clsInsuJunYongData.h"

#include <gtest/gtest.h>

namespace {
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

TEST(clsInsuJunYongData, InfoResetsEveryOutputFirst) {
    FeeScheduleFixture fx;
    struct Case {
        const char* name;
        QSqlDatabase cn;
        qint32 serial;
        int result;
        QString fields; // name|sanchul|12gubun|hang|mok|danga|invisible
    };
    const Case cases[] = {
        {"visible row", fx.insuUsPx(), 1, 1, u("부항|부항술|2|04|01|1200|0")},
        {"hidden row is still returned", fx.insuUsPx(), 2, 1, u("숨김|숨김명|1|01|02|300|1")},
        {"Null columns", fx.insuUsPx(), 3, 1, u("Null 준용|||||0|0")},
        {"invisible text other than 0 and 1", fx.insuUsPx(), 4, 1, u("기타|기타명|2|04|03|10|0")},
        {"missing serial clears prefilled outputs", fx.insuUsPx(), 99, 0, "|||||0|0"},
        {"database failure clears them too", QSqlDatabase(), 1, -1, "|||||0|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The raw treatment lines prefill the analogous name with 140 blanks.
        QString name = "x", sanchul = QString(140, QLatin1Char(' ')), gubun = "x", hang = "x",
                mok = "x";
        qint32 danga = 5;
        bool invisible = true;
        // The outputs are compared as one pipe-joined string so a mismatch shows all seven at
        // once. Danga and the invisible flag are printed as numbers, so a cleared row reads
        // |||||0|0.
        EXPECT_EQ(clsInsuJunYongData().GetJunYongInfo(c.cn, c.serial, name, sanchul, gubun, hang,
                                                      mok, danga, invisible),
                  c.result);
        EXPECT_EQ(QStringList({name, sanchul, gubun, hang, mok, QString::number(danga),
                               QString::number(invisible ? 1 : 0)})
                      .join(QLatin1Char('|')),
                  c.fields);
    }
}

TEST(clsInsuJunYongData, ListAndAppend) {
    FeeScheduleFixture fx;
    const clsInsuJunYongData jy;
    auto serials = [](QSqlQuery& q) {
        QStringList s;
        while (q.next())
            s << SqlUtil::text(SqlUtil::field(q, QStringLiteral("JY_Serial")));
        return s.join(QLatin1Char(','));
    };
    QSqlQuery list(fx.insuUsPx());
    ASSERT_TRUE(list.exec(QStringLiteral("SELECT 1")));
    // The list passed in is already open on SELECT 1, so MakeJunYongSugaList must reopen it.
    // Without the third argument only the visible row comes back; with true all four do.
    ASSERT_TRUE(jy.MakeJunYongSugaList(fx.insuUsPx(), list));
    EXPECT_EQ(serials(list), QStringLiteral("1")); // hidden, Null and "x" rows left out
    ASSERT_TRUE(jy.MakeJunYongSugaList(fx.insuUsPx(), list, true));
    EXPECT_EQ(serials(list), QStringLiteral("1,2,3,4"));
    EXPECT_FALSE(jy.MakeJunYongSugaList(QSqlDatabase(), list));

    EXPECT_EQ(jy.AppendNewJunYong(fx.insuUsPx(), "O'Name", "Sanchul's", "1", "0'4", "01", 4500), 1);
    // AppendNewJunYong returns only a status, so the new row's serial is read back as the largest
    // JY_Serial in t_JunYong.
    const qint32 serial = static_cast<qint32>(
        SqlUtil::scalar(fx.insuUsPx(), QStringLiteral("SELECT max(JY_Serial) FROM t_JunYong"))
            .toInt());
    QString name, sanchul, gubun, hang, mok;
    qint32 danga = 0;
    bool invisible = true;
    ASSERT_EQ(
        jy.GetJunYongInfo(fx.insuUsPx(), serial, name, sanchul, gubun, hang, mok, danga, invisible),
        1);
    EXPECT_EQ(QStringList({name, sanchul, gubun, hang, mok}).join(QLatin1Char('|')),
              QStringLiteral("O'Name|Sanchul's|1|0'4|01"));
    EXPECT_EQ(danga, 4500);
    EXPECT_FALSE(invisible);
    // The flag is also checked in the table itself, apart from the boolean that GetJunYongInfo
    // gives back.
    EXPECT_EQ(SqlUtil::scalar(
                  fx.insuUsPx(),
                  QStringLiteral("SELECT JY_Invisible FROM t_JunYong WHERE JY_Serial=?"), {serial})
                  .toString(),
              QStringLiteral("0"));
    // An invalid connection makes the append report -1, distinct from the 1 of a stored row.
    EXPECT_EQ(jy.AppendNewJunYong(QSqlDatabase(), "a", "b", "1", "01", "01", 1), -1);
}
