#pragma once

class QAbstractItemView;

namespace modTrueGrid {

// Empties the grid's row selection, the last selected row first, so that the caller can then
// select exactly one row. A grid without a selection model raises ArgumentError.
void ClearGridSelection(QAbstractItemView* grid);

} // namespace modTrueGrid
