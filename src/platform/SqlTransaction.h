#pragma once

#include "FileCause.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// All-or-nothing work on one connection: rolls back unless commit() succeeded.
class SqlTransaction {
public:
    explicit SqlTransaction(QSqlDatabase db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    bool active() const { return m_active; }
    bool commit();
    void rollback();

    // Why the transaction could not begin or commit, as the driver said it then. The rollback
    // that follows a failed commit is the connection's latest statement, so the connection's own
    // lastError() may tell of the rollback ("cannot rollback - no transaction is active") instead.
    QSqlError lastError() const { return m_error; }
    // The same as SqlUtil::failure gives it, with its kind: the database file's name and the
    // driver's text.
    FileCause::Cause failure() const;
    // Its text.
    QString cause() const;

private:
    QSqlDatabase m_db;
    bool m_active = false;
    QSqlError m_error;
};
