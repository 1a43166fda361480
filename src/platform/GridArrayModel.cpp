/*
 * Shows its own copy of a GridArray to Qt views as a flat read-only table. setArray resets the
 * whole model around the copy. Cells are handed out as their raw QVariant for the display and edit
 * roles alike, and horizontal headers come from a separate string list.
 */
#include "GridArrayModel.h"

void GridArrayModel::setArray(const GridArray& array) {
    beginResetModel();
    m_array = array;
    endResetModel();
}

void GridArrayModel::setHeaders(const QStringList& headers) {
    m_headers = headers;
    // With no columns the signal still names section 0, as max keeps the range from ending at -1.
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

int GridArrayModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_array.rowCount();
}

int GridArrayModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_array.colCount();
}

QVariant GridArrayModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // GridArray::value throws on a cell outside the table, so a stale index gets an empty answer
    // instead.
    if (index.row() >= m_array.rowCount() || index.column() >= m_array.colCount())
        return {};
    return m_array.value(index.row(), index.column());
}

QVariant GridArrayModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    // Vertical sections, and columns beyond the header list, get the base class's default.
    return QAbstractTableModel::headerData(section, orientation, role);
}
