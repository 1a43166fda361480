#pragma once

#include "platform/SqlUtil.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>

// Readable failure output for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const QString& s : l)
        *os << " \"" << s.toStdString() << '"';
    *os << " }";
}

// A fresh main database and small helpers to put rows into it and read them back.
class RecordsFixture : public ::testing::Test {
protected:
    TempDatabase t{QStringLiteral("data/schema/master.sql")};
    QSqlDatabase db() const { return t.db(); }

    void run(const QString& sql, const QVariantList& binds = {}) {
        QString error;
        ASSERT_TRUE(SqlUtil::exec(db(), sql, binds, &error)) << error.toStdString();
    }

    qint64 insert(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(db());
        EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant& v : binds)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        return SqlUtil::lastInsertId(q);
    }

    qint64 count(const QString& sql, const QVariantList& binds = {}) {
        return SqlUtil::scalar(db(), sql, binds).toLongLong();
    }

    // Every row of a query, each row's cells joined by "|", Null written as "<null>".
    QStringList rows(const QString& sql, const QVariantList& binds = {}) {
        QStringList out;
        QSqlQuery q(db());
        EXPECT_TRUE(SqlUtil::select(q, sql, binds)) << sql.toStdString();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Fails every statement of the given kind on a table, so a test can break a routine half-way.
    void failOn(const QString& table, const QString& event, const QString& when = QString()) {
        run(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 %3 BEGIN SELECT "
                           "RAISE(ABORT, 'forced failure'); END")
                .arg(table, event, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when));
    }

    // A snapshot of several tables, to prove that a failed routine left everything as it was.
    QStringList snapshot(const QStringList& tables) {
        QStringList out;
        for (const QString& table : tables)
            out << table << rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        return out;
    }
};
