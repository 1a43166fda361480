// The wizard on a laptop's screen: after a build, the review and hand-over tabs fit the room such
// a screen leaves the window, every button whole in sight and the lists showing their rows.
#include "WizardTestFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProgressBar>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

using namespace wizardtest;

namespace {

// What a window manager's title bar takes of a maximised window's height on the common
// desktops; the offscreen platform the tests run on draws none.
constexpr int kTitleBar = 30;

struct Screen {
    const char* what;
    QSize available;  // the screen less its taskbar
    bool lineFigures; // the treatment lines' figures are whole in sight without a sideways scroll
};
const Screen kScreens[] = {
    {"1366x768 less a 40-pixel taskbar", QSize(1366, 728), true},
    {"1152x720", QSize(1152, 720), true},
    // The window as the entry places it before it is maximised (0.9 of the width), which is
    // what the clerk has where the desktop does not maximise it: the lines scroll sideways there.
    {"0.9 of 1152x720's width", QSize(1037, 720), false},
    // The window restored and made as small as it goes: what it keeps in sight there it keeps
    // on any screen.
    {"the window's least size", QSize(), false},
};

// A list of the third tab and how many of its rows must be whole in sight (fewer when it has
// fewer).
struct ListRows {
    const char* name;
    int rows;
};
const ListRows kLists[] = {
    {"dgK0201", 10}, // the statements
    {"dgK0202", 3},  // the current statement's diagnoses
    {"dgK0203", 3},  // its treatment lines
};

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// The grid's column under the heading, or -1.
int columnHeaded(const QTableView* view, const char* heading) {
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(heading))
            return c;
    return -1;
}

class WizardScreen : public WizardFixture {
protected:
    // The window maximised on the screen: the room below the title bar, as a window manager
    // gives it; for the least size, the window as small as it goes. Returns that room.
    QSize placeOn(const Screen& screen) {
        frmEDIWork060& w = frmEDIWork060::instance();
        w.setWindowState(Qt::WindowNoState);
        const QSize room =
            screen.available.isValid() ? screen.available - QSize(0, kTitleBar) : w.minimumSize();
        w.setGeometry(QRect(QPoint(0, 0), room));
        QCoreApplication::processEvents();
        return room;
    }

    // The sample month's health-insurance statements carry one or two diagnoses: the first
    // patient with two gets a third on one of the lines of a diagnosis that keeps others, under
    // one of the fee schedule's longest names. Before the build.
    void giveAStatementThreeDiagnoses() {
        const QString month = QStringLiteral("2005-03-%");
        bool ok = false;
        const qint64 patient =
            SqlUtil::scalar(master,
                            QStringLiteral("SELECT d.Customer_PK FROM Detail d JOIN Receipt r ON "
                                           "r.Customer_PK = d.Customer_PK AND r.TxDate = d.TxDate "
                                           "WHERE d.TxDate LIKE ? AND d.InsuYes = 1 AND "
                                           "r.Calcu_Type IN ('1', '2') GROUP BY d.Customer_PK "
                                           "HAVING COUNT(DISTINCT d.DxName) = 2 AND COUNT(*) > 2 "
                                           "ORDER BY d.Customer_PK LIMIT 1"),
                            {month}, &ok)
                .toLongLong();
        ASSERT_TRUE(ok && patient > 0) << "no health-insurance patient with two diagnoses";
        ASSERT_TRUE(SqlUtil::exec(
            master,
            QStringLiteral(
                "UPDATE Detail SET DxName = '안면신경마비' WHERE Detail_PK = (SELECT "
                "MAX(d.Detail_PK) FROM Detail d WHERE d.Customer_PK = ? AND d.TxDate LIKE ? AND "
                "d.InsuYes = 1 AND (SELECT COUNT(*) FROM Detail e WHERE e.Customer_PK = "
                "d.Customer_PK AND e.TxDate LIKE ? AND e.InsuYes = 1 AND e.DxName = d.DxName) > "
                "1)"),
            {patient, month, month}));
    }

    // Makes the first statement with at least three diagnoses the current one.
    void showStatementWithDiagnoses() {
        auto* grid = child<QTableView>(QStringLiteral("dgK0201"));
        auto* diagnoses = child<QTableView>(QStringLiteral("dgK0202"));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            grid->setCurrentIndex(grid->model()->index(row, 2));
            QCoreApplication::processEvents();
            if (diagnoses->model()->rowCount() >= 3)
                return;
        }
        FAIL() << "no statement of the sample month has three diagnoses";
    }

    // The names of the diagnosis rows in sight are shown whole: the name column is as wide as
    // each name with the cell's margins (a narrower one cuts it short with "…") and lies inside
    // the grid's viewport.
    void expectDiagnosisNamesWhole(int rows) {
        auto* view = child<QTableView>(QStringLiteral("dgK0202"));
        const QFontMetrics metrics(view->font());
        const int margin =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        EXPECT_LE(view->columnViewportPosition(0) + view->columnWidth(0),
                  view->viewport()->width());
        for (int row = 0; row < rows; ++row) {
            const QString name = view->model()->index(row, 0).data().toString();
            EXPECT_FALSE(name.isEmpty()) << "row " << row;
            EXPECT_GE(view->columnWidth(0), metrics.horizontalAdvance(name) + margin)
                << "row " << row << " \"" << name.toStdString() << "\"";
        }
    }

    // The treatment lines' price and counts, and their amount, are what the clerk checks first on
    // a line: they lie whole inside the grid's viewport as the grid opens, with no sideways
    // scroll, and each is as wide as its widest value.
    void expectLineFiguresInSight() {
        auto* view = child<QTableView>(QStringLiteral("dgK0203"));
        ASSERT_GT(view->model()->rowCount(), 0);
        EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
        const int margin =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const QFontMetrics metrics(view->font());
        int seen = 0;
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            const QString heading = view->model()->headerData(c, Qt::Horizontal).toString();
            if (!QStringList{"단가", "일투여", "총투여", "금액"}.contains(heading))
                continue;
            ++seen;
            const std::string name = heading.toStdString();
            const int left = view->columnViewportPosition(c);
            EXPECT_GE(left, 0) << name;
            EXPECT_LE(left + view->columnWidth(c), view->viewport()->width())
                << name << " at " << left << " wide " << view->columnWidth(c) << " in "
                << view->viewport()->width();
            for (int row = 0; row < view->model()->rowCount(); ++row) {
                const QString value = view->model()->index(row, c).data().toString();
                EXPECT_GE(view->columnWidth(c), metrics.horizontalAdvance(value) + margin)
                    << name << " row " << row << " \"" << value.toStdString() << "\"";
            }
        }
        EXPECT_EQ(seen, 4);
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
    giveAStatementThreeDiagnoses();
    frmEDIWork060& w = open();
    buildFirstClaim();
    tabs()->setCurrentIndex(2);
    showStatementWithDiagnoses();

    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.what);
        const QSize room = placeOn(screen);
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
        expectDiagnosisNamesWhole(3);
        if (screen.lineFigures)
            expectLineFiguresInSight();
        // The patient panel is no taller than its boxes and buttons: what a small screen has to
        // spare goes to the diagnoses, not to room left empty under the panel's buttons.
        QAbstractButton* actions = button(QStringLiteral("chkcmdGetDovrik"));
        const int emptyBelow =
            actions->parentWidget()->height() - (actions->y() + actions->height());
        EXPECT_LE(emptyBelow, 12);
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

// The statement grid of each claim kind beside the treatment lines: every statement's "청구",
// "일련번호" and "성명" lie whole inside the grid's viewport as the tab opens, on every screen down
// to the window's least size, while the lines keep their figures in sight where the screen has
// room for both; a supplementary or additional claim's reference columns lie whole beside them.
// EDI060_SCREENSHOTS names a folder to save the window of each case to, as PNG.
TEST_F(WizardScreen, StatementNamesAndLineFiguresShareTheRoomInEveryClaimKind) {
    struct Kind {
        const char* what;
        int index;
        bool references; // the reference columns "접수번호", "명세서", "사유" are shown
    };
    const Kind kinds[] = {{"원청구", 0, false}, {"보완", 1, true}, {"추가", 2, true}};
    const QString shots = qEnvironmentVariable("EDI060_SCREENSHOTS");
    frmEDIWork060& w = open();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        settings(0, kind.index, QStringLiteral("2005"), QStringLiteral("3"));
        child<QCheckBox>(QStringLiteral("chkUseOldCheongGu"))->setChecked(false);
        // A supplementary or additional claim of health insurance asks about the differential
        // fee first: yes.
        services.messages().scriptAnswers({true});
        press(QStringLiteral("cmdCreateEDI"));
        ASSERT_TRUE(phaseTabsEnabled());
        auto* statements = child<QTableView>(QStringLiteral("dgK0201"));
        auto* references = child<QTableView>(QStringLiteral("dgK0201Split(1)"));
        ASSERT_GT(statements->model()->rowCount(), 0);
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(screen.what);
            const QSize room = placeOn(screen);
            tabs()->setCurrentIndex(2);
            statements->setCurrentIndex(statements->model()->index(0, 2));
            QCoreApplication::processEvents();
            if (!shots.isEmpty())
                w.grab().save(QDir(shots).filePath(QStringLiteral("statements-%1-%2x%3.png")
                                                       .arg(kind.index)
                                                       .arg(room.width())
                                                       .arg(room.height())));
            EXPECT_EQ(statements->horizontalScrollBar()->value(), 0);
            EXPECT_EQ(text(statements->visibleRegion().boundingRect()), text(statements->rect()));
            for (const char* heading : {"청구", "일련번호", "성명"}) {
                const int c = columnHeaded(statements, heading);
                ASSERT_GE(c, 0) << heading;
                const int left = statements->columnViewportPosition(c);
                EXPECT_GE(left, 0) << heading;
                EXPECT_LE(left + statements->columnWidth(c), statements->viewport()->width())
                    << heading << " at " << left << " wide " << statements->columnWidth(c) << " in "
                    << statements->viewport()->width();
            }
            EXPECT_EQ(references->isVisibleTo(&w), kind.references);
            if (kind.references) {
                EXPECT_EQ(text(references->visibleRegion().boundingRect()),
                          text(references->rect()));
                for (const char* heading : {"접수번호", "명세서", "사유"}) {
                    const int c = columnHeaded(references, heading);
                    ASSERT_GE(c, 0) << heading;
                    EXPECT_FALSE(references->isColumnHidden(c)) << heading;
                    const int left = references->columnViewportPosition(c);
                    EXPECT_GE(left, 0) << heading;
                    EXPECT_LE(left + references->columnWidth(c), references->viewport()->width())
                        << heading;
                }
            }
            if (screen.lineFigures)
                expectLineFiguresInSight();
        }
    }
}

// The first tab's controls stay where the clerk aims while the claim kind changes: every
// control shown in two kinds lies at the same place in both, also the frame around them, on a
// laptop's screen and a larger one.
TEST_F(WizardScreen, FirstTabControlsStayPutWhateverTheClaimKind) {
    frmEDIWork060& w = open();
    const char* const kinds[] = {"원청구", "보완청구", "추가청구", "원청구누락분"};
    for (const Screen& screen : kScreens) {
        if (!screen.available.isValid())
            continue;
        SCOPED_TRACE(screen.what);
        placeOn(screen);
        tabs()->setCurrentIndex(0);
        QWidget* page = tabs()->widget(0);
        // Each control by its place in the tab's tree (several labels carry no name).
        std::map<int, std::pair<int, QRect>> first; // control -> (kind, where)
        for (int kind = 0; kind < 4; ++kind) {
            option("optCheongGuSelect", kind)->setChecked(true);
            QCoreApplication::processEvents();
            const QList<QWidget*> controls = page->findChildren<QWidget*>();
            ASSERT_GT(controls.size(), 10);
            for (int i = 0; i < controls.size(); ++i) {
                QWidget* c = controls.at(i);
                if (!c->isVisibleTo(&w))
                    continue;
                const QRect at(c->mapTo(&w, QPoint(0, 0)), c->size());
                const auto [seen, added] = first.try_emplace(i, kind, at);
                if (added)
                    continue;
                EXPECT_EQ(text(at), text(seen->second.second))
                    << c->metaObject()->className() << " " << c->objectName().toStdString() << " \""
                    << c->property("text").toString().toStdString() << "\" for " << kinds[kind]
                    << " against " << kinds[seen->second.first];
            }
        }
        // The row of the earlier claim shows for a supplementary and an additional claim only.
        for (int kind = 0; kind < 4; ++kind) {
            option("optCheongGuSelect", kind)->setChecked(true);
            EXPECT_EQ(child<QCheckBox>(QStringLiteral("chkUseOldCheongGu"))->isVisibleTo(&w),
                      kind == 1 || kind == 2)
                << kinds[kind];
        }
    }
}

// Where the progress frame "진행 상황" stood each time it was drawn during a build, and the first
// tab around it at that moment, in the central widget's coordinates.
struct ProgressSighting {
    QRect progress;
    QRect settings; // the frame "보험 청구 설정"
    QRect page;     // the first tab's page, the room the tab shows
    QRect button;   // the build button the run was started with
    bool buttonUncovered = false;
    bool operator==(const ProgressSighting&) const = default;
};

// Records a sighting whenever the progress frame paints (a run holding the thread paints it at
// once when it appears, so every place it takes during the run is seen).
class ProgressWatch : public QObject {
public:
    ProgressWatch(frmEDIWork060& w, QAbstractButton* button)
        : m_frame(w.findChild<QWidget*>(QStringLiteral("fraProgress"))), m_button(button) {
        m_frame->installEventFilter(this);
    }
    ~ProgressWatch() override { m_frame->removeEventFilter(this); }
    QList<ProgressSighting> sightings;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint || !m_frame->isVisible())
            return false;
        QWidget* central = m_frame->parentWidget();
        const auto at = [central](const QWidget* c) {
            return QRect(c->mapTo(central, QPoint(0, 0)), c->size());
        };
        ProgressSighting s;
        s.progress = at(m_frame);
        s.settings = at(central->findChild<QWidget*>(QStringLiteral("fraWorkSelect")));
        s.page = at(central->findChild<QWidget*>(QStringLiteral("sspTabPanel(0)")));
        s.button = at(m_button);
        // The clerk's click at the button's middle and its corners reaches the button, not the
        // progress frame or anything else standing over it.
        const QRect inner = m_button->rect().adjusted(1, 1, -2, -2);
        s.buttonUncovered = true;
        for (const QPoint& p : {inner.center(), inner.topLeft(), inner.topRight(),
                                inner.bottomLeft(), inner.bottomRight()})
            s.buttonUncovered =
                s.buttonUncovered && central->childAt(m_button->mapTo(central, p)) == m_button;
        // The run paints it for every value of its bar: each place is kept once.
        if (sightings.isEmpty() || !(sightings.last() == s))
            sightings.append(s);
        return false;
    }

private:
    QWidget* m_frame;
    QAbstractButton* m_button;
};

// The first tab's runs that show the progress frame, each with the button that starts it. The
// claim of left-out visits first: its run shows the frame wherever the window's last run left it,
// if it does not place it itself.
struct BuildRun {
    const char* what;
    const char* button;
};
const BuildRun kBuildRuns[] = {{"원청구누락분", "cmdCreateEDIAfterInsuCustSelect"},
                               {"원청구", "cmdCreateEDI"}};

class WizardProgressPlace : public WizardScreen {
protected:
    // Runs the build from the first tab and checks every place the progress frame took during
    // it: clear of the settings frame, both whole inside the first tab, the button the clerk
    // pressed not covered. shot, when given, runs while the frame shows (after its first step).
    void expectBuildClearOfSettings(const BuildRun& run,
                                    const std::function<void()>& shot = nullptr) {
        frmEDIWork060& w = frmEDIWork060::instance();
        tabs()->setCurrentIndex(0);
        QCoreApplication::processEvents();
        ProgressWatch watch(w, button(QString::fromLatin1(run.button)));
        auto* bar = child<QProgressBar>(QStringLiteral("pbProgress"));
        bool shotTaken = false;
        const QMetaObject::Connection hook =
            QObject::connect(bar, &QProgressBar::valueChanged, [&](int) {
                if (shot && !shotTaken && bar->value() > 0) {
                    shotTaken = true;
                    shot();
                }
            });
        if (std::string(run.button) == "cmdCreateEDI")
            buildFirstClaim();
        else
            buildLeftOutClaimOfEveryVisit();
        QObject::disconnect(hook);
        ASSERT_FALSE(watch.sightings.isEmpty()) << "the progress frame was never drawn";
        for (const ProgressSighting& s : watch.sightings) {
            EXPECT_FALSE(s.progress.intersects(s.settings))
                << "progress " << text(s.progress) << ", settings " << text(s.settings);
            EXPECT_TRUE(s.page.contains(s.progress))
                << "progress " << text(s.progress) << ", page " << text(s.page);
            EXPECT_TRUE(s.page.contains(s.settings))
                << "settings " << text(s.settings) << ", page " << text(s.page);
            EXPECT_TRUE(s.buttonUncovered)
                << "button " << text(s.button) << ", progress " << text(s.progress);
        }
    }
};

// The progress frame of a build stands clear of the frame "보험 청구 설정" on a laptop's screen and
// on a larger one: it covers none of the settings frame nor the build button the clerk pressed,
// and both lie whole inside the first tab, for a month's claim and a claim of left-out visits.
TEST_F(WizardProgressPlace, TheBuildsProgressFrameLeavesTheSettingsFrameClear) {
    const Screen large{"1920x1080 less a 40-pixel taskbar", QSize(1920, 1040), true};
    const struct {
        const Screen& screen;
        const BuildRun& run;
    } cases[] = {
        // The window's first run is the claim of left-out visits: the frame has no place yet.
        {kScreens[0], kBuildRuns[0]},
        {kScreens[0], kBuildRuns[1]},
        {kScreens[1], kBuildRuns[1]},
        {large, kBuildRuns[1]},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.what);
        SCOPED_TRACE(c.run.what);
        placeOn(c.screen);
        expectBuildClearOfSettings(c.run);
    }
}

// The same on a real X server with a window manager (tests/support/with-xvfb.sh, with
// EDI060_REAL_DISPLAY set), in the window as the window manager maximised it. EDI060_SCREENSHOTS
// names a folder to save the screen to while each build runs, as PNG.
TEST_F(WizardProgressPlace, TheBuildsProgressFrameLeavesTheSettingsFrameClearOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server: EDI060_REAL_DISPLAY=1 bash "
                        "tests/support/with-xvfb.sh WIDTHxHEIGHT test_wizard";
    frmEDIWork060& w = open();
    // The window manager maximises the window in its own time.
    QElapsedTimer waited;
    waited.start();
    const auto placed = [&w] {
        return (w.windowState() & Qt::WindowMaximized) &&
               w.frameGeometry() == w.screen()->availableGeometry();
    };
    while (!placed() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_TRUE(placed()) << "the window was not maximised within 5 s";
    // The clerk presses the button in a window that has been drawn.
    waited.restart();
    while (waited.elapsed() < 300) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    const QString shots = qEnvironmentVariable("EDI060_SCREENSHOTS");
    const QSize screen = w.screen()->size();
    for (const BuildRun& run : kBuildRuns) {
        SCOPED_TRACE(run.what);
        expectBuildClearOfSettings(run, [&] {
            if (!shots.isEmpty())
                w.screen()->grabWindow(0).save(
                    QDir(shots).filePath(QStringLiteral("progress-%1-%2x%3.png")
                                             .arg(QString::fromLatin1(run.button))
                                             .arg(screen.width())
                                             .arg(screen.height())));
        });
    }
}

// The room the treatment lines take by themselves gives way to the clerk: a divider the clerk
// moved stays where the clerk left it from statement to statement, until the window is resized.
TEST_F(WizardScreen, ADividerTheClerkMovedStaysUntilTheWindowIsResized) {
    open();
    buildFirstClaim();
    tabs()->setCurrentIndex(2);
    const Screen& laptop = kScreens[1]; // 1152x720
    placeOn(laptop);
    auto* main = child<QSplitter>(QStringLiteral("splitPhase3Main"));
    auto* statements = child<QTableView>(QStringLiteral("dgK0201"));
    ASSERT_GT(statements->model()->rowCount(), 2);
    // The clerk widens the statement grid by 150 pixels with the divider's handle.
    const QList<int> before = main->sizes();
    const QList<int> moved{before.at(0) + 150, before.at(1) - 150};
    QTest::mousePress(main->handle(1), Qt::LeftButton);
    main->setSizes(moved);
    QTest::mouseRelease(main->handle(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(main->sizes(), moved);
    for (int row : {1, 2, 0}) {
        statements->setCurrentIndex(statements->model()->index(row, 2));
        QCoreApplication::processEvents();
        EXPECT_EQ(main->sizes(), moved) << "statement " << row;
    }
    // A window made smaller and larger again: the lines take their room once more.
    placeOn(kScreens[2]);
    placeOn(laptop);
    expectLineFiguresInSight();
}

} // namespace
