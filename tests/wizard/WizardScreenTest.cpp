// The wizard on a laptop's screen: after a build, the review and hand-over tabs fit the room such
// a screen leaves the window, every button whole in sight and the lists showing their rows.
#include "WizardTestFixture.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QRegion>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <string>

using namespace wizardtest;

namespace {

// What a window manager's title bar takes of a maximised window's height on the common
// desktops; the offscreen platform the tests run on draws none.
constexpr int kTitleBar = 30;

struct Screen {
    const char* what;
    QSize available; // the screen less its taskbar
};
const Screen kScreens[] = {
    {"1366x768 less a 40-pixel taskbar", QSize(1366, 728)},
    {"1152x720", QSize(1152, 720)},
    // The window as the entry places it before it is maximised (0.9 of the width), which is
    // what the clerk has where the desktop does not maximise it.
    {"0.9 of 1152x720's width", QSize(1037, 720)},
};

// A list of the third tab and how many of its rows must be whole in sight (fewer when it has
// fewer).
struct ListRows {
    const char* name;
    int rows;
};
const ListRows kLists[] = {
    {"dgK0201", 10}, // the statements
    {"dgK0202", 2},  // the current statement's diagnoses
    {"dgK0203", 3},  // its treatment lines
};

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

class WizardScreen : public WizardFixture {
protected:
    // The window maximised on the screen: the room below the title bar, as a window manager
    // gives it.
    void placeOn(const Screen& screen) {
        frmEDIWork060& w = frmEDIWork060::instance();
        w.setWindowState(Qt::WindowNoState);
        w.setGeometry(QRect(QPoint(0, 0), screen.available - QSize(0, kTitleBar)));
        QCoreApplication::processEvents();
    }

    // Makes the first statement with at least two diagnoses the current one.
    void showStatementWithDiagnoses() {
        auto* grid = child<QTableView>(QStringLiteral("dgK0201"));
        auto* diagnoses = child<QTableView>(QStringLiteral("dgK0202"));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            grid->setCurrentIndex(grid->model()->index(row, 2));
            QCoreApplication::processEvents();
            if (diagnoses->model()->rowCount() >= 2)
                return;
        }
        FAIL() << "no statement of the sample month has two diagnoses";
    }

    // Every button of the tab that is shown lies whole inside the window's room, is not
    // squeezed below its own least size and is covered by nothing of its parents.
    void expectButtonsReachable(int tab, const QSize& room) {
        QWidget* page = tabs()->widget(tab);
        QWidget* window = page->window();
        int seen = 0;
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
            // A grid's corner is part of the grid, not a button the clerk presses.
            if (!b->isVisibleTo(window) || qobject_cast<QAbstractItemView*>(b->parentWidget()))
                continue;
            ++seen;
            const std::string name = b->objectName().isEmpty() ? b->metaObject()->className()
                                                               : b->objectName().toStdString();
            const QRect at(b->mapTo(window, QPoint(0, 0)), b->size());
            EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(at)) << name << " at " << text(at);
            EXPECT_GE(b->height(), b->minimumSizeHint().height()) << name;
            EXPECT_EQ(text(b->visibleRegion().boundingRect()), text(b->rect())) << name;
        }
        EXPECT_GT(seen, 0) << "tab " << tab;
    }
};

TEST_F(WizardScreen, ReviewAndHandOverTabsFitALaptopScreen) {
    frmEDIWork060& w = open();
    buildFirstClaim();
    tabs()->setCurrentIndex(2);
    showStatementWithDiagnoses();

    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        placeOn(screen);
        const QSize room = screen.available - QSize(0, kTitleBar);
        // The window takes no more than the room: its least size fits.
        EXPECT_LE(w.height(), room.height());
        EXPECT_LE(w.width(), room.width());

        tabs()->setCurrentIndex(2);
        QCoreApplication::processEvents();
        expectButtonsReachable(2, room);
        for (const ListRows& list : kLists) {
            auto* view = child<QTableView>(QString::fromLatin1(list.name));
            const int rows = std::min(list.rows, view->model()->rowCount());
            ASSERT_GT(rows, 0) << list.name;
            const QRect last = view->visualRect(view->model()->index(rows - 1, 0));
            EXPECT_LE(last.bottom(), view->viewport()->height() - 1)
                << list.name << ": row " << rows << " of " << view->model()->rowCount() << " cut";
            EXPECT_EQ(text(view->visibleRegion().boundingRect()), text(view->rect())) << list.name;
        }
        // The patient's boxes show their whole text, the resident number first of all.
        for (const char* name :
             {"txtInsuCustName", "txtInsuSSN", "txtInsuSymbol", "txtInsuNo", "txtInsuOwner"}) {
            QLineEdit* box = edit(name);
            ASSERT_FALSE(box->text().trimmed().isEmpty()) << name;
            const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
            EXPECT_GE(box->width(),
                      box->fontMetrics().horizontalAdvance(box->displayText()) + 2 * (frame + 2))
                << name << ": " << box->displayText().toStdString();
        }

        tabs()->setCurrentIndex(3);
        QCoreApplication::processEvents();
        expectButtonsReachable(3, room);
    }
}

} // namespace
