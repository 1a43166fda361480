#include "SqlUtil.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlField>

QSqlDatabase SqlUtil::openSqlite(const QString& path, QString* error, bool readOnly) {
    static QAtomicInteger<quint64> counter;
    const QString name = QStringLiteral("edi060-%1").arg(counter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return QSqlDatabase();
    }
    return db;
}

void SqlUtil::closeAndRemove(QSqlDatabase& db) {
    if (!db.isValid())
        return;
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool SqlUtil::exec(QSqlDatabase db, const QString& sql, const QVariantList& binds, QString* error) {
    if (!db.isValid() || !db.isOpen()) {
        if (error)
            *error = QStringLiteral("connection is not open");
        return false;
    }
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

bool SqlUtil::select(QSqlQuery& query, const QString& sql, const QVariantList& binds) {
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : binds)
        query.addBindValue(v);
    return query.exec();
}

bool SqlUtil::selectCounted(QSqlQuery& query, const QString& sql, const QVariantList& binds,
                            int& rowCount) {
    rowCount = 0;
    query.setForwardOnly(false);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : binds)
        query.addBindValue(v);
    if (!query.exec())
        return false;
    if (query.last())
        rowCount = query.at() + 1;
    query.seek(-1);
    return true;
}

QVariant SqlUtil::scalar(QSqlDatabase db, const QString& sql, const QVariantList& binds, bool* ok) {
    if (ok)
        *ok = false;
    if (!db.isValid() || !db.isOpen())
        return {};
    QSqlQuery q(db);
    if (!select(q, sql, binds))
        return {};
    if (ok)
        *ok = true;
    if (!q.next())
        return {};
    return q.value(0);
}

bool SqlUtil::runScript(QSqlDatabase db, const QString& script, QString* error) {
    QStringList statements;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        current += raw + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    for (const QString& st : statements) {
        QSqlQuery q(db);
        if (!q.exec(st)) {
            if (error)
                *error = q.lastError().text() + QStringLiteral(" in: ") + st.left(200);
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

QVariant SqlUtil::field(const QSqlRecord& record, const QString& name) {
    // QSqlRecord::indexOf already ignores case; the loop keeps that promise explicit.
    int idx = record.indexOf(name);
    if (idx < 0) {
        for (int i = 0; i < record.count(); ++i) {
            if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) {
                idx = i;
                break;
            }
        }
    }
    return idx < 0 ? QVariant() : record.value(idx);
}

QVariant SqlUtil::field(const QSqlQuery& query, const QString& name) {
    return field(query.record(), name);
}

bool SqlUtil::hasField(const QSqlRecord& record, const QString& name) {
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool SqlUtil::isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QString SqlUtil::text(const QVariant& v) {
    return isNull(v) ? QString() : v.toString();
}

qint64 SqlUtil::number(const QVariant& v) {
    if (isNull(v))
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toDouble(&ok);
    return ok ? static_cast<qint64>(d) : 0;
}

double SqlUtil::real(const QVariant& v) {
    return isNull(v) ? 0.0 : v.toDouble();
}

bool SqlUtil::flag(const QVariant& v) {
    if (isNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return d != 0.0;
    const QString s = v.toString().trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

qint64 SqlUtil::lastInsertId(const QSqlQuery& query) {
    const QVariant id = query.lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
}

bool SqlUtil::tableExists(QSqlDatabase db, const QString& table) {
    const QVariant v =
        scalar(db,
               QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND "
                              "name = ? COLLATE NOCASE"),
               {table});
    return v.isValid() && !v.isNull();
}

QStringList SqlUtil::columns(QSqlDatabase db, const QString& table) {
    QStringList cols;
    QSqlQuery q(db);
    if (!select(q, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}))
        return cols;
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

QDate SqlUtil::readDate(const QVariant& v) {
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

QString SqlUtil::dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant SqlUtil::textOrEmpty(const QString& s) {
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}
