#pragma once

#include <QBasicTimer>
#include <QPersistentModelIndex>
#include <QTableView>

// A review grid that keeps every key the clerk types into a cell, however soon after the click.
//
// A click on a cell of the current row opens its editor only once the double-click interval has
// passed, since a second click may still make it a double-click. The item view's own wait took no
// key as the start of an edit meanwhile: the keys typed in that time went to the grid's search
// and were lost. Here a key typed during the wait ends it and opens the editor with that key, as a
// key does on a cell not clicked; a double-click, a press elsewhere or a move of the cursor ends it
// too.
class ReviewGridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_clickEdit;
    QPersistentModelIndex m_clicked;
};
