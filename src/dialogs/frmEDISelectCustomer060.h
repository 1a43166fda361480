#pragma once

#include "platform/GridArray.h"

#include <QDialog>

class GridArrayModel;
class clsGridColumns;
class QLineEdit;
class QPushButton;
class QTableView;

// The patient selection of a claim of left-out patients: the month's insured visits on the left,
// the visits picked for the claim on the right. One window per call; it reads the clinic database
// and writes nothing.
class frmEDISelectCustomer060 : public QDialog {
    Q_OBJECT
public:
    // True when the clerk confirmed a non-empty list; xSelected then receives it.
    static bool EDIS_SelectCustomer(QWidget* frmOwner, int intInsuSelect, int intYear, int intMonth,
                                    GridArray& xSelected);

    explicit frmEDISelectCustomer060(QWidget* parent = nullptr);

    // Keeps the kind and month and reads the candidates from the clinic database. False (and a
    // message) when they cannot be read.
    bool Prepare(int intInsuSelect, int intYear, int intMonth);

    bool confirmed() const { return m_bConfirmed; }
    const GridArray& candidates() const { return m_xCandidates; }
    const GridArray& selected() const { return m_xSelected; }
    int candidateRow() const;
    int selectedRow() const;
    void setCandidateRow(int row);
    void setSelectedRow(int row);

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RebindSelected(int currentRow);
    void AddVisit();
    void AddPatient();
    void AddAll();
    void DeleteVisit();
    void DeleteAll();
    void FindName();
    void TestPreCheongGu();
    void Confirm();

    int m_intInsuSelect = 0;
    int m_intYear = 0;
    int m_intMonth = 0;
    bool m_bConfirmed = false;
    GridArray m_xCandidates;
    GridArray m_xSelected;

    GridArrayModel* m_candidateModel = nullptr;
    GridArrayModel* m_selectedModel = nullptr;
    clsGridColumns* m_candidateColumns = nullptr;
    clsGridColumns* m_selectedColumns = nullptr;
    QTableView* m_tdgInsuCustList = nullptr;
    QTableView* m_tdgInsuCustSelected = nullptr;
    QLineEdit* m_txtNameSearch = nullptr;
    QPushButton* m_chkcmdAddPatient = nullptr;
    QPushButton* m_chkcmdAddVisit = nullptr;
    QPushButton* m_chkcmdDelete = nullptr;
    QPushButton* m_chkcmdAddAll = nullptr;
    QPushButton* m_chkcmdDeleteAll = nullptr;
    QPushButton* m_chkcmdCustomerFindName = nullptr;
    QPushButton* m_chkcmdTestPreCheongGu = nullptr;
    QPushButton* m_cmdConfirm = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};
