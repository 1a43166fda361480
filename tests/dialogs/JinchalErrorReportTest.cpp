/*
 * Tests the error list dialog that frmEDIJinchalErrorReport shows for a four-column GridArray in
 * its grid dgErrorReport. The dialog closes only by confirming with F12 or cmdConfirm, or by the
 * close box; F9 and Escape leave it open. Callers reach it through IJinchalErrorReport::instance()
 * or the static ShowError. install() can put another implementation behind that instance, and
 * install(nullptr) removes it again. The window is also checked to open with whole columns and to
 * grow freely.
 */
#include "DialogTestSupport.h"
#include "dialogs/IJinchalErrorReport.h"
#include "dialogs/frmEDIJinchalErrorReport.h"

#include <QTableView>
#include <QtTest/QTest>

using namespace dlgtest;

namespace {

// Builds one row across the four columns: the number text, the name and two counts.
GridArray oneStatement() {
    GridArray list(1, 4);
    list.setValue(0, 0, "00003");
    list.setValue(0, 1, "김하나");
    list.setValue(0, 2, 4);
    list.setValue(0, 3, 5);
    return list;
}

} // namespace

TEST(JinchalErrorReport, ShowsTheListAndOnlyConfirmCloses) {
    bool openAfterF9AndEsc = false;
    ModalScript<frmEDIJinchalErrorReport> script([&](frmEDIJinchalErrorReport& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("진찰료 청구 횟수 오류"));
        auto* grid = child<QTableView>(dlg, "dgErrorReport");
        EXPECT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(),
                  QStringLiteral("진찰료청구횟수"));
        EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("김하나"));
        // Neither F9 nor Escape closes this dialog, so it is still visible afterwards.
        QTest::keyClick(grid, Qt::Key_F9);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        openAfterF9AndEsc = dlg.isVisible();
        // F12 sent to the grid confirms and closes the dialog.
        QTest::keyClick(grid, Qt::Key_F12);
    });
    IJinchalErrorReport::instance().ShowError(oneStatement(), nullptr);
    EXPECT_TRUE(script.seen());
    EXPECT_FALSE(script.timedOut());
    EXPECT_TRUE(openAfterF9AndEsc);
}

TEST(JinchalErrorReport, EmptyListAndCloseBox) {
    ModalScript<frmEDIJinchalErrorReport> script([](frmEDIJinchalErrorReport& dlg) {
        EXPECT_EQ(dlg.rowCount(), 0);
        dlg.close();
    });
    frmEDIJinchalErrorReport::ShowError(GridArray(0, 4), nullptr);
    EXPECT_TRUE(script.seen());
    EXPECT_FALSE(script.timedOut());
}

TEST(JinchalErrorReport, EnterInTheGridMovesToConfirmAndASecondEnterPressesIt) {
    ModalScript<frmEDIJinchalErrorReport> script([](frmEDIJinchalErrorReport& dlg) {
        dlg.activateWindow();
        auto* grid = child<QTableView>(dlg, "dgErrorReport");
        grid->setFocus();
        QApplication::processEvents();
        // Where the platform gives no keyboard focus, the script just accepts so that the modal
        // call returns.
        if (QApplication::focusWidget() != grid) {
            dlg.accept(); // no focus handling on this platform
            return;
        }
        // The first Enter moves focus to cmdConfirm instead of closing the window.
        QTest::keyClick(grid, Qt::Key_Return);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName() : QString(), QStringLiteral("cmdConfirm"));
        if (focus)
            QTest::keyClick(focus, Qt::Key_Return);
    });
    frmEDIJinchalErrorReport::ShowError(oneStatement(), nullptr);
    EXPECT_FALSE(script.timedOut());
}

TEST(JinchalErrorReport, InstalledImplementationIsReached) {
    class Recorder : public IJinchalErrorReport {
    public:
        int rows = -1;
        void ShowError(const GridArray& list, QWidget*) override { rows = list.rowCount(); }
    };
    auto recorder = std::make_shared<Recorder>();
    // While installed, the recorder receives the call and records the row count.
    IJinchalErrorReport::install(recorder);
    IJinchalErrorReport::instance().ShowError(oneStatement(), nullptr);
    // After install(nullptr), instance() no longer returns the recorder, as the last check
    // confirms.
    IJinchalErrorReport::install(nullptr);
    EXPECT_EQ(recorder->rows, 1);
    EXPECT_NE(&IJinchalErrorReport::instance(), recorder.get());
}

TEST(JinchalErrorReport, OpensWithEveryColumnWholeAndCanBeMadeLarger) {
    GridArray list(12, 4);
    for (int r = 0; r < list.rowCount(); ++r) {
        // The number is padded with zeros to five digits, so row 0 gets "00001" and row 11 gets
        // "00012".
        list.setValue(r, 0, QStringLiteral("%1").arg(r + 1, 5, 10, QLatin1Char('0')));
        list.setValue(r, 1, QStringLiteral("남궁민수"));
        list.setValue(r, 2, 12);
        list.setValue(r, 3, 13);
    }
    frmEDIJinchalErrorReport dlg;
    dlg.SetList(list);
    dlg.adjustSize();
    dlg.show();
    auto* grid = child<QTableView>(dlg, "dgErrorReport");
    expectColumnsWhole(grid, {0, 1, 2, 3});
    expectFitsSmallScreen(dlg);
    // More than the five rows a fixed window showed, and the clerk can make it larger still.
    const int last = 9;
    // Row index 9, the tenth row, must lie wholly inside the viewport.
    EXPECT_LE(grid->rowViewportPosition(last) + grid->rowHeight(last), grid->viewport()->height());
    EXPECT_TRUE(dlg.isSizeGripEnabled());
    // The maximum size exceeds the opening size, so a 200-pixel resize is taken exactly.
    EXPECT_GT(dlg.maximumWidth(), dlg.width());
    EXPECT_GT(dlg.maximumHeight(), dlg.height());
    const QSize before = dlg.size();
    dlg.resize(before + QSize(200, 200));
    EXPECT_EQ(dlg.size(), before + QSize(200, 200));
}
