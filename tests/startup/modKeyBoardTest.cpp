/*
 * Tests the startup keyboard helpers in three layers: the pure key-to-direction functions and
 * their in-place rewrites, then a fixture window whose installed filters move the focus, then the
 * small widget helpers. In the window, each press is sent synchronously and then the event queue
 * is drained, so a Tab posted by a filter has moved the focus before the next check. The last
 * three tests cover DisableIme, SelectAllText and ClearGridSelection, including what each does
 * with null, an unsuitable widget or a view without a model.
 */
#include "startup/modKeyBoard.h"
#include "platform/EdiError.h"
#include "startup/SelectAllText.h"
#include "startup/modTrueGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// For each key, both direction functions are checked, and then the in-place variants. A variant
// must zero the code exactly when its direction is non-zero and leave it as it was otherwise. For
// example, Key_Down has enter 0 and arrow 1, so EnterToTab keeps the code while ArrowKeyToTab
// clears it.
TEST(modKeyBoard, KeysThatMoveTheFocus) {
    const struct {
        int key;
        int enter; // EnterToTab: 1 Tab, 0 nothing
        int arrow; // ArrowKeyToTab: 1 Tab, -1 Shift+Tab, 0 nothing
    } cases[] = {
        {Qt::Key_Return, 1, 1}, {Qt::Key_Enter, 1, 1}, {Qt::Key_Down, 0, 1},  {Qt::Key_Up, 0, -1},
        {Qt::Key_Tab, 0, 0},    {Qt::Key_Left, 0, 0},  {Qt::Key_Right, 0, 0}, {Qt::Key_A, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(modKeyBoard::EnterToTabDirection(c.key), c.enter);
        EXPECT_EQ(modKeyBoard::ArrowKeyToTabDirection(c.key), c.arrow);
        // The code is reset before each call because both variants rewrite it in place.
        int code = c.key;
        modKeyBoard::EnterToTab(code);
        EXPECT_EQ(code, c.enter ? 0 : c.key);
        code = c.key;
        modKeyBoard::ArrowKeyToTab(code);
        EXPECT_EQ(code, c.arrow ? 0 : c.key);
    }
    // Passing nullptr removes queued key presses for every receiver, so none of them reach the
    // fixture windows of later tests.
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress); // the Tabs sent above
}

// A window of three text boxes and a button, wired as the windows wire them.
class FocusWindow : public ::testing::Test {
protected:
    // Only the line edits get the arrow filter, only the button gets the Enter filter, and the
    // window gets the Ctrl+arrow filter. The window is shown and made active before setFocus, so
    // QApplication::focusWidget reports the first edit when the test begins.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        for (auto** edit : {&first, &second, &third}) {
            *edit = new QLineEdit(&window);
            layout->addWidget(*edit);
            modKeyBoard::InstallArrowKeyToTab(*edit);
        }
        button = new QPushButton(QStringLiteral("확인(F12)"), &window);
        layout->addWidget(button);
        modKeyBoard::InstallEnterToTab(button);
        modKeyBoard::InstallCtrlArrowToTab(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        first->setFocus();
        QApplication::processEvents();
    }
    // sendEvent runs the target's filters at once; processEvents then delivers anything they
    // posted, such as the Tab that moves the focus.
    void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    }

    QWidget window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QLineEdit* third = nullptr;
    QPushButton* button = nullptr;
};

// Return moves the focus from a line edit even though only the button has the Enter filter,
// because the arrow filter also maps Return to a forward Tab, as the first test's table shows.
TEST_F(FocusWindow, EnterAndArrowsMoveAlongTheTabOrder) {
    ASSERT_EQ(QApplication::focusWidget(), first);
    press(first, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), second);
    press(second, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), third);
    press(third, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), second);
    press(second, Qt::Key_Left); // left alone: the box keeps the focus
    EXPECT_EQ(QApplication::focusWidget(), second);

    // Ctrl+Down and Ctrl+Up anywhere in the window: the Tab that moves the focus carries no Ctrl.
    struct TabSpy : QObject {
        // Holds the modifiers of each Tab or Backtab press that reaches the window, in arrival
        // order.
        QList<Qt::KeyboardModifiers> seen;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::KeyPress)
                return false;
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
                seen << k->modifiers();
            // The spy only watches: returning false lets the Tab through, so the focus still
            // moves.
            return false;
        }
    } spy;
    window.installEventFilter(&spy);
    // Shift held along with Ctrl is dropped as well, so the first recorded Tab has no modifiers.
    // Ctrl+Up then yields a backward Tab carrying only Shift, which gives the list checked below.
    press(second, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), third);
    press(third, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(spy.seen, (QList<Qt::KeyboardModifiers>{Qt::NoModifier, Qt::ShiftModifier}));
    window.removeEventFilter(&spy);

    // From the last edit, Down reaches the button. Return on the button wraps the tab order back
    // to the first edit.
    third->setFocus();
    press(third, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), button);
    press(button, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

// The attribute is forced on first so that the check proves DisableIme cleared it. The untouched
// line edit shows that the change stays on the widget it was given.
TEST(modKeyBoard, ButtonsCarryNoInputMethod) {
    QLineEdit edit;
    QPushButton button;
    button.setAttribute(Qt::WA_InputMethodEnabled, true);
    modKeyBoard::DisableIme(&button);
    EXPECT_FALSE(button.testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(edit.testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_THROW(modKeyBoard::DisableIme(nullptr), ArgumentError);
    modKeyBoard::ResetShiftCtrl(); // nothing to observe; it must not fail
}

// The memo compares sizes rather than text because QTextCursor::selectedText puts a paragraph
// separator where the line break was.
TEST(modGlobal, SelectAllTextSelectsTheWholeText) {
    QLineEdit edit(QStringLiteral("홍길동 abc"));
    modGlobal::SelectAllText(&edit);
    EXPECT_EQ(edit.selectionStart(), 0);
    EXPECT_EQ(edit.selectedText(), edit.text());

    QPlainTextEdit memo(QStringLiteral("line 1\nline 2"));
    modGlobal::SelectAllText(&memo);
    EXPECT_EQ(memo.textCursor().selectedText().size(), memo.toPlainText().size());

    QLabel label(QStringLiteral("no selection"));
    // A label has no selection to set, and null is accepted without an exception; neither call may
    // change anything.
    modGlobal::SelectAllText(&label); // no selection property: nothing happens
    modGlobal::SelectAllText(nullptr);
    EXPECT_EQ(label.text(), QStringLiteral("no selection"));
}

// MultiSelection makes each selectRow add to the selection, so rows 0, 2 and 4 are all selected at
// the assertion.
TEST(modTrueGrid, ClearGridSelectionLeavesNoRowSelected) {
    QStandardItemModel model(5, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row : {0, 2, 4})
        grid.selectRow(row);
    ASSERT_EQ(grid.selectionModel()->selectedRows().size(), 3);
    modTrueGrid::ClearGridSelection(&grid);
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
    modTrueGrid::ClearGridSelection(&grid); // none selected: nothing to remove
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
    // One cell of a row counts as a selected row too.
    grid.selectionModel()->select(model.index(1, 2), QItemSelectionModel::Select);
    modTrueGrid::ClearGridSelection(&grid);
    EXPECT_FALSE(grid.selectionModel()->hasSelection());

    QTableView bare;
    // A view that was never given a model has nothing to clear, and ClearGridSelection throws
    // ArgumentError.
    EXPECT_THROW(modTrueGrid::ClearGridSelection(&bare), ArgumentError);
}
