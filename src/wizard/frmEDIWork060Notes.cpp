// The special-note toolbars of the third tab: above each note grid, "특정내역추가..." adds a note
// typed in the special-note editor and "삭제" deletes the note current in the grid. Both write
// to the temporary claim database at once through the grid's view.
// The builder first: the window's header names it only by a forward declaration.
#include "claim_build/clsEDITemp060.h"
#include "frmEDIWork060.h"

#include "ReviewState.h"
#include "dialogs/IEditTugJungDialog.h"
#include "dialogs/modDialogSupport.h"
#include "platform/Services.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlUtil.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

namespace reviewui {

QWidget* buildNoteToolbar(ReviewState& ui, bool bLineLevel, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(bLineLevel ? QStringLiteral("sspJulTugJungToolBar")
                                  : QStringLiteral("sspMyeongTugJungToolBar"));
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    const QString array =
        bLineLevel ? QStringLiteral("ssrJulTugJungTool") : QStringLiteral("ssrMyeongTugJungTool");
    QList<QAbstractButton*>& buttons = bLineLevel ? ui.ssrJulTugJungTool : ui.ssrMyeongTugJungTool;
    buttons.clear();
    const QString captions[] = {QStringLiteral("특정내역추가..."), QStringLiteral("삭제")};
    for (int i = 0; i < 2; ++i) {
        QAbstractButton* b = modDialogSupport::MakeActionButton(
            bar, array + QStringLiteral("(%1)").arg(i), captions[i]);
        h->addWidget(b);
        buttons << b;
    }
    (bLineLevel ? ui.sspJulTugJungToolBar : ui.sspMyeongTugJungToolBar) = bar;
    return bar;
}

} // namespace reviewui

void frmEDIWork060::TugJungTool_Click(bool bLineLevel, int index) {
    // The two levels differ in the view of their notes, in what a note belongs to (a statement,
    // or a statement's treatment line) and in the word that names them to the clerk.
    SqlRecordset* rsNotes = bLineLevel ? rsK0204_J : rsK0204_M;
    const QString strLevel = bLineLevel ? QStringLiteral("진료내역") : QStringLiteral("명세서");
    if (!rsK0201 || (bLineLevel && !rsK0203) || !rsNotes)
        return;
    if (index == 0) {
        // A note needs a statement to belong to; a line note also a treatment line.
        if (!rsK0201->hasCurrent() || (bLineLevel && !rsK0203->hasCurrent()) || !rsNotes->isOpen())
            return;
        QString code;
        QString contents;
        IEditTugJungDialog& editor = IEditTugJungDialog::instance();
        if (!(bLineLevel ? editor.GetNewItem4Jul(code, contents)
                         : editor.GetNewItem4Myeong(code, contents)))
            return;
        const QVariantMap row{
            {QStringLiteral("명세서일련번호"),
             SqlUtil::text(rsK0201->currentValue(QStringLiteral("명세서일련번호")))},
            {QStringLiteral("발생단위구분"),
             bLineLevel ? QStringLiteral("2") : QStringLiteral("1")},
            {QStringLiteral("줄번호"),
             bLineLevel ? SqlUtil::text(rsK0203->currentValue(QStringLiteral("줄번호")))
                        : QStringLiteral("    ")},
            {QStringLiteral("특정내역구분"), code},
            {QStringLiteral("특정내역"), contents},
            {QStringLiteral("ISAuto"), QStringLiteral("0")},
            {QStringLiteral("ISHidden"), QStringLiteral("0")}};
        if (!rsNotes->appendRow(row)) {
            Services::messages().notice(
                strLevel + QStringLiteral(" 특정내역 추가"),
                {QStringLiteral("특정내역을 저장하는 도중 오류가 발생했습니다."),
                 CorrectionFailedLine(rsNotes->lastError())},
                MessageService::Icon::Information);
            return;
        }
        // The new note is read whole at once, as after any reload of the grid.
        reviewui::growColumnsToContents(bLineLevel ? m_review->dgK0204_J : m_review->dgK0204_M);
        return;
    }
    if (!rsNotes->hasCurrent())
        return;
    const QString strTitle = strLevel + QStringLiteral(" 특정내역 삭제");
    const bool generated =
        SqlUtil::text(rsNotes->currentValue(QStringLiteral("ISAuto"))) == QStringLiteral("1");
    const QStringList question =
        generated
            ? QStringList{QStringLiteral("현재 선택된 %1 특정내역은 프로그램에서 자동 생성된")
                              .arg(strLevel),
                          QStringLiteral("내역입니다. 건강보험 EDI 청구시 중요한 내역이므로 "
                                         "삭제하지"),
                          QStringLiteral("않을 것을 권장합니다. 그래도 삭제하시겠습니까?")}
            : QStringList{
                  QStringLiteral("현재 선택된 %1 특정내역을 삭제하시겠습니까?").arg(strLevel)};
    if (!Services::messages().ask(strTitle, question, false, MessageService::Icon::Question))
        return;
    if (!rsNotes->deleteRow(rsNotes->currentRow()))
        Services::messages().notice(
            strTitle,
            {QStringLiteral("특정내역을 삭제하는 도중 오류가 발생했습니다."),
             CorrectionFailedLine(rsNotes->lastError())},
            MessageService::Icon::Information);
}
