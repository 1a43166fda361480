#include "ReviewGridView.h"

#include <QApplication>
#include <QTimerEvent>

bool ReviewGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (trigger == SelectedClicked) {
        if (!(editTriggers() & SelectedClicked) || !index.isValid() ||
            !(model()->flags(index) & Qt::ItemIsEditable) || state() == EditingState)
            return false;
        m_clicked = index;
        m_clickEdit.start(QApplication::doubleClickInterval(), this);
        return true;
    }
    // Whatever else comes first (a key, the second click, a press on another cell, a move of the
    // cursor) decides instead of the click.
    m_clickEdit.stop();
    return QTableView::edit(index, trigger, event);
}

void ReviewGridView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_clickEdit.timerId()) {
        QTableView::timerEvent(event);
        return;
    }
    m_clickEdit.stop();
    if (m_clicked.isValid() && m_clicked == currentIndex() && state() != EditingState)
        QTableView::edit(m_clicked, AllEditTriggers, nullptr);
}
