/*
 * Begins a transaction when constructed and ends it with one commit or rollback; the destructor
 * rolls back anything not committed. m_error keeps the driver's error from a failed begin or
 * commit, for failure().
 */
#include "SqlTransaction.h"

#include "SqlUtil.h"

SqlTransaction::SqlTransaction(QSqlDatabase db) : m_db(db) {
    // An invalid or closed connection gives an inactive transaction and no kept error.
    m_active = m_db.isValid() && m_db.isOpen() && m_db.transaction();
    if (!m_active && m_db.isValid())
        m_error = m_db.lastError();
}

SqlTransaction::~SqlTransaction() {
    rollback();
}

bool SqlTransaction::commit() {
    if (!m_active)
        return false;
    if (m_db.commit()) {
        m_active = false;
        return true;
    }
    // Kept before the rollback, whose own failure would take the connection's last error.
    m_error = m_db.lastError();
    // The rollback also marks it inactive, so the destructor does nothing more.
    rollback();
    return false;
}

void SqlTransaction::rollback() {
    if (m_active) {
        m_db.rollback();
        m_active = false;
    }
}

FileCause::Cause SqlTransaction::failure() const {
    // With no kept error, the connection's present state is reported.
    if (!m_error.isValid())
        return SqlUtil::failure(m_db);
    return SqlUtil::failure(m_db, m_error);
}

QString SqlTransaction::cause() const {
    return failure().text();
}
