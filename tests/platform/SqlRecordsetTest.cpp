#include "platform/SqlRecordset.h"

#include "platform/QtKorean.h"
#include "platform/SqlUtil.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The rows of the table as stored, "id|v" each.
QStringList stored(QSqlDatabase db) {
    QStringList out;
    QSqlQuery q(db);
    EXPECT_TRUE(SqlUtil::select(q, QStringLiteral("SELECT id, v FROM T ORDER BY id")));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
    return out;
}

// The rows of the view as shown, "v" each.
QStringList shown(const SqlRecordset& view) {
    QStringList out;
    for (int row = 0; row < view.rowCount(); ++row)
        out << view.value(row, QStringLiteral("v")).toString();
    return out;
}

} // namespace

// What the review grids tell of a read or an edit the database refused carries SQLite's own
// words (a trigger's, a missing table's), never Qt's sentence in the language of its translation;
// the view and the table stay as they were.
TEST(SqlRecordset, ARefusedReadOrEditIsToldInSqlitesOwnWordsAndChangesNothing) {
    const QtKorean korean;
    enum class Way { Open, OpenBrokenRow, Requery, Edit, Append, Delete };
    struct Case {
        const char* name;
        Way way;
        const char* setup; // what makes the database refuse, run after the view is open
        const char* sqlite;
    };
    const Case cases[] = {
        {"a view of a table that is gone", Way::Open, "DROP TABLE T", "no such table"},
        {"a view with a row that cannot be read", Way::OpenBrokenRow, "", "integer overflow"},
        {"a requery after the table is gone", Way::Requery, "DROP TABLE T", "no such table"},
        {"an edit in the grid a trigger refuses", Way::Edit,
         "CREATE TRIGGER no_edit BEFORE UPDATE ON T BEGIN SELECT RAISE(ABORT, 'month closed'); "
         "END",
         "month closed"},
        {"an appended row a trigger refuses", Way::Append,
         "CREATE TRIGGER no_add BEFORE INSERT ON T BEGIN SELECT RAISE(ABORT, 'month closed'); "
         "END",
         "month closed"},
        {"a deleted row a trigger refuses", Way::Delete,
         "CREATE TRIGGER no_delete BEFORE DELETE ON T BEGIN SELECT RAISE(ABORT, 'month "
         "closed'); END",
         "month closed"},
    };
    const QString query = QStringLiteral("SELECT rowid AS __rowid, id, v FROM T ORDER BY id");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase t;
        t.exec(QStringLiteral("CREATE TABLE T (id INTEGER PRIMARY KEY, v TEXT);\n"
                              "INSERT INTO T (v) VALUES ('a'), ('b');"));
        SqlRecordset view;
        ASSERT_TRUE(view.open(t.db(), query, {}, QStringLiteral("T")));
        const QStringList rowsBefore = stored(t.db());
        if (*c.setup)
            t.exec(QString::fromLatin1(c.setup));
        QString told;
        QObject::connect(&view, &SqlRecordset::writeFailed,
                         [&told](const QString& error) { told = error; });
        bool ok = true;
        switch (c.way) {
        case Way::Open:
            ok = view.open(t.db(), query, {}, QStringLiteral("T"));
            break;
        case Way::OpenBrokenRow:
            ok = view.open(t.db(),
                           QStringLiteral("SELECT rowid AS __rowid, id, CASE WHEN id=2 THEN "
                                          "abs(-9223372036854775807-1) ELSE v END AS v FROM T"),
                           {}, QStringLiteral("T"));
            break;
        case Way::Requery:
            ok = view.requery();
            break;
        case Way::Edit:
            ok = view.setData(view.index(0, view.fieldIndex(QStringLiteral("v"))),
                              QStringLiteral("z"));
            EXPECT_TRUE(QtKorean::inSqlitesWords(told, QLatin1String(c.sqlite)));
            break;
        case Way::Append:
            ok = view.appendRow({{QStringLiteral("v"), QStringLiteral("c")}});
            break;
        case Way::Delete:
            ok = view.deleteRow(0);
            break;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(QtKorean::inSqlitesWords(view.lastError(), QLatin1String(c.sqlite)));
        const bool readFailed =
            c.way == Way::Open || c.way == Way::OpenBrokenRow || c.way == Way::Requery;
        // A read that failed shows nothing; a refused write leaves the rows shown and stored.
        EXPECT_EQ(shown(view), readFailed ? QStringList() : QStringList({"a", "b"}));
        if (!readFailed) {
            EXPECT_EQ(stored(t.db()), rowsBefore);
        }
    }
}
