#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

// The reading and failure text that the completion steps of the claim builder share. A step that
// cannot do its work names the database file and the driver's own words, so that the clerk (and
// whoever the clerk calls) can tell a locked file from a damaged one. Nothing here shows a message.
class StepSql {
public:
    enum class Outcome { Row, NoRow, Failed };

    // "<file name>: <text>", the file name taken from the connection's database name.
    static QString Cause(const QSqlDatabase& db, const QString& text);
    static QString Cause(const QSqlDatabase& db, const QSqlError& error);
    // The cause of a failed query on db.
    static QString Cause(const QSqlDatabase& db, const QSqlQuery& query);
    // The cause of a failed transaction (begin, commit) on db: the connection's last error.
    static QString Cause(const QSqlDatabase& db);

    // Every row of a read-only statement. False, with the cause, when the connection is not open
    // or the statement cannot be prepared, run or stepped to its end (rows are then empty).
    static bool ReadAll(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                        QList<QSqlRecord>& rows, QString& cause);

    // The first row of a read-only statement: Failed, with the cause, as ReadAll fails.
    static Outcome First(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                         QSqlRecord& row, QString& cause);
};
