/*
 * Implements the shared reading helpers declared alongside it: one-row and all-row reads that map
 * to three outcomes, opening a caller's scrollable query, value conversions, and a statement that
 * is prepared once and run many times. PreparedLookup keeps state between calls: its query,
 * whether that query is prepared, the last failure text and a busy latch. fail() sets the failure
 * text and the latch, and first() checks the latch before it does anything else.
 */
#include "RefLookup.h"

#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"

#include <QSqlError>

#include <cmath>
#include <limits>

namespace {
// Binds by position in list order, so the list must match the statement's ? marks one for one.
// Returns false when either prepare or exec fails.
bool prepareAndRun(QSqlQuery& q, const QString& sql, const QVariantList& binds) {
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : binds)
        q.addBindValue(v);
    return q.exec();
}

bool usable(const QSqlDatabase& cn) {
    return cn.isValid() && cn.isOpen();
}
} // namespace

RefLookup::Outcome RefLookup::first(QSqlDatabase cn, const QString& sql, const QVariantList& binds,
                                    QSqlRecord& row) {
    QString cause; // these lookups report a failure, not its cause
    return SqlUtil::first(cn, sql, binds, row, cause);
}

RefLookup::Outcome RefLookup::all(QSqlDatabase cn, const QString& sql, const QVariantList& binds,
                                  QList<QSqlRecord>& rows) {
    QString cause;
    if (!SqlUtil::readAll(cn, sql, binds, rows, cause))
        return Outcome::Failed;
    // A successful read that returns zero rows is NoRow, not a failure.
    return rows.isEmpty() ? Outcome::NoRow : Outcome::Row;
}

bool RefLookup::openList(QSqlDatabase cn, QSqlQuery& rsTarget, const QString& sql,
                         const QVariantList& binds) {
    // The old result is finished before the handle is replaced, so its statement is released
    // before the new one is prepared.
    if (rsTarget.isActive())
        rsTarget.finish();
    // On an unusable connection the target becomes a default query with no connection, so no rows
    // from an earlier run remain visible.
    rsTarget = usable(cn) ? QSqlQuery(cn) : QSqlQuery();
    if (!usable(cn))
        return false;
    rsTarget.setForwardOnly(false);
    if (!prepareAndRun(rsTarget, sql, binds)) {
        // On a prepare or run failure the target is replaced by a fresh query on the connection,
        // which drops any partial result.
        rsTarget = QSqlQuery(cn);
        return false;
    }
    return true;
}

QString RefLookup::trimBlanks(const QString& text) {
    return TextUtil::trimBlanks(text);
}

QString RefLookup::text(const QSqlRecord& row, const QString& column) {
    return SqlUtil::text(SqlUtil::field(row, column));
}

bool RefLookup::readSingle(const QVariant& v, float& out) {
    if (SqlUtil::isNull(v))
        return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool RefLookup::readLong(const QVariant& v, qint32& out) {
    if (SqlUtil::isNull(v))
        return false;
    bool ok = false;
    double d = 0;
    // Whole-number variants convert exactly. Anything else is read as a double and rounded in the
    // current rounding mode: under the default, 2.5 gives 2 and 3.5 gives 4.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
        d = static_cast<double>(v.toLongLong(&ok));
    } else {
        d = v.toDouble(&ok);
        if (ok)
            d = std::nearbyint(d); // the default rounding mode: half to even
    }
    // The range is checked on the double before the cast, because casting a non-finite or
    // out-of-range double to an integer is undefined. out is untouched on every false path.
    if (!ok || !std::isfinite(d) || d < std::numeric_limits<qint32>::min() ||
        d > std::numeric_limits<qint32>::max())
        return false;
    out = static_cast<qint32>(d);
    return true;
}

PreparedLookup::PreparedLookup(QSqlDatabase cn, QString sql, int columns)
    : m_cn(cn), m_sql(std::move(sql)), m_columns(columns) {}

RefLookup::Outcome PreparedLookup::first(const QVariantList& binds, QVariantList& values) {
    values.clear();
    // Once m_busy is set, every call fails here at once and m_failure keeps the cause recorded
    // earlier.
    if (m_busy)
        return RefLookup::Outcome::Failed;
    // Preparing waits for the first call. If it fails, m_prepared stays false, so the next call
    // builds a new query and tries again.
    if (!m_prepared) {
        m_query = QSqlQuery(m_cn);
        m_query.setForwardOnly(true);
        if (!usable(m_cn) || !m_query.prepare(m_sql))
            return fail();
        m_prepared = true;
    }
    // Values bind by index 0, 1, 2 and so on, in list order.
    for (int i = 0; i < binds.size(); ++i)
        m_query.bindValue(i, binds.at(i));
    if (!m_query.exec())
        return fail();
    RefLookup::Outcome outcome = RefLookup::Outcome::NoRow;
    if (m_query.next()) {
        values.reserve(m_columns);
        for (int c = 0; c < m_columns; ++c)
            values << m_query.value(c);
        outcome = RefLookup::Outcome::Row;
    } else if (m_query.lastError().isValid()) {
        return fail();
    }
    // Finishing releases the result after one row, so the prepared statement can be run again for
    // the next key.
    m_query.finish();
    return outcome;
}

RefLookup::Outcome PreparedLookup::fail() {
    m_failure = SqlUtil::cause(m_cn, m_query.lastError());
    // m_busy is assigned here on every failure, but once it is true first() returns before
    // reaching fail(), so it stays true for the object's lifetime.
    m_busy = SqlUtil::isBusy(m_query.lastError());
    return RefLookup::Outcome::Failed;
}
