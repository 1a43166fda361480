#pragma once

#include "platform/GridArray.h"

#include <QDialog>

class GridArrayModel;
class clsGridColumns;
class QPushButton;
class QTableView;

// Lists, after a build, the statements whose visit days differ from their number of claimed
// consultations. It only shows the list: no database, no result, nothing changed.
class frmEDIJinchalErrorReport : public QDialog {
    Q_OBJECT
public:
    static void ShowError(const GridArray& xErrorList, QWidget* frmMain);

    explicit frmEDIJinchalErrorReport(QWidget* parent = nullptr);

    void SetList(const GridArray& xErrorList);
    int rowCount() const;

protected:
    // Esc does not close the report; only "확인(F12)", F12 and the close box do.
    void keyPressEvent(QKeyEvent* event) override;

private:
    GridArrayModel* m_model = nullptr;
    QTableView* m_dgErrorReport = nullptr;
    clsGridColumns* m_columns = nullptr;
    QPushButton* m_cmdConfirm = nullptr;
};
