#pragma once

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// An editable view of a query over one table, for the review grids: the rows of a SELECT read
// once when it is opened (the set of rows stays fixed until the next open or requery), shown as
// a table model, with a current row that code moves and the grids follow. A change of a stored
// column, an appended row and a deleted row are written to the table at once; a failed write
// leaves the view as it was and returns false.
//
// The query names the table's row key as its column "__rowid" ("SELECT rowid AS __rowid, ...");
// columns whose names begin with "__" are not shown. Without that column, or without an update
// table, the view is read-only. Columns that the table does not have (computed ones) are
// read-only.
//
// The current row is -1 (before the first / after the last row; always so when empty) or a row
// index. Opening moves to the first row. A bookmark is the row's key; it stays valid across a
// requery of the same rows.
class SqlRecordset : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SqlRecordset(QObject* parent = nullptr);

    // Closes the view when open, then runs the query and reads its rows. False (view closed, no
    // rows) when it cannot run; SQLite's own text (SqlUtil::driverText) is in lastError().
    bool open(QSqlDatabase db, const QString& sql, const QVariantList& binds = {},
              const QString& updateTable = QString());
    // Drops the rows; the view is closed. False only when there was nothing to close.
    bool close();
    bool isOpen() const { return m_open; }
    // Runs the same query again and returns to the row with the bookmark of the current row
    // (the first row when it is gone). False when it cannot run (the view is then closed).
    bool requery();

    // Columns of the view (without the hidden ones) by name, without regard to case; -1.
    int fieldIndex(const QString& name) const;
    QString fieldName(int column) const;
    QStringList fieldNames() const { return m_columns; }

    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& name) const;
    // Writes one stored column of a row at once. False when the column is not stored, the row
    // has no key, the statement fails or the row is gone from the table.
    bool setValue(int row, int column, const QVariant& v);
    bool setValue(int row, const QString& name, const QVariant& v);
    bool isWritable(int column) const;

    // Inserts a row into the table with the given columns, reads it back and shows it as the last
    // row, which becomes current. False when the insert fails.
    bool appendRow(const QVariantMap& values);
    // Deletes the row from the table and the view. The next row becomes current (the last row
    // when the deleted one was last; none when the view is empty). False when it fails.
    bool deleteRow(int row);

    // The cursor.
    int currentRow() const { return m_current; }
    bool hasCurrent() const { return m_current >= 0 && m_current < m_rows.size(); }
    // Moves to the row (-1 or out of range: no current row); raises currentChanged when it moves.
    void setCurrentRow(int row);
    void moveFirst() { setCurrentRow(m_rows.isEmpty() ? -1 : 0); }
    QVariant currentValue(const QString& name) const { return value(m_current, name); }
    bool setCurrentValue(const QString& name, const QVariant& v) {
        return setValue(m_current, name, v);
    }

    qint64 bookmark(int row) const;
    // Row of a bookmark; -1 when no row carries it.
    int rowOfBookmark(qint64 bookmark) const;

    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The current row moved (also to -1). previous is the row index before the move.
    void currentChanged(int row, int previous);
    // A write that the clerk made through a grid failed (setData); the text is SQLite's own.
    void writeFailed(const QString& error);

private:
    bool load();

    // The connection by name, so that the view never keeps a closed connection's handle alive.
    QSqlDatabase db() const;
    QString m_connection;
    QString m_sql;
    QVariantList m_binds;
    QString m_table;
    bool m_open = false;
    QStringList m_columns;
    QList<bool> m_writable;
    int m_keyColumn = -1; // in the query's result
    QList<QVariantList> m_rows;
    QList<qint64> m_keys;
    int m_current = -1;
    QString m_lastError;
};
