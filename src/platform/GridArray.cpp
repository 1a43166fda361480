/*
 * Keeps a table of variant cells in one flat list, row after row, so that cell (r, c) sits at r *
 * m_cols + c. Every read, write, insert and sort goes through that stride, so m_cols must match
 * the list's layout whenever index() is called. Methods that take a position check it and throw
 * RangeError when it falls outside, except find, which answers -1.
 */
#include "GridArray.h"

#include "EdiError.h"

#include <algorithm>
#include <numeric>

void GridArray::redim(int rows, int cols) {
    if (rows < 0 || cols < 0)
        throw RangeError(QStringLiteral("GridArray: negative size %1 x %2").arg(rows).arg(cols));
    m_rows = rows;
    m_cols = cols;
    // The size is multiplied as qsizetype, so a table such as 50000 x 50000 (2.5 billion cells) is
    // not first wrapped in int.
    m_cells = QList<QVariant>(static_cast<qsizetype>(rows) * cols);
}

void GridArray::redimPreserve(int rows, int cols) {
    if (rows < 0 || cols < 0)
        throw RangeError(QStringLiteral("GridArray: negative size %1 x %2").arg(rows).arg(cols));
    // The new list is laid out with the new column count, while the old cells are still read
    // through index() with the old one. Going from 2 x 3 to 3 x 2, cell (1, 1) moves from old slot
    // 4 to new slot 3.
    QList<QVariant> cells(static_cast<qsizetype>(rows) * cols);
    const int keepRows = std::min(rows, m_rows);
    const int keepCols = std::min(cols, m_cols);
    for (int r = 0; r < keepRows; ++r)
        for (int c = 0; c < keepCols; ++c)
            cells[static_cast<qsizetype>(r) * cols + c] = std::move(m_cells[index(r, c)]);
    // The sizes change only after the copy, since index() above must still use the old m_cols.
    m_rows = rows;
    m_cols = cols;
    m_cells = std::move(cells);
}

void GridArray::check(int row, int col) const {
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        throw RangeError(QStringLiteral("GridArray: cell (%1, %2) outside %3 x %4")
                             .arg(row)
                             .arg(col)
                             .arg(m_rows)
                             .arg(m_cols));
}

const QVariant& GridArray::value(int row, int col) const {
    check(row, col);
    return m_cells[index(row, col)];
}

QString GridArray::text(int row, int col) const {
    const QVariant& v = value(row, col);
    // A Null cell gives a null QString rather than the text QVariant would make of it.
    return v.isNull() ? QString() : v.toString();
}

void GridArray::setValue(int row, int col, const QVariant& v) {
    check(row, col);
    m_cells[index(row, col)] = v;
}

int GridArray::appendRow() {
    // With zero columns this adds a row of no cells. The old row count is the new row's index.
    m_cells.resize(m_cells.size() + m_cols);
    return m_rows++;
}

void GridArray::insertRow(int row) {
    if (row < 0 || row > m_rows)
        throw RangeError(QStringLiteral("GridArray: cannot insert row %1").arg(row));
    // row == m_rows is allowed and appends the row at the end.
    m_cells.insert(index(row, 0), m_cols, QVariant());
    ++m_rows;
}

void GridArray::removeRow(int row) {
    if (row < 0 || row >= m_rows)
        throw RangeError(QStringLiteral("GridArray: cannot remove row %1").arg(row));
    m_cells.remove(index(row, 0), m_cols);
    --m_rows;
}

int GridArray::find(int col, const QVariant& value, int fromRow, Qt::CaseSensitivity cs) const {
    if (col < 0 || col >= m_cols)
        return -1;
    // Both sides are compared as text. A Null value gives a null QString, which QString::compare
    // treats as equal to the empty text, so it also finds cells holding "".
    const QString wanted = value.isNull() ? QString() : value.toString();
    // A negative fromRow starts the search at row 0.
    for (int r = std::max(0, fromRow); r < m_rows; ++r) {
        const QVariant& v = m_cells[index(r, col)];
        const QString t = v.isNull() ? QString() : v.toString();
        if (t.compare(wanted, cs) == 0)
            return r;
    }
    return -1;
}

namespace {
int compareCells(const QVariant& a, const QVariant& b, const GridArray::SortKey& key) {
    const bool an = a.isNull();
    const bool bn = b.isNull();
    // A Null cell sorts before any value, and two Nulls count as equal.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (key.numeric) {
        bool okA = false;
        bool okB = false;
        const double da = a.toDouble(&okA);
        const double db = b.toDouble(&okB);
        // Only when both cells read as numbers. "10" against "abc" falls through to text
        // comparison.
        if (okA && okB)
            return da < db ? -1 : (da > db ? 1 : 0);
    }
    return a.toString().compare(b.toString(), key.caseSensitivity);
}
} // namespace

void GridArray::sort(const QList<SortKey>& keys) {
    for (const SortKey& k : keys)
        if (k.column < 0 || k.column >= m_cols)
            throw RangeError(QStringLiteral("GridArray: sort column %1 outside").arg(k.column));
    // The sort puts row numbers in order and then copies whole rows once. Negating c for a
    // descending key keeps equal rows in their old order.
    std::vector<int> order(static_cast<size_t>(m_rows));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int ra, int rb) {
        for (const SortKey& k : keys) {
            int c = compareCells(m_cells[index(ra, k.column)], m_cells[index(rb, k.column)], k);
            if (!k.ascending)
                c = -c;
            if (c != 0)
                return c < 0;
        }
        // Rows equal on every key compare as not less, which the stable sort needs.
        return false;
    });
    QList<QVariant> cells;
    cells.reserve(m_cells.size());
    for (int r : order)
        for (int c = 0; c < m_cols; ++c)
            cells.append(m_cells[index(r, c)]);
    m_cells = std::move(cells);
}

bool GridArray::operator==(const GridArray& other) const {
    // The sizes are compared as well as the cells, because a 2 x 3 and a 3 x 2 table hold the same
    // six cells in one list.
    return m_rows == other.m_rows && m_cols == other.m_cols && m_cells == other.m_cells;
}
