/*
 * Clears a grid's row selection row by row: the rows touched by any selected cell are gathered,
 * then each one is deselected across all its columns.
 */
#include "modTrueGrid.h"

#include "platform/EdiError.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <set>

namespace modTrueGrid {

void ClearGridSelection(QAbstractItemView* grid) {
    QItemSelectionModel* model = grid ? grid->selectionModel() : nullptr;
    if (!model)
        throw ArgumentError(QStringLiteral("The grid has no row selection."));
    // The selected rows, whether selected whole or by some of their cells.
    std::set<int> rows;
    for (const QModelIndex& index : model->selectedIndexes())
        rows.insert(index.row());
    const QModelIndex root = grid->rootIndex();
    const int columns = grid->model() ? grid->model()->columnCount(root) : 0;
    // The set holds each row once, in ascending order, so walking it backwards deselects the last
    // row first.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const QModelIndex first = grid->model()->index(*it, 0, root);
        const QModelIndex last = grid->model()->index(*it, std::max(0, columns - 1), root);
        model->select(QItemSelection(first, last), QItemSelectionModel::Deselect);
    }
}

} // namespace modTrueGrid
