#include "SqlTransaction.h"

SqlTransaction::SqlTransaction(QSqlDatabase db) : m_db(db) {
    m_active = m_db.isValid() && m_db.isOpen() && m_db.transaction();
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
    rollback();
    return false;
}

void SqlTransaction::rollback() {
    if (m_active) {
        m_db.rollback();
        m_active = false;
    }
}
