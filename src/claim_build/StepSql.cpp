/*
 * Builds failure texts that name the database file, and reads rows for the completion steps. The
 * Cause overloads feed one another: a query's last error, then its trimmed text, then the
 * file-name prefix. ReadAll and First check the connection, run the statement through
 * SqlUtil::select, and ask for the error after stepping.
 */
#include "StepSql.h"

#include "platform/SqlUtil.h"

#include <QFileInfo>

namespace {

bool usable(const QSqlDatabase& db) {
    return db.isValid() && db.isOpen();
}

const QString kNotOpen = QStringLiteral("데이터베이스가 열려 있지 않습니다.");

} // namespace

QString StepSql::Cause(const QSqlDatabase& db, const QString& text) {
    const QString file = QFileInfo(db.databaseName()).fileName();
    // "/d/EDITEMP.MDB" with "locked" gives "EDITEMP.MDB: locked"; an empty database name gives the
    // text alone.
    return file.isEmpty() ? text : file + QStringLiteral(": ") + text;
}

QString StepSql::Cause(const QSqlDatabase& db, const QSqlError& error) {
    const QString text = error.text().trimmed();
    // An empty driver text takes a fixed fallback, so the cause never ends at a bare colon.
    return Cause(db, text.isEmpty() ? QStringLiteral("알 수 없는 오류") : text);
}

QString StepSql::Cause(const QSqlDatabase& db, const QSqlQuery& query) {
    return Cause(db, query.lastError());
}

QString StepSql::Cause(const QSqlDatabase& db) {
    // A closed connection is told with the fixed not-open text, not with its last error.
    if (!usable(db))
        return Cause(db, kNotOpen);
    return Cause(db, db.lastError());
}

bool StepSql::ReadAll(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                      QList<QSqlRecord>& rows, QString& cause) {
    rows.clear();
    if (!usable(db)) {
        cause = Cause(db, kNotOpen);
        return false;
    }
    QSqlQuery q(db);
    bool ok = SqlUtil::select(q, sql, binds);
    while (ok && q.next())
        rows << q.record();
    // A step that fails part-way looks like the end of the rows unless the error is asked for.
    if (ok && q.lastError().isValid())
        ok = false;
    if (!ok) {
        cause = Cause(db, q);
        // Rows read before the failure are dropped, so no partial list passes as the result.
        rows.clear();
    }
    return ok;
}

StepSql::Outcome StepSql::First(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                                QSqlRecord& row, QString& cause) {
    if (!usable(db)) {
        cause = Cause(db, kNotOpen);
        return Outcome::Failed;
    }
    QSqlQuery q(db);
    if (!SqlUtil::select(q, sql, binds)) {
        cause = Cause(db, q);
        return Outcome::Failed;
    }
    if (q.next()) {
        row = q.record();
        return Outcome::Row;
    }
    // A false next() is either the end or a failed step; only the error tells NoRow from Failed.
    if (q.lastError().isValid()) {
        cause = Cause(db, q);
        return Outcome::Failed;
    }
    return Outcome::NoRow;
}
