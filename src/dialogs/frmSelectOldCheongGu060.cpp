/*
 * Lists earlier claim files so the clerk can pick one or delete some. Prepare fills m_xList
 * through clsOldCheongGuList, either for one insurance kind and month or for every file, sorts it
 * newest first and binds it to a single-select grid. Run shows the window modally and, when it was
 * confirmed with a current row, reads every returned field from the file named in that row through
 * ReadSelection. A grid row is removed only after its file has been deleted.
 */
#include "frmSelectOldCheongGu060.h"

#include "clsGridColumns.h"
#include "clsOldCheongGuList.h"
#include "modDialogSupport.h"
#include "platform/GridArrayModel.h"
#include "platform/Services.h"
#include "startup/modKeyBoard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Used by both DeleteFile and Confirm for the notice shown when there is no current row.
const QString kListTitle = QStringLiteral("EDI 요양급여비용 청구서 열람");
const QString kNoFile = QStringLiteral("기존 청구서 파일이 없습니다.");
} // namespace

frmSelectOldCheongGu060::frmSelectOldCheongGu060(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectOldCheongGu060"));
    setWindowTitle(QStringLiteral("EDI 요양급여비용 청구서 열람(060)"));

    auto* frame = new QGroupBox(QStringLiteral("기존 청구 파일(060버전) 선택"), this);
    m_model = new GridArrayModel(this);
    m_model->setHeaders(clsOldCheongGuList::Captions());
    m_grid = new QTableView(frame);
    m_grid->setObjectName(QStringLiteral("tgOldEDIList"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setMinimumHeight(260);
    // Every figure whole without sideways scrolling; the path shows its file name, the folder
    // being the same for every row.
    using Kind = clsGridColumns::Kind;
    m_columns = clsGridColumns::Install(
        m_grid, {{Kind::Text, QStringLiteral("0000000000")},
                 {Kind::Text, QStringLiteral("보호")},
                 {Kind::Text, QStringLiteral("누락분")},
                 {Kind::Number, QStringLiteral("99999")},
                 {Kind::Amount, QStringLiteral("999,999,999")},
                 {Kind::Amount, QStringLiteral("99,999,999")},
                 {Kind::Amount, QStringLiteral("999,999,999")},
                 {Kind::Number, QStringLiteral("99")},
                 {Kind::Number, QStringLiteral("99")},
                 {Kind::Number, QStringLiteral("0.9999999")},
                 {Kind::Amount, QStringLiteral("99,999,999")},
                 {Kind::Path, QStringLiteral("…/2000000000BOHUMNUWON.MDB")}});
    modKeyBoard::InstallEnterToTab(m_grid);
    modDialogSupport::InstallGridFocusColours(m_grid);

    m_cmdDeleteFile = modDialogSupport::MakeActionButton(frame, QStringLiteral("cmdDeleteFile"),
                                                         QStringLiteral("청구서 파일 삭제"),
                                                         [this] { DeleteFile(); });
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_grid);
    auto* deleteRow = new QHBoxLayout;
    deleteRow->addStretch();
    deleteRow->addWidget(m_cmdDeleteFile);
    frameLayout->addLayout(deleteRow);

    auto* buttons = modDialogSupport::MakeConfirmCancelRow(this, m_cmdConfirm, m_cmdCancel,
                                                           [this] { Confirm(); });
    m_cmdConfirm->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    modDialogSupport::InstallDialogKeys(this, m_cmdConfirm, m_cmdCancel);
    modDialogSupport::DisableImeOnButtons(this);
    modDialogSupport::SetDialogFrame(this);
}

bool frmSelectOldCheongGu060::RetrieveOldCheongGuSelect(
    QWidget* frmOwner, int intInsuSelect, int intYear, int intMonth,
    QString& strSelectedCheongGuNum, QString& strSelectedInsuType, QString& strSelectedGubun,
    QString& strSelectedDoctorCount, QString& strSelectedDateCount, QString& strSelectedChadungJisu,
    QString& strSelectedFileName) {
    return Run(frmOwner, false, intInsuSelect, intYear, intMonth, strSelectedCheongGuNum,
               strSelectedInsuType, strSelectedGubun, strSelectedDoctorCount, strSelectedDateCount,
               strSelectedChadungJisu, strSelectedFileName);
}

// The zero kind and month only fill Run's slots; with bAll set, Prepare does not store them.
bool frmSelectOldCheongGu060::RetrieveOldCheongGuAll(
    QWidget* frmOwner, QString& strSelectedCheongGuNum, QString& strSelectedInsuType,
    QString& strSelectedGubun, QString& strSelectedDoctorCount, QString& strSelectedDateCount,
    QString& strSelectedChadungJisu, QString& strSelectedFileName) {
    return Run(frmOwner, true, 0, 0, 0, strSelectedCheongGuNum, strSelectedInsuType,
               strSelectedGubun, strSelectedDoctorCount, strSelectedDateCount,
               strSelectedChadungJisu, strSelectedFileName);
}

// Prepare returns nothing, so the window opens even when no file is listed, and Confirm then
// refuses. After exec the dialog still exists, so its current row is read again; a confirmed call
// with no current row also returns false. The out-parameters are written only on success, and all
// of them come from ReadSelection on the file path, not from the other grid columns.
bool frmSelectOldCheongGu060::Run(QWidget* frmOwner, bool bAll, int intInsuSelect, int intYear,
                                  int intMonth, QString& strSelectedCheongGuNum,
                                  QString& strSelectedInsuType, QString& strSelectedGubun,
                                  QString& strSelectedDoctorCount, QString& strSelectedDateCount,
                                  QString& strSelectedChadungJisu, QString& strSelectedFileName) {
    frmSelectOldCheongGu060 dlg(frmOwner);
    dlg.Prepare(bAll, intInsuSelect, intYear, intMonth);
    modDialogSupport::CentreOver(frmOwner, &dlg);
    dlg.exec();
    if (!dlg.m_bConfirmed)
        return false;
    const int row = dlg.currentRow();
    if (row < 0)
        return false;
    const clsOldCheongGuList::Selection s =
        clsOldCheongGuList::ReadSelection(dlg.m_xList.text(row, clsOldCheongGuList::colFileName));
    strSelectedFileName = s.strFileName;
    strSelectedCheongGuNum = s.strCheongGuNum;
    strSelectedInsuType = s.strInsuType;
    strSelectedGubun = s.strGubun;
    strSelectedDoctorCount = s.strDoctorCount;
    strSelectedDateCount = s.strDateCount;
    strSelectedChadungJisu = s.strChadungJisu;
    return true;
}

// With bAll the stored kind and month keep their earlier values, which are zero in a fresh dialog.
// Rebind(0) makes the newest file current; on an empty list the model has no rows, so the current
// index is cleared.
void frmSelectOldCheongGu060::Prepare(bool bAll, int intInsuSelect, int intYear, int intMonth) {
    m_bAll = bAll;
    if (!bAll) {
        m_intInsuSelect = intInsuSelect;
        m_intYear = intYear;
        m_intMonth = intMonth;
    }
    MakeOldEDIList();
    clsOldCheongGuList::SortNewestFirst(m_xList);
    Rebind(0);
    m_columns->FitGridWidth();
    m_bConfirmed = false;
}

void frmSelectOldCheongGu060::MakeOldEDIList() {
    clsOldCheongGuList::MakeOldEDIList(m_xList, m_bAll, m_intInsuSelect, m_intYear, m_intMonth);
}

// The row is clamped to upperRow(), and setCurrentRow clears the current index for any row outside
// the model.
void frmSelectOldCheongGu060::Rebind(int currentRow) {
    m_model->setArray(m_xList);
    setCurrentRow(std::min(currentRow, m_xList.upperRow()));
}

int frmSelectOldCheongGu060::currentRow() const {
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void frmSelectOldCheongGu060::setCurrentRow(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        m_grid->setCurrentIndex(QModelIndex());
        return;
    }
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_grid->selectRow(row);
}

// Nothing happens unless the clerk answers yes to the warning. DeleteClaimFile is given the path
// from the file-name column, and on failure the list is left as it is. After a delete, Rebind(row)
// keeps the position: with rows 0 to 4 and row 2 deleted, the old row 3 becomes current as row 2;
// deleting the last row moves to the new last one.
void frmSelectOldCheongGu060::DeleteFile() {
    const int row = currentRow();
    if (row < 0) {
        Services::messages().notice(kListTitle, {kNoFile});
        return;
    }
    const QString title = QStringLiteral("청구서 파일 삭제");
    if (!Services::messages().ask(
            title,
            {QStringLiteral("기존 청구서 파일은 보완/추가청구, 청구내용 확인시 필요한 파일입니다."),
             QStringLiteral("오래된(연말 세무 정산 작업을 마친) 청구서 파일, 중복 생성된 청구서 "),
             QStringLiteral("파일만 삭제할 것을 권장합니다."), QString(),
             QStringLiteral("선택한 청구서 파일을 삭제하시겠습니까?")},
            false))
        return;
    const QString path = m_xList.text(row, clsOldCheongGuList::colFileName);
    if (!clsOldCheongGuList::DeleteClaimFile(path)) {
        // The row stays while its file is still there (in use or not ours to remove).
        Services::messages().notice(title,
                                    {QStringLiteral("선택한 청구서 파일을 삭제할 수 없습니다.")});
        return;
    }
    m_xList.removeRow(row);
    Rebind(row);
}

// Needs a current row, because Run reads that same row after the window closes.
void frmSelectOldCheongGu060::Confirm() {
    if (currentRow() < 0) {
        Services::messages().notice(kListTitle, {kNoFile});
        return;
    }
    m_bConfirmed = true;
    accept();
}

// Escape and closing the window come through here, leaving m_bConfirmed false so that Run returns
// false.
void frmSelectOldCheongGu060::reject() {
    m_bConfirmed = false;
    QDialog::reject();
}
