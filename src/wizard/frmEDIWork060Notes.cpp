// The special-note toolbars of the third tab: above each note grid, "특정내역추가..." adds a note
// typed in the special-note editor and "삭제" deletes the note current in the grid. Both write
// to the temporary claim database at once through the grid's view.
// The builder first: the window's header names it only by a forward declaration.
#include "claim_build/clsEDITemp060.h"
#include "frmEDIWork060.h"

#include "ReviewState.h"
#include "dialogs/IEditTugJungDialog.h"
#include "platform/Services.h"
#include "platform/SqlRecordset.h"
#include "platform/SqlUtil.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QWidget>

namespace {

const QString kMyeongTitle = QStringLiteral("명세서 특정내역 삭제");
const QString kJulTitle = QStringLiteral("진료내역 특정내역 삭제");

} // namespace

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
        QAbstractButton* b = actionButton(captions[i], array + QStringLiteral("(%1)").arg(i), bar);
        h->addWidget(b);
        buttons << b;
    }
    (bLineLevel ? ui.sspJulTugJungToolBar : ui.sspMyeongTugJungToolBar) = bar;
    return bar;
}

} // namespace reviewui

void frmEDIWork060::ssrMyeongTugJungTool_Click(int index) {
    if (!rsK0201 || !rsK0204_M)
        return;
    if (index == 0) {
        // A note needs a statement to belong to.
        if (!rsK0201->hasCurrent() || !rsK0204_M->isOpen())
            return;
        QString code;
        QString contents;
        if (!IEditTugJungDialog::instance().GetNewItem4Myeong(code, contents))
            return;
        const QVariantMap row{
            {QStringLiteral("명세서일련번호"),
             SqlUtil::text(rsK0201->currentValue(QStringLiteral("명세서일련번호")))},
            {QStringLiteral("발생단위구분"), QStringLiteral("1")},
            {QStringLiteral("줄번호"), QStringLiteral("    ")},
            {QStringLiteral("특정내역구분"), code},
            {QStringLiteral("특정내역"), contents},
            {QStringLiteral("ISAuto"), QStringLiteral("0")},
            {QStringLiteral("ISHidden"), QStringLiteral("0")}};
        if (!rsK0204_M->appendRow(row))
            Services::messages().notice(
                QStringLiteral("명세서 특정내역 추가"),
                {QStringLiteral("특정내역을 저장하는 도중 오류가 발생했습니다."),
                 QStringLiteral("데이터베이스 연결을 확인하신 후 다시 시도해보십시오.")},
                MessageService::Icon::Information);
        return;
    }
    if (!rsK0204_M->hasCurrent())
        return;
    const bool generated =
        SqlUtil::text(rsK0204_M->currentValue(QStringLiteral("ISAuto"))) == QStringLiteral("1");
    const QStringList question =
        generated
            ? QStringList{QStringLiteral("현재 선택된 명세서 특정내역은 프로그램에서 자동 생성된"),
                          QStringLiteral("내역입니다. 건강보험 EDI 청구시 중요한 내역이므로 "
                                         "삭제하지"),
                          QStringLiteral("않을 것을 권장합니다. 그래도 삭제하시겠습니까?")}
            : QStringList{QStringLiteral("현재 선택된 명세서 특정내역을 삭제하시겠습니까?")};
    if (!Services::messages().ask(kMyeongTitle, question, false, MessageService::Icon::Question))
        return;
    if (!rsK0204_M->deleteRow(rsK0204_M->currentRow()))
        Services::messages().notice(
            kMyeongTitle,
            {QStringLiteral("특정내역을 삭제하는 도중 오류가 발생했습니다."),
             QStringLiteral("데이터베이스 연결을 확인하신 후 다시 시도해보십시오.")},
            MessageService::Icon::Information);
}

void frmEDIWork060::ssrJulTugJungTool_Click(int index) {
    if (!rsK0201 || !rsK0203 || !rsK0204_J)
        return;
    if (index == 0) {
        // A line note needs a statement and a treatment line whose notes are open.
        if (!rsK0201->hasCurrent() || !rsK0203->hasCurrent() || !rsK0204_J->isOpen())
            return;
        QString code;
        QString contents;
        if (!IEditTugJungDialog::instance().GetNewItem4Jul(code, contents))
            return;
        const QVariantMap row{
            {QStringLiteral("명세서일련번호"),
             SqlUtil::text(rsK0201->currentValue(QStringLiteral("명세서일련번호")))},
            {QStringLiteral("발생단위구분"), QStringLiteral("2")},
            {QStringLiteral("줄번호"),
             SqlUtil::text(rsK0203->currentValue(QStringLiteral("줄번호")))},
            {QStringLiteral("특정내역구분"), code},
            {QStringLiteral("특정내역"), contents},
            {QStringLiteral("ISAuto"), QStringLiteral("0")},
            {QStringLiteral("ISHidden"), QStringLiteral("0")}};
        if (!rsK0204_J->appendRow(row))
            Services::messages().notice(
                QStringLiteral("진료내역 특정내역 추가"),
                {QStringLiteral("특정내역을 저장하는 도중 오류가 발생했습니다."),
                 QStringLiteral("데이터베이스 연결을 확인하신 후 다시 시도해보십시오.")},
                MessageService::Icon::Information);
        return;
    }
    if (!rsK0204_J->hasCurrent())
        return;
    const bool generated =
        SqlUtil::text(rsK0204_J->currentValue(QStringLiteral("ISAuto"))) == QStringLiteral("1");
    const QStringList question =
        generated
            ? QStringList{QStringLiteral(
                              "현재 선택된 진료내역 특정내역은 프로그램에서 자동 생성된"),
                          QStringLiteral("내역입니다. 건강보험 EDI 청구시 중요한 내역이므로 "
                                         "삭제하지"),
                          QStringLiteral("않을 것을 권장합니다. 그래도 삭제하시겠습니까?")}
            : QStringList{QStringLiteral("현재 선택된 진료내역 특정내역을 삭제하시겠습니까?")};
    if (!Services::messages().ask(kJulTitle, question, false, MessageService::Icon::Question))
        return;
    if (!rsK0204_J->deleteRow(rsK0204_J->currentRow()))
        Services::messages().notice(
            kJulTitle,
            {QStringLiteral("특정내역을 삭제하는 도중 오류가 발생했습니다."),
             QStringLiteral("데이터베이스 연결을 확인하신 후 다시 시도해보십시오.")},
            MessageService::Icon::Information);
}
