/*
 * Builds a parameterised INSERT from a table and its columns, then runs it once per row. prepare
 * must succeed before any add writes. add counts written and refused rows and keeps only the first
 * failure. finish joins the appenders' first failures with the result of committing the
 * transaction.
 */
#include "clsRowAppender.h"

#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"

clsRowAppender::clsRowAppender(QSqlDatabase db, const QString& table, const QStringList& columns)
    : m_db(db), m_table(table), m_columns(columns) {
    for (int i = 0; i < m_columns.size(); ++i)
        m_placeholders << QStringLiteral(":v%1").arg(i);
}

bool clsRowAppender::prepare() {
    // A closed connection or an empty column list never reaches prepare, so no INSERT without
    // columns is built.
    if (!m_db.isValid() || !m_db.isOpen() || m_columns.isEmpty()) {
        m_failure = SqlUtil::failure(m_db);
        return false;
    }
    QStringList names;
    for (const QString& c : m_columns)
        names << SqlUtil::quoteName(c);
    m_insert = QSqlQuery(m_db);
    m_prepared =
        m_insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(SqlUtil::quoteName(m_table), names.join(QStringLiteral(", ")),
                                  m_placeholders.join(QStringLiteral(", "))));
    if (!m_prepared)
        m_failure = SqlUtil::failure(m_db, m_insert.lastError());
    return m_prepared;
}

bool clsRowAppender::add(const QVariantList& values) {
    bool ok = m_prepared;
    if (ok) {
        for (int c = 0; c < m_placeholders.size(); ++c)
            m_insert.bindValue(m_placeholders[c], c < values.size() ? values[c] : QVariant());
        ok = m_insert.exec();
    }
    if (ok) {
        ++m_written;
    } else {
        // Only the first cause is kept. After a failed prepare, each later add is counted as
        // refused under that same cause.
        if (m_failure.isEmpty())
            m_failure = SqlUtil::failure(m_db, m_insert.lastError());
        ++m_refused;
    }
    return ok;
}

FileCause::Cause clsRowAppender::finish(SqlTransaction& transaction,
                                        std::initializer_list<const clsRowAppender*> appenders) {
    FileCause::Cause cause;
    for (const clsRowAppender* a : appenders)
        if (cause.isEmpty() && !a->m_failure.isEmpty())
            cause = a->m_failure;
    // Without a transaction of its own (one was already open) the rows are written as they come.
    if (transaction.active() && !transaction.commit() && cause.isEmpty() && appenders.size() > 0)
        cause = transaction.failure();
    return cause;
}
