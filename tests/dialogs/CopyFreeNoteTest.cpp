/*
 * Checks the copying of chart free notes into the EDI remarks. clsFreeNoteCopy's static helpers
 * are tested directly: MakePiece turns the two notes of a visit into one dated piece, and
 * LoadNotes reads a patient's notes for a month in date order. AllPieces and CellPiece join or
 * pick pieces from the grid LoadNotes fills. The dialog tests drive frmEDICopyFromFreeToEDINote
 * through ModalScript, which acts once the modal loop runs. MasterConnection points
 * modGlobal::cnMaster at the fixture's database, and FakeServices records every message shown.
 */
#include "DialogTestSupport.h"
#include "dialogs/ICopyFreeNoteDialog.h"
#include "dialogs/clsFreeNoteCopy.h"
#include "dialogs/frmEDICopyFromFreeToEDINote.h"

#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextCursor>
#include <QToolTip>
#include <QtTest/QTest>

using namespace dlgtest;

namespace {

// Patient 7 has three December 2004 visits, inserted out of date order, one with only blank notes,
// plus a November visit. Patient 8 shares a date to show that the patient key filters.
class ChartNotes : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec("INSERT INTO DetailComment (Customer_PK, TxDate, Comment1, Comment2) VALUES "
                "(7, '2004-12-03', NULL, 'C'), "
                "(7, '2004-12-01', 'A', 'B'), "
                "(7, '2004-12-02', '  ', '\n'), "   // nothing to copy
                "(7, '2004-11-30', 'old', 'old'), " // another month
                "(8, '2004-12-01', 'other', 'other')");
    }

    TempDatabase db{"data/schema/master.sql"};
    FakeServices services;
};

} // namespace

// Each note is trimmed and every line break becomes a space, with \r\n counting as one break. The
// two notes are joined by "/" after the "(yyyy-MM-dd) " prefix, and a blank or null note drops
// out. Two blank notes give an empty piece with no date.
TEST(FreeNoteCopy, PiecesFromTheTwoNotesOfAVisit) {
    const QDate d(2004, 12, 1);
    struct Case {
        QVariant m1, m2;
        const char* piece;
    };
    const Case cases[] = {
        {"A", "B", "(2004-12-01) A/B"},
        {" A ", QVariant(), "(2004-12-01) A"},
        {QVariant(), "B", "(2004-12-01) B"},
        {"", "  ", ""},
        {" \r\n ", "\n", ""},
        {"a\r\nb", "", "(2004-12-01) a b"},
        {"a\nb", "c\rd", "(2004-12-01) a b/c d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsFreeNoteCopy::MakePiece(d, c.m1, c.m2), QString::fromUtf8(c.piece))
            << c.m1.toString().toStdString() << "|" << c.m2.toString().toStdString();
}

TEST_F(ChartNotes, TheMonthsNotesOfThePatientInDateOrder) {
    GridArray notes;
    ASSERT_TRUE(clsFreeNoteCopy::LoadNotes(db.db(), 7, 2004, 12, notes));
    // Three rows, the December visits of patient 7 including the blank 12-02 one; November and
    // patient 8 are left out.
    ASSERT_EQ(notes.rowCount(), 3);
    EXPECT_EQ(notes.value(0, clsFreeNoteCopy::colTxDate).toDate(), QDate(2004, 12, 1));
    EXPECT_EQ(notes.value(2, clsFreeNoteCopy::colTxDate).toDate(), QDate(2004, 12, 3));
    // Pieces are joined with nothing between them, and the blank 12-02 row adds nothing.
    EXPECT_EQ(clsFreeNoteCopy::AllPieces(notes), QStringLiteral("(2004-12-01) A/B(2004-12-03) C"));
    // Only the column of a note gives a piece, and only from that note.
    EXPECT_EQ(clsFreeNoteCopy::CellPiece(notes, 0, clsFreeNoteCopy::colTxDate), QString());
    EXPECT_EQ(clsFreeNoteCopy::CellPiece(notes, 0, clsFreeNoteCopy::colComment2),
              QStringLiteral("(2004-12-01) B"));
    // Row 2 is 12-03, whose first note is NULL.
    EXPECT_EQ(clsFreeNoteCopy::CellPiece(notes, 2, clsFreeNoteCopy::colComment1), QString());

    // A month without notes still succeeds with an empty grid; only an unusable connection gives
    // false.
    ASSERT_TRUE(clsFreeNoteCopy::LoadNotes(db.db(), 7, 2004, 10, notes));
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_FALSE(clsFreeNoteCopy::LoadNotes(QSqlDatabase(), 7, 2004, 12, notes));
}

TEST_F(ChartNotes, CopiesGoInAtTheCaretAndTheRemarksComeBackTrimmed) {
    MasterConnection master(db.db());
    QString remarks = "  기존 ";
    int rowAfterCopyAll = -1;
    ModalScript<frmEDICopyFromFreeToEDINote> script([&](frmEDICopyFromFreeToEDINote& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("진료부 프리노트에서 EDI 참조란으로 복사하기"));
        auto* grid = child<QTableView>(dlg, "dgComment");
        auto* box = child<QPlainTextEdit>(dlg, "txtInsuNote");
        // The current cell is the NULL first note of 12-03, so the later Ctrl+S has nothing to
        // copy.
        grid->setCurrentIndex(grid->model()->index(2, clsFreeNoteCopy::colComment1));
        // Ctrl+A: every row, the caret at the end of the remarks handed in.
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        // Copying every row is expected to leave the current row where it was.
        rowAfterCopyAll = grid->currentIndex().row();
        // The pieces follow "  기존 " directly: no space is added and the remarks are not yet
        // trimmed.
        EXPECT_EQ(box->toPlainText(), QStringLiteral("  기존 (2004-12-01) A/B(2004-12-03) C"));
        // Ctrl+S on note 1 of a visit without note 1: nothing.
        QTest::keyClick(&dlg, Qt::Key_S, Qt::ControlModifier);
        // A piece replaces the selected text.
        QTextCursor caret = box->textCursor();
        // Positions 2 to 4 select the two Hangul characters, which the copied piece then replaces.
        caret.setPosition(2);
        caret.setPosition(4, QTextCursor::KeepAnchor);
        box->setTextCursor(caret);
        grid->setCurrentIndex(grid->model()->index(0, clsFreeNoteCopy::colComment2));
        child<QAbstractButton>(dlg, "chkcmdCopyCell")->click();
        EXPECT_EQ(box->toPlainText(),
                  QStringLiteral("  (2004-12-01) B (2004-12-01) A/B(2004-12-03) C"));
        // Ctrl+D copies the whole visit of the current row. It goes in just after the piece
        // inserted before, so the caret ends after each insert.
        QTest::keyClick(&dlg, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(
            box->toPlainText(),
            QStringLiteral("  (2004-12-01) B(2004-12-01) A/B (2004-12-01) A/B(2004-12-03) C"));
        // Trailing spaces added here are gone from what F12 hands back, like the leading ones
        // handed in.
        box->setPlainText(box->toPlainText() + "  ");
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    // Through the interface's instance, the dialog returns true on F12 and writes the trimmed text
    // into remarks.
    EXPECT_TRUE(
        ICopyFreeNoteDialog::instance().CopyFreeNoteToEDINote(nullptr, 7, 2004, 12, remarks));
    EXPECT_EQ(rowAfterCopyAll, 2);
    EXPECT_EQ(remarks,
              QStringLiteral("(2004-12-01) B(2004-12-01) A/B (2004-12-01) A/B(2004-12-03) C"));
}

TEST_F(ChartNotes, LineBreaksAreRefusedAndCancelKeepsTheRemarks) {
    MasterConnection master(db.db());
    QString remarks = "a\nb";
    bool stayedOpen = false;
    ModalScript<frmEDICopyFromFreeToEDINote> script([&](frmEDICopyFromFreeToEDINote& dlg) {
        // F12 with a line break in the remarks shows one message and keeps the dialog open; Escape
        // then closes it.
        QTest::keyClick(&dlg, Qt::Key_F12);
        stayedOpen = dlg.isVisible();
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    // Cancel returns false and leaves the caller's remarks untouched.
    EXPECT_FALSE(frmEDICopyFromFreeToEDINote::CopyFreeNoteToEDINote(nullptr, 7, 2004, 12, remarks));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(remarks, QStringLiteral("a\nb"));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown()[0].title, QStringLiteral("EDI 명세서 참조란"));
    EXPECT_EQ(services.messages().shown()[0].text,
              QStringLiteral("EDI 명세서 참조란은 줄바꿈을 허용하지 않습니다."));
}

// Patient 7 has no notes in September 2004. Ctrl+A and the copy-date button add nothing to an
// empty grid, yet F12 still confirms with true.
TEST_F(ChartNotes, EmptyMonthCopiesNothingButCanBeConfirmed) {
    MasterConnection master(db.db());
    QString remarks = "note";
    ModalScript<frmEDICopyFromFreeToEDINote> script([&](frmEDICopyFromFreeToEDINote& dlg) {
        EXPECT_EQ(dlg.notes().rowCount(), 0);
        QTest::keyClick(&dlg, Qt::Key_A, Qt::ControlModifier);
        child<QAbstractButton>(dlg, "chkcmdCopyDate")->click();
        QTest::keyClick(&dlg, Qt::Key_F12);
    });
    EXPECT_TRUE(frmEDICopyFromFreeToEDINote::CopyFreeNoteToEDINote(nullptr, 7, 2004, 9, remarks));
    EXPECT_EQ(remarks, QStringLiteral("note"));
}

TEST_F(ChartNotes, UnreadableNotesShowTheMessageWithoutTheWindow) {
    // An invalid connection makes loading fail. No script is set up because no window opens; the
    // call returns false and shows only the message.
    MasterConnection master{QSqlDatabase()};
    QString remarks = "kept";
    EXPECT_FALSE(frmEDICopyFromFreeToEDINote::CopyFreeNoteToEDINote(nullptr, 7, 2004, 12, remarks));
    EXPECT_EQ(remarks, QStringLiteral("kept"));
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown()[0].title,
              QStringLiteral("프리노트를 EDI 참고사항으로 복사"));
    EXPECT_EQ(services.messages().shown()[0].text,
              QStringLiteral("데이터베이스 접속에 오류가 발생하여 프리노트를 EDI 참고사항으로 "
                             "복사하는 윈도우를 표시할 수 없습니다."));
}

// A March 2005 visit with a long first note.
TEST_F(ChartNotes, TheGridShowsTheDateOneWayAndHeadsEveryShownColumn) {
    db.exec("INSERT INTO DetailComment (Customer_PK, TxDate, Comment1, Comment2) VALUES "
            "(7, '2005-03-05', '요통 호소, 침 치료 후 호전됨. 다음 내원 때 부항 예정이며 한약 "
            "처방 상담을 원함', '두통')");
    MasterConnection master(db.db());
    // Both the C and the Korean locale must show the date as yyyy-MM-dd.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Korean)}) {
        SCOPED_TRACE(locale.name().toStdString());
        DefaultLocale use(locale);
        frmEDICopyFromFreeToEDINote dlg;
        ASSERT_TRUE(dlg.Prepare(7, 2005, 3, QString()));
        dlg.show();
        auto* grid = child<QTableView>(dlg, "dgComment");
        EXPECT_EQ(shownText(grid, 0, clsFreeNoteCopy::colTxDate), QStringLiteral("2005-03-05"));
        // The unbound column and the patient key stay out of sight; a long note is cut in its
        // cell rather than widening the window.
        expectColumnsWhole(grid,
                           {clsFreeNoteCopy::colTxDate, clsFreeNoteCopy::colComment1,
                            clsFreeNoteCopy::colComment2},
                           {clsFreeNoteCopy::colComment1, clsFreeNoteCopy::colComment2});
        expectFitsSmallScreen(dlg);
        // The cut note shows whole as a tip.
        const QRect cell = grid->visualRect(grid->model()->index(0, clsFreeNoteCopy::colComment1));
        // A tooltip help event at the cell's centre, given in viewport and global coordinates,
        // asks the grid for the cut note's tip.
        QHelpEvent tip(QEvent::ToolTip, cell.center(),
                       grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &tip);
        EXPECT_EQ(QToolTip::text(),
                  grid->model()->index(0, clsFreeNoteCopy::colComment1).data().toString());
        QToolTip::hideText();
    }
}
