#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// Appends rows to one table with a single prepared INSERT, for the steps that write many rows.
// Values are bound by placeholder name: QtSql binds a named value several times faster than a
// positional one, which matters at a hundred thousand rows. A row the table refuses is skipped
// and counted; the rows before and after it are written.
class clsRowAppender {
public:
    clsRowAppender(QSqlDatabase db, const QString& table, const QStringList& columns);

    // Prepares the INSERT; false when the table (or one of the columns) cannot be written.
    bool prepare();

    // Writes one row, its values in the order of the columns. False when it was refused.
    bool add(const QVariantList& values);

    qsizetype written() const { return m_written; }
    qsizetype refused() const { return m_refused; }

private:
    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QStringList m_placeholders;
    QSqlQuery m_insert;
    bool m_prepared = false;
    qsizetype m_written = 0;
    qsizetype m_refused = 0;
};
