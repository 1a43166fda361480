// The second tab: the claim-sheet totals of all and of the selected statements and the claim
// note; and what happens whenever a tab of the wizard comes to the front.
#include "frmEDIWork060.h"

#include "claim_build/clsEDITemp060.h"
#include "clsKTEDIClient.h"
#include "dialogs/modDialogSupport.h"
#include "platform/Services.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kNoteMaxLength = 700;

// One row of a totals frame: name is joined to the frame's prefix to form the value label's object
// name, caption goes to its left and unit to its right.
struct Figure {
    const char* name;
    const char* caption;
    const char* unit;
};

// ShowTotals writes the panels by position, so this order binds: 0 count, 1 total cost, 2 patient
// share, 3 claimed amount, 4 and 5 the per-statement means of cost and of claimed amount.
const Figure kFigures[6] = {
    {"Count", "명세서건수", "건"},      {"Total", "총 진료비", "원"},
    {"Bonin", "본인부담총액", "원"},    {"CheongGu", "청구금액총액", "원"},
    {"MeanTotal", "건당 진료비", "원"}, {"MeanCheongGu", "건당 청구금액", "원"},
};

// A quotient brought to the nearest whole won, halves away from zero.
qint64 MeanOf(qint64 sum, int count) {
    // Example: sum 10002 and count 4 give 2500.5, shown as 2501; sum 1000 and count 3 give 333. A
    // count of 0 would divide by zero, so ShowTotals calls this only when its count is not 0.
    return static_cast<qint64>(std::round(static_cast<double>(sum) / count));
}

// Fills panels[0..5] with the value labels it creates, so the caller's array must hold six; with
// prefix "sspJin_" the first value label is named "sspJin_Count".
QGroupBox* buildFigureFrame(QWidget* parent, const QString& objectName, const QString& caption,
                            const QString& prefix, QLabel* panels[6]) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(objectName);
    auto* grid = new QGridLayout(frame);
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(kFigures[i].caption), frame), i, 0);
        panels[i] = new QLabel(frame);
        panels[i]->setObjectName(prefix + QString::fromLatin1(kFigures[i].name));
        panels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        panels[i]->setFrameShape(QFrame::Panel);
        panels[i]->setFrameShadow(QFrame::Sunken);
        panels[i]->setMinimumWidth(140);
        grid->addWidget(panels[i], i, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(kFigures[i].unit), frame), i, 2);
    }
    return frame;
}

} // namespace

// Lays out the all-statements frame (m_sspJin) left, the selected-statements frame (m_sspCheong)
// right and the note box across both below; ShowTotals writes to these members, so this must run
// first.
void frmEDIWork060::buildSecondTab(QWidget* panel) {
    m_sspHiddenFor2Phase = new QWidget(panel);
    m_sspHiddenFor2Phase->setObjectName(QStringLiteral("sspHiddenFor2Phase"));
    CentreOnPage(panel, m_sspHiddenFor2Phase);

    auto* grid = new QGridLayout(m_sspHiddenFor2Phase);
    grid->addWidget(buildFigureFrame(m_sspHiddenFor2Phase, QStringLiteral("SSFrame1"),
                                     QStringLiteral("진료 현황"), QStringLiteral("sspJin_"),
                                     m_sspJin),
                    0, 0);
    grid->addWidget(buildFigureFrame(m_sspHiddenFor2Phase, QStringLiteral("SSFrame2"),
                                     QStringLiteral("청구 현황"), QStringLiteral("sspCheong_"),
                                     m_sspCheong),
                    0, 1);

    auto* noteFrame = new QGroupBox(QStringLiteral("청구서 참고사항"), m_sspHiddenFor2Phase);
    noteFrame->setObjectName(QStringLiteral("fraCheongGuNote"));
    auto* noteLayout = new QVBoxLayout(noteFrame);
    m_txtCheongGuNote = new QPlainTextEdit(noteFrame);
    m_txtCheongGuNote->setObjectName(QStringLiteral("txtCheongGuNote"));
    m_txtCheongGuNote->setTabChangesFocus(true);
    // Truncating calls setPlainText, which fires textChanged again; that second pass sees exactly
    // 700 characters and stops, and the cursor is moved to the end so typing continues after the
    // kept text.
    connect(m_txtCheongGuNote, &QPlainTextEdit::textChanged, this, [this]() {
        // The box takes at most 700 characters.
        const QString text = m_txtCheongGuNote->toPlainText();
        if (text.size() > kNoteMaxLength) {
            m_txtCheongGuNote->setPlainText(text.left(kNoteMaxLength));
            m_txtCheongGuNote->moveCursor(QTextCursor::End);
        }
    });
    m_cmdSaveCheongGuNote = modDialogSupport::MakeActionButton(
        noteFrame, QStringLiteral("cmdSaveCheongGuNote"), QStringLiteral("저장"), [this]() {
            RunGuarded(QStringLiteral("명세서 참고사항 저장 오류"),
                       [this]() { cmdSaveCheongGuNote_Click(); });
        });
    noteLayout->addWidget(m_txtCheongGuNote);
    noteLayout->addWidget(m_cmdSaveCheongGuNote, 0, Qt::AlignRight);
    grid->addWidget(noteFrame, 1, 0, 1, 2);
}

// setCurrentIndex emits no change when the index is already current, so the refresh is then run
// directly; a caller can thus force a tab's refresh whichever tab is showing.
void frmEDIWork060::MakeTabCurrent(int index) {
    if (m_tabs->currentIndex() == index)
        c1tabEDIWork_Switch(index);
    else
        m_tabs->setCurrentIndex(index); // runs the tab-change handling
}

// Tab 1 reloads totals and note, tab 2 refreshes the statement view with -1, tab 3 clears the
// working label and reports hand-over recovery for the client's input folder; tab 0 and any other
// index do nothing.
void frmEDIWork060::c1tabEDIWork_Switch(int index) {
    switch (index) {
    case 1:
        ShowTotals();
        break;
    case 2:
        RefreshCurrentStatement(-1);
        break;
    case 3:
        m_lblCurrentWorking->clear();
        TellHandOverRecovery(clsKTEDIClient::InputFolder());
        break;
    default:
        break;
    }
}

void frmEDIWork060::ShowTotals() {
    // Two passes: false reads the totals of all statements into m_sspJin, true those of the
    // selected ones into m_sspCheong.
    for (bool bSelected : {false, true}) {
        qint16 intCount = 0;
        qint32 lngCost = 0;
        qint32 lngBonin = 0;
        qint32 lngCheonggu = 0;
        // A failed read leaves every figure at 0.
        if (insEDITemp)
            insEDITemp->ET_TotalSummary(intCount, lngCost, lngBonin, lngCheonggu, bSelected);
        QLabel** panels = bSelected ? m_sspCheong : m_sspJin;
        panels[0]->setText(modDialogSupport::AmountText(intCount));
        panels[1]->setText(modDialogSupport::AmountText(lngCost));
        panels[2]->setText(modDialogSupport::AmountText(lngBonin));
        panels[3]->setText(modDialogSupport::AmountText(lngCheonggu));
        // A count of 0 shows "0" for both means instead of calling MeanOf.
        if (intCount != 0) {
            panels[4]->setText(modDialogSupport::AmountText(MeanOf(lngCost, intCount)));
            panels[5]->setText(modDialogSupport::AmountText(MeanOf(lngCheonggu, intCount)));
        } else {
            panels[4]->setText(QStringLiteral("0"));
            panels[5]->setText(QStringLiteral("0"));
        }
    }
    // The stored note replaces the box's text and stays empty when there is no builder; setting it
    // passes through the 700-character cap.
    QString strNote;
    if (insEDITemp)
        insEDITemp->EW_GetNoteOfK010(strNote);
    m_txtCheongGuNote->setPlainText(strNote);
}

void frmEDIWork060::cmdSaveCheongGuNote_Click() {
    // One line: every line break (CR LF, LF or CR) becomes one blank.
    QString strNote = m_txtCheongGuNote->toPlainText().trimmed();
    // CR LF is replaced before lone LF and CR, so "a\r\nb" becomes "a b", not "a  b" with two
    // blanks; trimming first drops breaks at the ends instead of turning them into blanks.
    strNote.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    strNote.replace(QLatin1Char('\n'), QLatin1Char(' '));
    strNote.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The failure is cleared before saving so the cause read back on failure belongs to this save;
    // with no builder the notice carries an empty cause.
    if (insEDITemp)
        insEDITemp->EW_ClearFailure();
    if (!insEDITemp || !insEDITemp->EW_EditNoteOfK010(strNote))
        Services::messages().notice(
            QStringLiteral("명세서 참고사항 저장 오류"),
            {QStringLiteral("명세서 참고사항을 저장하는 도중 오류가 발생했습니다."),
             CorrectionFailedLine(insEDITemp ? insEDITemp->EW_LastFailure().strCause : QString())},
            MessageService::Icon::Information);
}
