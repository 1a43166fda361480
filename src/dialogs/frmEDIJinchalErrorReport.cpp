/*
 * Shows, after a build, the statements whose visit days differ from their claimed consultation
 * count, in a read-only grid. ShowError creates the dialog and calls SetList, which copies the
 * first four columns of the list into a fresh GridArray for the model and sizes the grid. It then
 * runs the dialog modally. Only the confirm button, F12 or the close box end it, because
 * keyPressEvent swallows Esc.
 */
#include "frmEDIJinchalErrorReport.h"

#include "clsGridColumns.h"
#include "modDialogSupport.h"
#include "platform/GridArrayModel.h"
#include "startup/modKeyBoard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

frmEDIJinchalErrorReport::frmEDIJinchalErrorReport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEDIJinchalErrorReport"));
    setWindowTitle(QStringLiteral("진찰료 청구 횟수 오류"));

    auto* explanation = new QLabel(
        QStringLiteral("다음 명세서의 환자가 내원일수와 진찰료(초진, 재진) 청구횟수가 상이합니다. "
                       "이 경우 명세서 자체가 반송될 수 있으니 해당환자의 진료내역을 확인하시기 "
                       "바랍니다."),
        this);
    explanation->setWordWrap(true);

    auto* frame = new QGroupBox(QStringLiteral("진찰료 오류 명세서 목록"), this);
    m_model = new GridArrayModel(this);
    m_model->setHeaders({QStringLiteral("명세서"), QStringLiteral("수진자성명"),
                         QStringLiteral("내원일수"), QStringLiteral("진찰료청구횟수")});
    m_dgErrorReport = new QTableView(frame);
    m_dgErrorReport->setObjectName(QStringLiteral("dgErrorReport"));
    m_dgErrorReport->setModel(m_model);
    m_dgErrorReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click selects the whole statement row rather than one cell.
    m_dgErrorReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dgErrorReport->verticalHeader()->hide();
    // Opens tall enough for a dozen statements and wide enough for every column whole; a longer
    // list scrolls, and the clerk can make the window larger.
    m_dgErrorReport->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    using Kind = clsGridColumns::Kind;
    // Statement number and patient name are text columns; visit days and consultation count are
    // number columns.
    m_columns =
        clsGridColumns::Install(m_dgErrorReport, {{Kind::Text, QStringLiteral("00000")},
                                                  {Kind::Text, QStringLiteral("남궁가나다")},
                                                  {Kind::Number, QStringLiteral("99")},
                                                  {Kind::Number, QStringLiteral("99")}});
    modKeyBoard::InstallEnterToTab(m_dgErrorReport);
    modDialogSupport::InstallGridFocusColours(m_dgErrorReport);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_dgErrorReport);

    m_cmdConfirm = modDialogSupport::MakeCommandButton(this, QStringLiteral("cmdConfirm"),
                                                       QStringLiteral("확인(F12)"));
    // Confirm only closes the report; the caller reads no result from it.
    connect(m_cmdConfirm, &QPushButton::clicked, this, [this] { accept(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cmdConfirm);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    // No cancel button is passed, because the report has none.
    modDialogSupport::InstallDialogKeys(this, m_cmdConfirm, nullptr);
    modDialogSupport::DisableImeOnButtons(this);
    modDialogSupport::SetResizableDialogFrame(this);
}

void frmEDIJinchalErrorReport::ShowError(const GridArray& xErrorList, QWidget* frmMain) {
    frmEDIJinchalErrorReport dlg(frmMain);
    dlg.SetList(xErrorList);
    modDialogSupport::CentreOver(frmMain, &dlg);
    dlg.exec();
}

void frmEDIJinchalErrorReport::SetList(const GridArray& xErrorList) {
    // The grid shows the list's first four columns.
    GridArray shown(xErrorList.rowCount(), 4);
    for (int r = 0; r < xErrorList.rowCount(); ++r)
        for (int c = 0; c < 4 && c < xErrorList.colCount(); ++c)
            shown.setValue(r, c, xErrorList.value(r, c));
    m_model->setArray(shown);
    // The column widths are fitted after the rows are in, so they can take the loaded data into
    // account.
    m_columns->FitGridWidth();
    // Never shorter than five statements.
    QHeaderView* rows = m_dgErrorReport->verticalHeader();
    // The minimum height is the header plus five default-height rows plus the frame on top and
    // bottom. For example, with a 24-pixel header, 30-pixel rows and a 1-pixel frame, it is 24 +
    // 150 + 2 = 176 pixels.
    m_dgErrorReport->setMinimumHeight(m_dgErrorReport->horizontalHeader()->sizeHint().height() +
                                      5 * rows->defaultSectionSize() +
                                      2 * m_dgErrorReport->frameWidth());
}

// The number of statements set by SetList, read from the model.
int frmEDIJinchalErrorReport::rowCount() const {
    return m_model->rowCount();
}

void frmEDIJinchalErrorReport::keyPressEvent(QKeyEvent* event) {
    // Esc is accepted and dropped before QDialog::keyPressEvent, which would otherwise reject and
    // close the dialog. Every other key goes on to the base class.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
