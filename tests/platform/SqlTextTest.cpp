/*
 * Checks the SQL text helpers: SqlQuote doubles single quotes and leaves every other character as
 * it is, and SqlTemplate fills bracketed tokens with typed values.
 */
#include "platform/SqlTemplate.h"
#include "platform/modGeneralSQL.h"

#include <gtest/gtest.h>

TEST(SqlQuote, DoublesEverySingleQuoteAndNothingElse) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"O'Brien", "O''Brien"},
        {"''", "''''"},
        {"no quotes here", "no quotes here"},
        {"\"double\" stays", "\"double\" stays"},
        {"한'의원", "한''의원"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modGeneralSQL::SqlQuote(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
}

// [NAME] is filled in both places with the quotes its value needs doubled, and the template's own
// quotes stay around it; [STARTDATE] takes quotes from the date filler, giving '2004-02-29';
// [CUSTPK] becomes a bare 42.
TEST(SqlTemplate, FillsTypedValuesInOnePass) {
    const QString sql =
        SqlTemplate(QStringLiteral("SELECT * FROM t WHERE name='[NAME]' AND d>=[STARTDATE] "
                                   "AND pk=[CUSTPK] AND again='[NAME]' AND other=[UNKNOWN]"))
            .text(QStringLiteral("NAME"), QStringLiteral("A'[CUSTPK]"))
            .date(QStringLiteral("STARTDATE"), QDate(2004, 2, 29))
            .number(QStringLiteral("CUSTPK"), qint64(42))
            .str();
    // The value that contains a token is not rewritten; unknown tokens stay.
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM t WHERE name='A''[CUSTPK]' AND d>='2004-02-29' "
                                  "AND pk=42 AND again='A''[CUSTPK]' AND other=[UNKNOWN]"));
}

// The name is given here with its brackets, unlike in the test above, and only the upper-case
// token is filled.
TEST(SqlTemplate, TokensAreCaseSensitive) {
    const QString sql =
        SqlTemplate(QStringLiteral("[KEY] [key]")).number(QStringLiteral("[KEY]"), qint64(7)).str();
    EXPECT_EQ(sql, QStringLiteral("7 [key]"));
}
