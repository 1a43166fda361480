/*
 * Runs a two-grid picker: Prepare loads one insurance kind's candidate visits for the month into
 * m_xCandidates, and the buttons, double-click and Space key copy rows from there into m_xSelected
 * through clsInsuCustSelection, which returns the row to make current. Every change to m_xSelected
 * is followed by RebindSelected, which pushes the whole array into the right-hand model and picks
 * a row that still exists. Both arrays live only in the dialog. EDIS_SelectCustomer builds one
 * dialog, runs it modally and hands back a copy of the selection only when Confirm set
 * m_bConfirmed.
 */
#include "frmEDISelectCustomer060.h"

#include "clsGridColumns.h"
#include "clsInsuCustSelection.h"
#include "modDialogSupport.h"
#include "platform/GridArrayModel.h"
#include "platform/Services.h"
#include "startup/SelectAllText.h"
#include "startup/modGlobal.h"
#include "startup/modKeyBoard.h"
#include "startup/modTrueGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds one read-only grid that selects whole rows over the given model, and returns its column
// helper through columns so the caller can call FitGridWidth once data is bound. Both grids come
// from here, so they share the same seven-column setup.
QTableView* makeGrid(QWidget* parent, const QString& name, GridArrayModel* model,
                     clsGridColumns*& columns) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setMinimumHeight(320);
    // Name, chart number, visit date and the two amounts; the keys stay out of sight.
    using Kind = clsGridColumns::Kind;
    columns = clsGridColumns::Install(grid, {{Kind::Text, QStringLiteral("남궁가나다")},
                                             {Kind::Text, QStringLiteral("00000000")},
                                             {Kind::Date, QStringLiteral("2000-00-00")},
                                             {Kind::Amount, QStringLiteral("9,999,999")},
                                             {Kind::Amount, QStringLiteral("9,999,999")},
                                             {Kind::Hidden, {}},
                                             {Kind::Hidden, {}}});
    modKeyBoard::InstallEnterToTab(grid);
    modDialogSupport::InstallGridFocusColours(grid);
    return grid;
}

// The current index, not the highlighted selection, is the row every action works on; -1 means
// there is none, as in an empty grid.
int currentRowOf(const QTableView* grid) {
    const QModelIndex index = grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

// Any row out of range, including -1 or a row past the end after a delete, clears the current
// index instead of failing; a row in range becomes current and selected.
void setCurrentRowOf(QTableView* grid, int row) {
    QAbstractItemModel* model = grid->model();
    if (row < 0 || row >= model->rowCount()) {
        grid->setCurrentIndex(QModelIndex());
        return;
    }
    grid->setCurrentIndex(model->index(row, 0));
    grid->selectRow(row);
}

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

frmEDISelectCustomer060::frmEDISelectCustomer060(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEDISelectCustomer060"));

    auto* frame = new QGroupBox(QStringLiteral("수진자 선택"), this);
    m_candidateModel = new GridArrayModel(this);
    m_candidateModel->setHeaders(clsInsuCustSelection::Captions());
    m_selectedModel = new GridArrayModel(this);
    m_selectedModel->setHeaders(clsInsuCustSelection::Captions());
    m_tdgInsuCustList =
        makeGrid(frame, QStringLiteral("tdgInsuCustList"), m_candidateModel, m_candidateColumns);
    m_tdgInsuCustSelected =
        makeGrid(frame, QStringLiteral("tdgInsuCustSelected"), m_selectedModel, m_selectedColumns);
    m_tdgInsuCustList->installEventFilter(this);
    m_tdgInsuCustSelected->installEventFilter(this);
    // Double-click checks the add-patient button instead of calling AddPatient directly. The
    // lambda reads m_chkcmdAddPatient when the click happens, so creating that button further down
    // is fine.
    connect(m_tdgInsuCustList, &QTableView::doubleClicked, this,
            [this] { m_chkcmdAddPatient->setChecked(true); });

    m_chkcmdAddPatient =
        modDialogSupport::MakeActionButton(frame, QStringLiteral("chkcmdAdd(0)"),
                                           QStringLiteral("환자추가"), [this] { AddPatient(); });
    m_chkcmdAddVisit =
        modDialogSupport::MakeActionButton(frame, QStringLiteral("chkcmdAdd(1)"),
                                           QStringLiteral("청구일추가"), [this] { AddVisit(); });
    m_chkcmdDelete =
        modDialogSupport::MakeActionButton(frame, QStringLiteral("chkcmdDelete"),
                                           QStringLiteral("청구취소"), [this] { DeleteVisit(); });
    m_chkcmdAddAll = modDialogSupport::MakeActionButton(
        frame, QStringLiteral("chkcmdAddAll"), QStringLiteral("전체추가"), [this] { AddAll(); });
    m_chkcmdDeleteAll =
        modDialogSupport::MakeActionButton(frame, QStringLiteral("chkcmdDeleteAll"),
                                           QStringLiteral("전체취소"), [this] { DeleteAll(); });
    m_chkcmdCustomerFindName =
        modDialogSupport::MakeActionButton(frame, QStringLiteral("chkcmdCustomerFindName"),
                                           QStringLiteral("찾기"), [this] { FindName(); });
    m_chkcmdTestPreCheongGu = modDialogSupport::MakeActionButton(
        frame, QStringLiteral("chkcmdTestPreCheongGu"), QStringLiteral("기청구여부 확인..."),
        [this] { TestPreCheongGu(); });

    m_txtNameSearch = new QLineEdit(frame);
    m_txtNameSearch->setObjectName(QStringLiteral("txtNameSearch"));
    m_txtNameSearch->installEventFilter(this);
    modGlobal::SelectAllTextOnFocus(m_txtNameSearch);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("수진자 목록"), frame));
    left->addWidget(m_tdgInsuCustList);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("수진자 성명"), frame));
    search->addWidget(m_txtNameSearch);
    search->addWidget(m_chkcmdCustomerFindName);
    left->addLayout(search);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_chkcmdAddPatient);
    middle->addWidget(m_chkcmdAddVisit);
    middle->addWidget(m_chkcmdDelete);
    middle->addSpacing(24);
    middle->addWidget(m_chkcmdAddAll);
    middle->addWidget(m_chkcmdDeleteAll);
    middle->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("누락분 원청구 대상 수진자"), frame));
    right->addWidget(m_tdgInsuCustSelected);
    auto* test = new QHBoxLayout;
    test->addStretch();
    test->addWidget(m_chkcmdTestPreCheongGu);
    right->addLayout(test);

    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addLayout(left);
    frameLayout->addLayout(middle);
    frameLayout->addLayout(right);

    auto* buttons = modDialogSupport::MakeConfirmCancelRow(this, m_cmdConfirm, m_cmdCancel,
                                                           [this] { Confirm(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    m_xSelected = clsInsuCustSelection::EmptySelected();
    modDialogSupport::InstallDialogKeys(this, m_cmdConfirm, m_cmdCancel);
    modDialogSupport::DisableImeOnButtons(this);
    modDialogSupport::SetDialogFrame(this);
}

// Returns false without showing the window when Prepare could not read the candidates, and false
// on cancel. On confirmation it copies the first SelectedColumns columns of each selected row into
// a new array of that width and only then assigns xSelected, so a failed or cancelled call leaves
// the caller's array untouched.
bool frmEDISelectCustomer060::EDIS_SelectCustomer(QWidget* frmOwner, int intInsuSelect, int intYear,
                                                  int intMonth, GridArray& xSelected) {
    frmEDISelectCustomer060 dlg(frmOwner);
    if (!dlg.Prepare(intInsuSelect, intYear, intMonth))
        return false;
    modDialogSupport::CentreOver(frmOwner, &dlg);
    dlg.exec();
    if (!dlg.m_bConfirmed)
        return false;
    GridArray out(dlg.m_xSelected.rowCount(), clsInsuCustSelection::SelectedColumns);
    for (int r = 0; r < dlg.m_xSelected.rowCount(); ++r)
        for (int c = 0; c < clsInsuCustSelection::SelectedColumns; ++c)
            out.setValue(r, c, dlg.m_xSelected.value(r, c));
    xSelected = out;
    return true;
}

// Also resets the selection and m_bConfirmed, so a dialog prepared twice starts over. A non-zero
// result from MakeInsuCustList shows the database message and returns before either model or the
// title is touched.
bool frmEDISelectCustomer060::Prepare(int intInsuSelect, int intYear, int intMonth) {
    m_intInsuSelect = intInsuSelect;
    m_intYear = intYear;
    m_intMonth = intMonth;
    if (clsInsuCustSelection::MakeInsuCustList(modGlobal::cnMaster, intInsuSelect, intYear,
                                               intMonth, m_xCandidates) != 0) {
        Services::messages().notice(
            QStringLiteral("청구 대상 수진자 선택"),
            {QStringLiteral(
                "데이터베이스 접속에 오류가 발생하여 수진자 선택창을 표시할 수 없습니다.")});
        return false;
    }
    m_candidateModel->setArray(m_xCandidates);
    // An empty month leaves no current candidate row, and AddAll then returns at once.
    setCandidateRow(m_xCandidates.isEmpty() ? -1 : 0);

    setWindowTitle(clsInsuCustSelection::WindowCaption(intInsuSelect, intYear, intMonth));
    m_xSelected = clsInsuCustSelection::EmptySelected();
    RebindSelected(-1);
    m_candidateColumns->FitGridWidth();
    m_selectedColumns->FitGridWidth();
    m_bConfirmed = false;
    return true;
}

int frmEDISelectCustomer060::candidateRow() const {
    return currentRowOf(m_tdgInsuCustList);
}

int frmEDISelectCustomer060::selectedRow() const {
    return currentRowOf(m_tdgInsuCustSelected);
}

void frmEDISelectCustomer060::setCandidateRow(int row) {
    setCurrentRowOf(m_tdgInsuCustList, row);
}

void frmEDISelectCustomer060::setSelectedRow(int row) {
    setCurrentRowOf(m_tdgInsuCustSelected, row);
}

// Rebinds the whole selection, then picks the row: -1 becomes 0 when any rows exist, and a larger
// row is pulled back to upperRow(), so with upperRow() of 2 a row of 5 becomes 2. With nothing
// left the row stays -1 and setSelectedRow clears the current index.
void frmEDISelectCustomer060::RebindSelected(int currentRow) {
    m_selectedModel->setArray(m_xSelected);
    if (currentRow < 0 && !m_xSelected.isEmpty())
        currentRow = 0;
    setSelectedRow(std::min(currentRow, m_xSelected.upperRow()));
}

// The helper works from the current candidate row; a negative result means nothing was added, and
// the right grid is then left as it was. AddPatient follows the same flow.
void frmEDISelectCustomer060::AddVisit() {
    const int row = clsInsuCustSelection::AddVisit(m_xCandidates, candidateRow(), m_xSelected);
    if (row >= 0)
        RebindSelected(row);
}

void frmEDISelectCustomer060::AddPatient() {
    const int row = clsInsuCustSelection::AddPatient(m_xCandidates, candidateRow(), m_xSelected);
    if (row >= 0)
        RebindSelected(row);
}

// The current candidate row serves only as a sign that the list has rows; AddAll itself is given
// the whole candidate array.
void frmEDISelectCustomer060::AddAll() {
    if (candidateRow() < 0)
        return;
    int row = -1;
    {
        modDialogSupport::WaitCursor wait;
        row = clsInsuCustSelection::AddAll(m_xCandidates, m_xSelected);
    }
    if (row >= 0)
        RebindSelected(row);
}

// The row that slides into the removed one's place becomes current, or the new last row when the
// last one was removed.
void frmEDISelectCustomer060::DeleteVisit() {
    const int row = selectedRow();
    if (row < 0)
        return;
    m_xSelected.removeRow(row);
    RebindSelected(std::min(row, m_xSelected.upperRow()));
}

void frmEDISelectCustomer060::DeleteAll() {
    m_xSelected = clsInsuCustSelection::EmptySelected();
    RebindSelected(-1);
}

// SearchName is given the current candidate row and the typed text, and reports through bSelect
// how to show the hit. With no hit the grid is left alone. Otherwise the old selection is cleared
// first: with bSelect the hit becomes current and selected, without it only the current index
// moves (NoUpdate), so no row stays highlighted.
void frmEDISelectCustomer060::FindName() {
    bool bSelect = true;
    const int row = clsInsuCustSelection::SearchName(m_xCandidates, candidateRow(),
                                                     m_txtNameSearch->text(), &bSelect);
    if (row < 0)
        return;
    modTrueGrid::ClearGridSelection(m_tdgInsuCustList);
    if (bSelect) {
        setCandidateRow(row);
        return;
    }
    m_tdgInsuCustList->selectionModel()->setCurrentIndex(m_tdgInsuCustList->model()->index(row, 0),
                                                         QItemSelectionModel::NoUpdate);
}

// The helper works on a copy, so the selection is replaced only when the result differs; an
// unchanged result keeps the current row on the right instead of resetting it to the first.
void frmEDISelectCustomer060::TestPreCheongGu() {
    GridArray selected = m_xSelected;
    clsInsuCustSelection::TestPreCheongGu(this, m_intInsuSelect, m_intYear, m_intMonth, selected);
    if (selected == m_xSelected)
        return;
    m_xSelected = selected;
    RebindSelected(-1);
}

// RebindSelected makes a row current whenever the list has rows, so the refusal here is for an
// empty list.
void frmEDISelectCustomer060::Confirm() {
    if (selectedRow() < 0) {
        Services::messages().notice(QStringLiteral("누락분 원청구 대상 수진자 선택"),
                                    {QStringLiteral("누락분 원청구 대상 목록이 비어 있습니다.")});
        return;
    }
    m_bConfirmed = true;
    accept();
}

// Escape and closing the window come through here, leaving m_bConfirmed false.
void frmEDISelectCustomer060::reject() {
    m_bConfirmed = false;
    QDialog::reject();
}

// Only key presses are handled, and anything not consumed goes on to QDialog. plain ignores the
// keypad flag, so a keypad key with no modifier still counts. Space checks the add-visit button in
// the candidate grid and the delete button in the selected grid, and the key is eaten. In the name
// box, Enter with non-blank text checks the find button; otherwise the code goes to
// modKeyBoard::ArrowKeyToTab, and if code reads 0 afterwards the press is consumed.
bool frmEDISelectCustomer060::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (watched == m_tdgInsuCustList && plain && key->key() == Qt::Key_Space) {
        m_chkcmdAddVisit->setChecked(true);
        return true;
    }
    if (watched == m_tdgInsuCustSelected && plain && key->key() == Qt::Key_Space) {
        m_chkcmdDelete->setChecked(true);
        return true;
    }
    if (watched == m_txtNameSearch) {
        int code = key->key();
        if (isEnter(code) && !m_txtNameSearch->text().trimmed().isEmpty()) {
            m_chkcmdCustomerFindName->setChecked(true);
            return true;
        }
        modKeyBoard::ArrowKeyToTab(code);
        if (code == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
