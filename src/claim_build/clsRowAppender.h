#pragma once

#include "platform/FileCause.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

class SqlTransaction;

// Appends rows to one table with a single prepared INSERT, for the steps that write many rows.
// Values are bound by placeholder name: QtSql binds a named value several times faster than a
// positional one, which matters at a hundred thousand rows. A row the table refuses is skipped
// and counted; the rows before and after it are written, and the first refusal's cause is kept
// so that the step can report it.
class clsRowAppender {
public:
    clsRowAppender(QSqlDatabase db, const QString& table, const QStringList& columns);

    // Prepares the INSERT; false when the table (or one of the columns) cannot be written.
    bool prepare();

    // Writes one row, its values in the order of the columns. False when it was refused.
    bool add(const QVariantList& values);

    qsizetype written() const { return m_written; }
    qsizetype refused() const { return m_refused; }
    // Why the INSERT could not be prepared or the first row was refused (the database's file
    // and the driver's text, with the kind SQLite's code tells of); empty while nothing failed.
    const FileCause::Cause& failure() const { return m_failure; }

    // Ends a step's writes through the appenders inside transaction: commits what was written
    // and gives why the step's rows are not all there (the first refused row, else the failed
    // commit); empty when every row was written and committed.
    static FileCause::Cause finish(SqlTransaction& transaction,
                                   std::initializer_list<const clsRowAppender*> appenders);

private:
    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QStringList m_placeholders;
    QSqlQuery m_insert;
    bool m_prepared = false;
    qsizetype m_written = 0;
    qsizetype m_refused = 0;
    FileCause::Cause m_failure;
};
