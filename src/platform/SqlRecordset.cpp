/*
 * Holds a query's result in memory as a Qt table model. open() stores the connection name, SQL,
 * binds and update table, and load() reruns that query to fill parallel lists: shown column names,
 * row values, row keys, and one writable flag per column. An edit, append or delete first runs its
 * statement on the table by rowid, and only then patches the cached lists and raises the model's
 * signals, so a failed statement leaves the cache as it was. A current-row index sits beside the
 * model, and the methods that move it emit currentChanged with the old index.
 */
#include "SqlRecordset.h"

#include "SqlUtil.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Compared case-insensitively with the result's column names. Its index becomes m_keyColumn and
// its values fill m_keys.
const QString kKeyColumn = QStringLiteral("__rowid");
}

SqlRecordset::SqlRecordset(QObject* parent) : QAbstractTableModel(parent) {}

bool SqlRecordset::open(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                        const QString& updateTable) {
    // Closing first normally leaves m_current at -1. A successful open with rows then emits
    // currentChanged(0, -1).
    close();
    // Only the name is kept. An invalid handle stores an empty name, which db() turns into an
    // invalid database, so load() fails with its not-open text.
    m_connection = db.isValid() ? db.connectionName() : QString();
    m_sql = sql;
    m_binds = binds;
    m_table = updateTable;
    // load() runs inside the reset so views see the new columns and rows together. On failure they
    // see an empty model.
    beginResetModel();
    const bool ok = load();
    endResetModel();
    const int previous = m_current;
    // An empty result or a failed load gives -1.
    m_current = m_rows.isEmpty() ? -1 : 0;
    if (m_current != previous)
        emit currentChanged(m_current, previous);
    return ok;
}

QSqlDatabase SqlRecordset::db() const {
    return m_connection.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_connection, false);
}

// Clears every cached list before any check, so each failure return leaves the view empty and not
// open, with the reason in m_lastError.
bool SqlRecordset::load() {
    m_open = false;
    m_columns.clear();
    m_writable.clear();
    m_rows.clear();
    m_keys.clear();
    m_keyColumn = -1;
    m_lastError.clear();
    const QSqlDatabase cn = db();
    if (!cn.isValid() || !cn.isOpen()) {
        m_lastError = QStringLiteral("connection is not open");
        return false;
    }
    QStringList hidden;
    // Result indexes of the visible columns. Each stored row holds only these, in this order, so
    // row[i] lines up with m_columns[i].
    QList<int> shown;
    {
        QSqlQuery q(cn);
        q.setForwardOnly(true);
        if (!q.prepare(m_sql)) {
            m_lastError = SqlUtil::driverText(q.lastError());
            return false;
        }
        for (const QVariant& v : m_binds)
            q.addBindValue(v);
        if (!q.exec()) {
            m_lastError = SqlUtil::driverText(q.lastError());
            return false;
        }
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            const QString name = rec.fieldName(i);
            // The key column is recorded before the "__" test, so it is found even though it is
            // then hidden like every other "__" column.
            if (name.compare(kKeyColumn, Qt::CaseInsensitive) == 0)
                m_keyColumn = i;
            if (name.startsWith(QLatin1String("__")))
                continue;
            shown << i;
            m_columns << name;
        }
        while (q.next()) {
            QVariantList row;
            row.reserve(shown.size());
            for (int i : shown)
                row << q.value(i);
            m_rows << row;
            // m_keys stays parallel to m_rows. Without a key column each entry is -1.
            m_keys << (m_keyColumn >= 0 ? q.value(m_keyColumn).toLongLong() : -1);
        }
        // A read that broke off half-way must not pass for the whole view: a clerk would review,
        // select and count statements that are not all there.
        if (q.lastError().isValid()) {
            m_lastError = SqlUtil::driverText(q.lastError());
            m_rows.clear();
            m_keys.clear();
            m_columns.clear();
            return false;
        }
        q.finish();
    }
    QStringList tableColumns;
    // Table columns are looked up only when there is both an update table and a key; otherwise
    // tableColumns stays empty and every flag is false. Example: "SELECT rowid AS __rowid, a, a+1
    // AS b" over table t(a) gives flags {true, false}.
    if (!m_table.isEmpty() && m_keyColumn >= 0)
        tableColumns = SqlUtil::columns(cn, m_table);
    for (const QString& c : std::as_const(m_columns))
        m_writable << tableColumns.contains(c, Qt::CaseInsensitive);
    m_open = true;
    return true;
}

bool SqlRecordset::close() {
    // Nothing open and nothing cached: no reset and no signal.
    if (!m_open && m_rows.isEmpty())
        return false;
    beginResetModel();
    m_open = false;
    m_rows.clear();
    m_keys.clear();
    m_columns.clear();
    m_writable.clear();
    endResetModel();
    const int previous = m_current;
    m_current = -1;
    if (previous != -1)
        emit currentChanged(-1, previous);
    return true;
}

bool SqlRecordset::requery() {
    // The current row's key is read before load() clears m_keys. Without a key column it is -1 and
    // the view falls back to the first row.
    const qint64 mark = hasCurrent() ? m_keys.at(m_current) : -1;
    const int previous = m_current;
    beginResetModel();
    const bool ok = load();
    endResetModel();
    // Example: the current row held key 42, and after the reload key 42 sits at row 7, so row 7
    // becomes current. If 42 is gone, row 0 becomes current; if the result is empty, -1.
    int row = mark >= 0 ? rowOfBookmark(mark) : -1;
    if (row < 0 && !m_rows.isEmpty())
        row = 0;
    m_current = row;
    if (m_current != previous)
        emit currentChanged(m_current, previous);
    return ok;
}

int SqlRecordset::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString SqlRecordset::fieldName(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : QString();
}

QVariant SqlRecordset::value(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows.at(row).at(column);
}

QVariant SqlRecordset::value(int row, const QString& name) const {
    return value(row, fieldIndex(name));
}

bool SqlRecordset::isWritable(int column) const {
    return column >= 0 && column < m_writable.size() && m_writable.at(column);
}

bool SqlRecordset::setValue(int row, int column, const QVariant& v) {
    m_lastError.clear();
    // isWritable also fails for a view with no key or no update table, because load() left every
    // flag false then.
    if (row < 0 || row >= m_rows.size() || !isWritable(column)) {
        m_lastError = QStringLiteral("the column cannot be written");
        return false;
    }
    const QSqlDatabase cn = db();
    QSqlQuery q(cn);
    // Table and column names go through quoteName; the value and the key go as bind values.
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2=? WHERE rowid=?")
            .arg(SqlUtil::quoteName(m_table), SqlUtil::quoteName(m_columns.at(column)));
    if (!q.prepare(sql)) {
        m_lastError = SqlUtil::driverText(q.lastError());
        return false;
    }
    q.addBindValue(v);
    q.addBindValue(m_keys.at(row));
    if (!q.exec()) {
        m_lastError = SqlUtil::driverText(q.lastError());
        return false;
    }
    // No changed row means no row with that rowid is left. The cached value stays untouched.
    if (q.numRowsAffected() == 0) {
        m_lastError = QStringLiteral("the row is no longer in the table");
        return false;
    }
    // Read back what the table stored (its column type may have converted the value).
    QVariant stored = v;
    QSqlQuery r(cn);
    if (SqlUtil::select(
            r,
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                .arg(SqlUtil::quoteName(m_columns.at(column)), SqlUtil::quoteName(m_table)),
            {m_keys.at(row)}) &&
        r.next())
        stored = r.value(0);
    r.finish();
    // The cache changes only after the write succeeded.
    m_rows[row][column] = stored;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

bool SqlRecordset::setValue(int row, const QString& name, const QVariant& v) {
    return setValue(row, fieldIndex(name), v);
}

bool SqlRecordset::appendRow(const QVariantMap& values) {
    m_lastError.clear();
    // Appending needs a loaded view with an update table and a key column.
    if (!m_open || m_table.isEmpty() || m_keyColumn < 0) {
        m_lastError = QStringLiteral("the view cannot take rows");
        return false;
    }
    QStringList names;
    QStringList marks;
    QVariantList binds;
    // The map's keys are table column names, not view positions. Names, marks and binds are built
    // in one pass, so they line up.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names << SqlUtil::quoteName(it.key());
        marks << QStringLiteral("?");
        binds << it.value();
    }
    const QSqlDatabase cn = db();
    QSqlQuery q(cn);
    const QString sql =
        names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(SqlUtil::quoteName(m_table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(SqlUtil::quoteName(m_table), names.join(QLatin1Char(',')),
                       marks.join(QLatin1Char(',')));
    if (!q.prepare(sql)) {
        m_lastError = SqlUtil::driverText(q.lastError());
        return false;
    }
    for (const QVariant& v : std::as_const(binds))
        q.addBindValue(v);
    if (!q.exec()) {
        m_lastError = SqlUtil::driverText(q.lastError());
        return false;
    }
    // lastInsertId gives -1 when the driver reports no id.
    const qint64 key = SqlUtil::lastInsertId(q);
    q.finish();
    QVariantList row;
    QSqlQuery r(cn);
    // The whole new row is read back so that defaults and type conversions show. Only the view's
    // columns are taken, by name, and a name the table lacks (a computed column) becomes null.
    if (SqlUtil::select(
            r, QStringLiteral("SELECT * FROM %1 WHERE rowid=?").arg(SqlUtil::quoteName(m_table)),
            {key}) &&
        r.next()) {
        const QSqlRecord rec = r.record();
        for (const QString& c : std::as_const(m_columns))
            row << (SqlUtil::hasField(rec, c) ? SqlUtil::field(r, c) : QVariant());
    } else {
        // When the read-back fails, the row shows the given values looked up by column name, null
        // for the rest.
        for (const QString& c : std::as_const(m_columns))
            row << values.value(c);
    }
    r.finish();
    // The new row goes last whatever the query's ORDER BY or WHERE says. It stays there until the
    // next requery.
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows << row;
    m_keys << key;
    endInsertRows();
    setCurrentRow(at);
    return true;
}

bool SqlRecordset::deleteRow(int row) {
    m_lastError.clear();
    if (row < 0 || row >= m_rows.size() || m_table.isEmpty() || m_keyColumn < 0) {
        m_lastError = QStringLiteral("the row cannot be deleted");
        return false;
    }
    QString error;
    if (!SqlUtil::exec(
            db(), QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(SqlUtil::quoteName(m_table)),
            {m_keys.at(row)}, &error)) {
        m_lastError = error;
        return false;
    }
    const int previous = m_current;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    m_keys.removeAt(row);
    endRemoveRows();
    // Example: five rows with current 3. Deleting row 1 makes current 2 and emits (2, 3). Deleting
    // the current row 4 gives next 4, which equals the new size 4, so current becomes 3 and (3,
    // -1) is emitted. Deleting the only row gives -1. The signal is raised even when the index
    // does not change.
    int next = previous;
    if (previous > row)
        next = previous - 1;
    if (next >= m_rows.size())
        next = static_cast<int>(m_rows.size()) - 1;
    m_current = next;
    emit currentChanged(m_current, previous == row ? -1 : previous);
    return true;
}

void SqlRecordset::setCurrentRow(int row) {
    // Any index outside the rows means no current row. No signal is raised when the index is
    // unchanged.
    if (row < 0 || row >= m_rows.size())
        row = -1;
    if (row == m_current)
        return;
    const int previous = m_current;
    m_current = row;
    emit currentChanged(row, previous);
}

qint64 SqlRecordset::bookmark(int row) const {
    if (row < 0 || row >= m_keys.size())
        return -1;
    // Without a key (-1), the bookmark is the row index itself, which rowOfBookmark reads back the
    // same way.
    return m_keys.at(row) >= 0 ? m_keys.at(row) : row;
}

int SqlRecordset::rowOfBookmark(qint64 mark) const {
    if (mark < 0)
        return -1;
    if (m_keyColumn < 0)
        return mark < m_rows.size() ? static_cast<int>(mark) : -1;
    return static_cast<int>(m_keys.indexOf(mark));
}

int SqlRecordset::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int SqlRecordset::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant SqlRecordset::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = value(idx.row(), idx.column());
    // Only the display and edit roles answer. A SQL null becomes an invalid QVariant, so grids
    // show an empty cell.
    return v.isNull() ? QVariant() : v;
}

bool SqlRecordset::setData(const QModelIndex& idx, const QVariant& v, int role) {
    if (!idx.isValid() || role != Qt::EditRole)
        return false;
    // Grid edits go through setValue, so they reach the table at once. On failure the text goes
    // out through writeFailed and the cell keeps its old value.
    if (!setValue(idx.row(), idx.column(), v)) {
        emit writeFailed(m_lastError);
        return false;
    }
    return true;
}

Qt::ItemFlags SqlRecordset::flags(const QModelIndex& idx) const {
    if (!idx.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isWritable(idx.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant SqlRecordset::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return fieldName(section);
    // Vertical headers number the rows from 1.
    return section + 1;
}
