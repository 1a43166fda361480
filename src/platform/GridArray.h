#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A two-dimensional table of variant cells (rows by columns, both from 0) that classes and
// windows pass to each other as list data and that grids and drop-downs display.
class GridArray {
public:
    struct SortKey {
        int column = 0;
        bool ascending = true;
        // Compare as numbers when both cells read as numbers, else as text.
        bool numeric = false;
        Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
    };

    GridArray() = default;
    GridArray(int rows, int cols) { redim(rows, cols); }

    // New size; every cell becomes empty (an invalid QVariant, read as Null).
    void redim(int rows, int cols);
    // New size keeping the cells that still fit.
    void redimPreserve(int rows, int cols);
    void clear() { redim(0, 0); }

    int rowCount() const { return m_rows; }
    int colCount() const { return m_cols; }
    // Highest row and column index; -1 when there is none.
    int upperRow() const { return m_rows - 1; }
    int upperCol() const { return m_cols - 1; }
    bool isEmpty() const { return m_rows == 0; }

    // Range-checked access: a cell outside the table throws RangeError.
    const QVariant& value(int row, int col) const;
    QString text(int row, int col) const;
    void setValue(int row, int col, const QVariant& v);

    // Adds one empty row at the end (keeping the column count) and returns its index.
    int appendRow();
    void insertRow(int row);
    void removeRow(int row);

    // First row from fromRow whose cell in col equals value (compared as text); -1 when none.
    int find(int col, const QVariant& value, int fromRow = 0,
             Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    // Stable sort of the rows on several keys, first key first.
    void sort(const QList<SortKey>& keys);

    bool operator==(const GridArray& other) const;

private:
    void check(int row, int col) const;
    qsizetype index(int row, int col) const { return static_cast<qsizetype>(row) * m_cols + col; }

    int m_rows = 0;
    int m_cols = 0;
    QList<QVariant> m_cells;
};
