#pragma once

#include "platform/GridArray.h"

#include <QDialog>

class GridArrayModel;
class clsGridColumns;
class QPushButton;
class QTableView;

// The choice of an earlier claim: lists the claim databases of the claim-database folder with
// the figures of their claim sheets and lets the clerk pick one or delete one. One window per
// call; it writes nothing but the deletion of a file the clerk asked for.
class frmSelectOldCheongGu060 : public QDialog {
    Q_OBJECT
public:
    // True when the clerk confirmed a row; the seven texts are set only then.
    static bool RetrieveOldCheongGuSelect(QWidget* frmOwner, int intInsuSelect, int intYear,
                                          int intMonth, QString& strSelectedCheongGuNum,
                                          QString& strSelectedInsuType, QString& strSelectedGubun,
                                          QString& strSelectedDoctorCount,
                                          QString& strSelectedDateCount,
                                          QString& strSelectedChadungJisu,
                                          QString& strSelectedFileName);
    static bool RetrieveOldCheongGuAll(QWidget* frmOwner, QString& strSelectedCheongGuNum,
                                       QString& strSelectedInsuType, QString& strSelectedGubun,
                                       QString& strSelectedDoctorCount,
                                       QString& strSelectedDateCount,
                                       QString& strSelectedChadungJisu,
                                       QString& strSelectedFileName);

    explicit frmSelectOldCheongGu060(QWidget* parent = nullptr);

    // Keeps the mode and lists the folder, newest claim first; the first row becomes current.
    void Prepare(bool bAll, int intInsuSelect, int intYear, int intMonth);

    bool confirmed() const { return m_bConfirmed; }
    const GridArray& list() const { return m_xList; }
    // The grid's current row; -1 when there is none.
    int currentRow() const;
    void setCurrentRow(int row);

    void reject() override;

private:
    static bool Run(QWidget* frmOwner, bool bAll, int intInsuSelect, int intYear, int intMonth,
                    QString& strSelectedCheongGuNum, QString& strSelectedInsuType,
                    QString& strSelectedGubun, QString& strSelectedDoctorCount,
                    QString& strSelectedDateCount, QString& strSelectedChadungJisu,
                    QString& strSelectedFileName);

    void MakeOldEDIList();
    void Rebind(int currentRow);
    void DeleteFile();
    void Confirm();

    bool m_bAll = false;
    int m_intInsuSelect = 0;
    int m_intYear = 0;
    int m_intMonth = 0;
    bool m_bConfirmed = false;
    GridArray m_xList;

    GridArrayModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    clsGridColumns* m_columns = nullptr;
    QPushButton* m_cmdDeleteFile = nullptr;
    QPushButton* m_cmdConfirm = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
