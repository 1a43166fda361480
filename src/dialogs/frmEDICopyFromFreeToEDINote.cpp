/*
 * Runs the dialog that builds a statement's remarks from the chart's free notes of one claim
 * month. CopyFreeNoteToEDINote constructs it, calls Prepare to load the notes into m_xNotes and
 * put the given remarks in the box, runs it modally, and hands the remarks back only when Confirm
 * has set m_bConfirmed. The three copy actions take a row or cell piece from m_xNotes through
 * clsFreeNoteCopy and insert it at the caret of the remarks box. Ctrl+A, Ctrl+D and Ctrl+S check
 * the matching copy button through HandleWindowKey. Confirm refuses remarks that hold a line
 * break, and reject clears the flag.
 */
#include "frmEDICopyFromFreeToEDINote.h"

#include "clsFreeNoteCopy.h"
#include "clsGridColumns.h"
#include "modDialogSupport.h"
#include "platform/GridArrayModel.h"
#include "platform/Services.h"
#include "startup/modGlobal.h"
#include "startup/modKeyBoard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QVBoxLayout>

frmEDICopyFromFreeToEDINote::frmEDICopyFromFreeToEDINote(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEDICopyFromFreeToEDINote"));
    setWindowTitle(QStringLiteral("진료부 프리노트에서 EDI 참조란으로 복사하기"));

    m_model = new GridArrayModel(this);
    m_model->setHeaders(clsFreeNoteCopy::Captions());
    m_dgComment = new QTableView(this);
    m_dgComment->setObjectName(QStringLiteral("dgComment"));
    m_dgComment->setModel(m_model);
    // The grid is never edited and keeps one current cell, because CopyCell copies exactly that
    // cell.
    m_dgComment->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dgComment->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dgComment->verticalHeader()->hide();
    m_dgComment->setMinimumHeight(220);
    // The date and the two notes; the unbound column and the patient key say nothing to a clerk.
    // A note longer than its column shows whole as a tip.
    using Kind = clsGridColumns::Kind;
    const QString note = QStringLiteral("가나다라마바사아자차카타파하가나다라마바사아자차");
    // m_columns is kept so that Prepare can call FitGridWidth once the rows are loaded.
    m_columns = clsGridColumns::Install(m_dgComment, {{Kind::Date, QStringLiteral("2000-00-00")},
                                                      {Kind::LongText, note},
                                                      {Kind::Hidden, {}},
                                                      {Kind::LongText, note},
                                                      {Kind::Hidden, {}}});
    modKeyBoard::InstallEnterToTab(m_dgComment);
    modDialogSupport::InstallGridFocusColours(m_dgComment);

    // The labels' ^A, ^D and ^S match the keys that HandleWindowKey maps to these same three
    // buttons.
    m_chkcmdCopyAll =
        modDialogSupport::MakeActionButton(this, QStringLiteral("chkcmdCopyAll"),
                                           QStringLiteral("전체 복사(^A)"), [this] { CopyAll(); });
    m_chkcmdCopyDate = modDialogSupport::MakeActionButton(this, QStringLiteral("chkcmdCopyDate"),
                                                          QStringLiteral("선택 날짜 내용 복사(^D)"),
                                                          [this] { CopyDate(); });
    m_chkcmdCopyCell = modDialogSupport::MakeActionButton(this, QStringLiteral("chkcmdCopyCell"),
                                                          QStringLiteral("선택 메모 복사(^S)"),
                                                          [this] { CopyCell(); });

    m_txtInsuNote = new QPlainTextEdit(this);
    m_txtInsuNote->setObjectName(QStringLiteral("txtInsuNote"));
    // Tab leaves the box instead of typing a tab character into the remarks.
    m_txtInsuNote->setTabChangesFocus(true);
    m_txtInsuNote->setFixedHeight(90);
    // Enter moves on and never types a line break; pasted ones are refused at confirmation.
    modKeyBoard::InstallEnterToTab(m_txtInsuNote);

    // Confirm() runs from this row; the same two button members are passed on to InstallDialogKeys
    // below.
    auto* buttons = modDialogSupport::MakeConfirmCancelRow(this, m_cmdConfirm, m_cmdCancel,
                                                           [this] { Confirm(); });

    auto* copyButtons = new QHBoxLayout;
    copyButtons->addWidget(m_chkcmdCopyAll);
    copyButtons->addWidget(m_chkcmdCopyDate);
    copyButtons->addWidget(m_chkcmdCopyCell);
    copyButtons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_dgComment);
    layout->addLayout(copyButtons);
    layout->addWidget(m_txtInsuNote);
    layout->addLayout(buttons);

    // HandleWindowKey returns true for Ctrl+A, Ctrl+D and Ctrl+S with Ctrl alone held, and false
    // for any other key.
    modDialogSupport::InstallDialogKeys(this, m_cmdConfirm, m_cmdCancel,
                                        [this](QKeyEvent* key) { return HandleWindowKey(key); });
    modDialogSupport::DisableImeOnButtons(this);
    modDialogSupport::SetDialogFrame(this);
}

// Returns false and leaves strEDINote untouched when the notes cannot be read or the clerk
// cancels; on confirmation strEDINote becomes the box text passed through
// clsFreeNoteCopy::TrimBlanks.
bool frmEDICopyFromFreeToEDINote::CopyFreeNoteToEDINote(QWidget* frmOwner, qint32 lngCustPK,
                                                        int intYear, int intMonth,
                                                        QString& strEDINote) {
    // The dialog lives on the stack with frmOwner as parent and is destroyed when this function
    // returns.
    frmEDICopyFromFreeToEDINote dlg(frmOwner);
    if (!dlg.Prepare(lngCustPK, intYear, intMonth, strEDINote))
        return false;
    modDialogSupport::CentreOver(frmOwner, &dlg);
    dlg.exec();
    if (!dlg.m_bConfirmed)
        return false;
    strEDINote = dlg.remarks();
    return true;
}

bool frmEDICopyFromFreeToEDINote::Prepare(qint32 lngCustPK, int intYear, int intMonth,
                                          const QString& strEDINote) {
    // On a failed load the message is shown and nothing in the grid or box is filled.
    if (!clsFreeNoteCopy::LoadNotes(modGlobal::cnMaster, lngCustPK, intYear, intMonth, m_xNotes)) {
        Services::messages().notice(
            QStringLiteral("프리노트를 EDI 참고사항으로 복사"),
            {QStringLiteral("데이터베이스 접속에 오류가 발생하여 프리노트를 EDI 참고사항으로 "
                            "복사하는 윈도우를 표시할 수 없습니다.")});
        return false;
    }
    m_model->setArray(m_xNotes);
    m_columns->FitGridWidth();
    // Makes the first row's date cell current so the copy actions work without a click. With no
    // notes there is no current index, and every copy action returns without inserting.
    if (!m_xNotes.isEmpty())
        m_dgComment->setCurrentIndex(m_model->index(0, clsFreeNoteCopy::colTxDate));

    m_txtInsuNote->setPlainText(strEDINote);
    // The caret goes to the end so that the first copied piece follows the existing remarks
    // instead of going before them.
    QTextCursor caret = m_txtInsuNote->textCursor();
    caret.movePosition(QTextCursor::End);
    m_txtInsuNote->setTextCursor(caret);
    m_bConfirmed = false;
    return true;
}

QString frmEDICopyFromFreeToEDINote::remarks() const {
    return clsFreeNoteCopy::TrimBlanks(m_txtInsuNote->toPlainText());
}

// An empty piece is skipped. Otherwise it is inserted at the caret, replacing any selected text.
// The moved cursor is set back on the box so the next piece lands after this one.
void frmEDICopyFromFreeToEDINote::InsertPiece(const QString& piece) {
    if (piece.isEmpty())
        return;
    QTextCursor caret = m_txtInsuNote->textCursor();
    caret.insertText(piece);
    m_txtInsuNote->setTextCursor(caret);
}

void frmEDICopyFromFreeToEDINote::CopyAll() {
    // This only needs some current cell, which exists once the list has a row; each row's piece
    // then goes in list order.
    if (!m_dgComment->currentIndex().isValid())
        return;
    // Read from the list itself, so the grid's current row does not move.
    for (int r = 0; r < m_xNotes.rowCount(); ++r)
        InsertPiece(clsFreeNoteCopy::RowPiece(m_xNotes, r));
}

void frmEDICopyFromFreeToEDINote::CopyDate() {
    const QModelIndex current = m_dgComment->currentIndex();
    if (!current.isValid())
        return;
    // The whole row's piece is taken, whichever column of that row is current.
    InsertPiece(clsFreeNoteCopy::RowPiece(m_xNotes, current.row()));
}

void frmEDICopyFromFreeToEDINote::CopyCell() {
    const QModelIndex current = m_dgComment->currentIndex();
    if (!current.isValid())
        return;
    // Row and column both go to CellPiece; when it returns an empty piece, InsertPiece leaves the
    // box as it was.
    InsertPiece(clsFreeNoteCopy::CellPiece(m_xNotes, current.row(), current.column()));
}

void frmEDICopyFromFreeToEDINote::Confirm() {
    // The raw box text is checked before any trimming, and a refusal leaves the dialog open for
    // the clerk to edit.
    if (clsFreeNoteCopy::HasLineBreak(m_txtInsuNote->toPlainText())) {
        Services::messages().notice(
            QStringLiteral("EDI 명세서 참조란"),
            {QStringLiteral("EDI 명세서 참조란은 줄바꿈을 허용하지 않습니다.")});
        return;
    }
    m_bConfirmed = true;
    accept();
}

// Cancel, Esc and the close box end here, so CopyFreeNoteToEDINote sees m_bConfirmed false and
// returns false.
void frmEDICopyFromFreeToEDINote::reject() {
    m_bConfirmed = false;
    QDialog::reject();
}

bool frmEDICopyFromFreeToEDINote::HandleWindowKey(QKeyEvent* key) {
    // The keypad flag is dropped, and Ctrl must then be the only modifier. Ctrl+Shift+A, for
    // example, returns false.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::ControlModifier)
        return false;
    QPushButton* button = nullptr;
    switch (key->key()) {
    case Qt::Key_A:
        button = m_chkcmdCopyAll;
        break;
    case Qt::Key_D:
        button = m_chkcmdCopyDate;
        break;
    case Qt::Key_S:
        button = m_chkcmdCopyCell;
        break;
    default:
        return false;
    }
    // A disabled button is left unchecked, but the key is still reported as handled.
    if (button->isEnabled())
        button->setChecked(true);
    return true;
}
