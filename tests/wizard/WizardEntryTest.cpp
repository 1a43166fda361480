// The entry for a new claim, the reset, the first tab's settings handling, the frame keys, the
// progress bars and closing.
#include "WizardTestFixture.h"

#include "claim_build/clsEDITemp060.h"
#include "dialogs/IMirrun.h"
#include "dialogs/clsMirrun.h"
#include "platform/ComponentRegistry.h"

#include <QElapsedTimer>
#include <QMenuBar>
#include <QPaintEvent>
#include <QTest>

using namespace wizardtest;

namespace {

// Adds nothing to WizardFixture: each test opens the window itself through open().
class WizardEntry : public WizardFixture {};

// The reset takes the calendar month before today's. On 15 January 2005 the month is 1, so the
// year steps back to 2004 and the month becomes 12. On 31 March 2005 only the month drops, to 2,
// and the day plays no part.
TEST_F(WizardEntry, ResetShowsFirstTabWithThePreviousCalendarMonth) {
    struct Case {
        QDate today;
        const char* year;
        const char* month;
    };
    const Case cases[] = {
        {QDate(2005, 1, 15), "2004", "12"},
        {QDate(2005, 3, 31), "2005", "2"},
        {QDate(2004, 8, 3), "2004", "7"},
    };
    // The clock is set before open() so that the reset reads the case's date. The same window is
    // opened again for each case, which makes this a test of the reset and not of construction.
    for (const Case& c : cases) {
        services.clock().setToday(c.today);
        frmEDIWork060& w = open();
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(edit("txtCheongGuYear")->text(), QString::fromLatin1(c.year));
        EXPECT_EQ(edit("txtCheongGuMonth")->text(), QString::fromLatin1(c.month));
        EXPECT_EQ(w.windowTitle(),
                  QStringLiteral("[Velmora] 건강보험 EDI 청구 - SQL 엔진 버전(20041231)"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(tabs()->currentIndex(), 0);
        EXPECT_TRUE(tabs()->isTabEnabled(0));
        EXPECT_TRUE(phaseTabsDisabled());
        EXPECT_TRUE(option("optInsuSelect", 0)->isChecked());
        EXPECT_TRUE(option("optCheongGuSelect", 0)->isChecked());
        EXPECT_FALSE(w.isBrowse());
        EXPECT_NE(w.claimBuilder(), nullptr);
    }
    // The reset shows no message.
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// settings() first moves every first-tab control away from its reset value: kind 2, insurer 1,
// month 11. The second open() must put back option 0 on both groups, hide chkUseOldCheongGu and
// replace the month, while keeping the same window object.
TEST_F(WizardEntry, SecondEntryResetsTheSameWindowWithANewBuilder) {
    frmEDIWork060& w = open();
    clsEDITemp060* first = w.claimBuilder();
    settings(1, 2, QStringLiteral("2004"), QStringLiteral("11"));
    frmEDIWork060& again = open();
    EXPECT_EQ(&w, &again);
    EXPECT_NE(again.claimBuilder(), first);
    EXPECT_TRUE(option("optInsuSelect", 0)->isChecked());
    EXPECT_TRUE(option("optCheongGuSelect", 0)->isChecked());
    EXPECT_TRUE(button(QStringLiteral("chkUseOldCheongGu"))->isHidden());
    EXPECT_EQ(edit("txtCheongGuMonth")->text(), QStringLiteral("3"));
}

// Maximised is tried as well as minimised and normal, so an entry that toggled the state would
// fail on the first pass. Each open() follows a state change the test made itself.
TEST_F(WizardEntry, EntryAlwaysLeavesTheWindowMaximised) {
    // (The 0.9 sizing itself is clsFormPosition's, tested there; the offscreen platform does not
    // keep a restored geometry across state changes.)
    frmEDIWork060& w = open();
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized, Qt::WindowNoState}) {
        w.setWindowState(state);
        open();
        EXPECT_TRUE(w.windowState() & Qt::WindowMaximized) << state;
        EXPECT_FALSE(w.windowState() & Qt::WindowMinimized) << state;
    }
}

// One row per claim kind. Kind 3 is the only kind that swaps cmdCreateEDI for the left-out button,
// kinds 1 and 2 show chkUseOldCheongGu already ticked, and kind 0 alone leaves the day range
// enabled.
TEST_F(WizardEntry, ClaimKindSetsTheFirstTabControls) {
    struct Case {
        int kind;
        bool useOldShown;
        bool useOldTicked;
        bool periodEnabled;
        bool createShown;
        bool leftOutShown;
    };
    const Case cases[] = {
        {1, true, true, false, true, false},
        {2, true, true, false, true, false},
        {3, false, false, false, false, true},
        {0, false, false, true, true, false},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* period = child<QCheckBox>(QStringLiteral("chkPeriod"));
        // The range is ticked whenever it can be, so the following check shows that the change of
        // kind itself clears it. The first case starts from the reset's kind 0, where the range is
        // enabled.
        if (period->isEnabled())
            period->setChecked(true);
        option("optCheongGuSelect", c.kind)->setChecked(true);
        auto* useOld = child<QCheckBox>(QStringLiteral("chkUseOldCheongGu"));
        EXPECT_EQ(!useOld->isHidden(), c.useOldShown);
        EXPECT_EQ(useOld->isChecked(), c.useOldTicked);
        EXPECT_FALSE(period->isChecked());
        EXPECT_EQ(period->isEnabled(), c.periodEnabled);
        EXPECT_EQ(!button(QStringLiteral("cmdCreateEDI"))->isHidden(), c.createShown);
        EXPECT_EQ(!button(QStringLiteral("cmdCreateEDIAfterInsuCustSelect"))->isHidden(),
                  c.leftOutShown);
        // The day boxes are emptied and disabled with the range.
        EXPECT_TRUE(edit("txtStartDay")->text().isEmpty());
        EXPECT_FALSE(edit("txtStartDay")->isEnabled());
    }
}

// Leap years included: February 2004 ends on day 29, February 2005 on 28, December 2004 on 31. The
// end box and both up-down maxima must all take that last day.
TEST_F(WizardEntry, DayRangeTakesTheLastDayOfTheClaimMonth) {
    struct Case {
        const char* year;
        const char* month;
        int lastDay;
    };
    const Case cases[] = {{"2004", "2", 29}, {"2005", "2", 28}, {"2004", "12", 31}};
    open();
    auto* period = child<QCheckBox>(QStringLiteral("chkPeriod"));
    // Each pass unticks the range at its end, so the next setChecked(true) is a real change and
    // the range is worked out again from the new month.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        edit("txtCheongGuYear")->setText(QString::fromLatin1(c.year));
        edit("txtCheongGuMonth")->setText(QString::fromLatin1(c.month));
        period->setChecked(true);
        EXPECT_EQ(edit("txtStartDay")->text(), QStringLiteral("1"));
        EXPECT_EQ(edit("txtEndDay")->text(), QString::number(c.lastDay));
        EXPECT_EQ(child<QWidget>(QStringLiteral("udStartDay"))->property("maximum").toInt(),
                  c.lastDay);
        EXPECT_EQ(child<QWidget>(QStringLiteral("udEndDay"))->property("maximum").toInt(),
                  c.lastDay);
        EXPECT_TRUE(child<QWidget>(QStringLiteral("fraPeriod"))->isEnabled());
        EXPECT_TRUE(edit("txtEndDay")->isEnabled());
        // Any change of the month switches the range off again.
        period->setChecked(false);
    }
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// Month 13, an empty month and a month of letters make no date. Each must leave the range unticked
// and empty, with exactly one message under the range's title.
TEST_F(WizardEntry, DayRangeIsNotSwitchedOnFromAYearAndMonthThatMakeNoDate) {
    open();
    auto* period = child<QCheckBox>(QStringLiteral("chkPeriod"));
    for (const char* month : {"13", "", "x"}) {
        // Messages are cleared on every pass, so the count of one holds per case and not in total.
        services.messages().clear();
        edit("txtCheongGuMonth")->setText(QString::fromLatin1(month));
        period->setChecked(true);
        EXPECT_FALSE(period->isChecked()) << month;
        EXPECT_TRUE(edit("txtEndDay")->text().isEmpty());
        EXPECT_FALSE(edit("txtEndDay")->isEnabled());
        ASSERT_EQ(services.messages().shown().size(), 1);
        EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("청구 일자 범위 지정"));
    }
}

// The first arrow is the up arrow and the second the down arrow. At 12, the top of the month's
// range, up leaves the text alone and down gives 11.
TEST_F(WizardEntry, UpDownStepsWithinItsLimits) {
    open();
    edit("txtCheongGuMonth")->setText(QStringLiteral("12"));
    auto* ud = child<QWidget>(QStringLiteral("udCheonguMonth"));
    const auto arrows = ud->findChildren<QAbstractButton*>();
    ASSERT_EQ(arrows.size(), 2);
    arrows.at(0)->click(); // up: stays at the maximum
    EXPECT_EQ(edit("txtCheongGuMonth")->text(), QStringLiteral("12"));
    arrows.at(1)->click();
    EXPECT_EQ(edit("txtCheongGuMonth")->text(), QStringLiteral("11"));
}

// The cases pin the reading: leading spaces are skipped and trailing text is ignored, text with no
// digits gives 0, halves round to the even neighbour (2.5 gives 2, 3.5 gives 4), an exponent is
// read (1e3 gives 1000), negatives keep their sign, and 99999 gives 0 because it lies past the
// 16-bit range.
TEST_F(WizardEntry, ClaimSettingsReadTheNumberAtTheStartOfTheText) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"2004", 2004}, {" 12abc", 12}, {"abc", 0},   {"", 0},   {"2.5", 2},
                          {"3.5", 4},     {"1e3", 1000},  {"99999", 0}, {"-7", -7}};
    for (const Case& c : cases)
        EXPECT_EQ(frmEDIWork060::LeadingInt16(QString::fromLatin1(c.text)), c.value) << c.text;
}

// Key events move the focus only in an active window, so the test waits for activation and checks
// the starting focus before it sends any key.
TEST_F(WizardEntry, CtrlKeysMoveTheFocusAndCtrlEnterIsSwallowed) {
    frmEDIWork060& w = open();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QLineEdit* year = edit("txtCheongGuYear");
    year->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), year);

    // Ctrl+Enter: neither the window nor the box's Enter handling moves the focus.
    QTest::keyClick(year, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), year);

    // Ctrl+Down moves on at once; Ctrl+Up moves back once the posted key is handled.
    QTest::keyClick(year, Qt::Key_Down, Qt::ControlModifier);
    QWidget* next = QApplication::focusWidget();
    EXPECT_NE(next, year);
    // Ctrl+Up is acted on through a posted event, unlike Ctrl+Down, so the focus is checked only
    // after processEvents().
    QTest::keyClick(next, Qt::Key_Up, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), year);

    // Plain Enter in the box moves to the next control.
    QTest::keyClick(year, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), year);
}

// A maximum of 0 is dropped and the old 40 stays. A value of 41 lies above that maximum and is
// dropped too, leaving 12. No message is shown for either.
TEST_F(WizardEntry, ProgressSettingsTheBarRefusesAreSkipped) {
    frmEDIWork060& w = open();
    auto* bar = child<QProgressBar>(QStringLiteral("pbProgress"));
    clsEDITemp060* builder = w.claimBuilder();
    emit builder->MaxInfo(40);
    EXPECT_EQ(bar->maximum(), 40);
    emit builder->MaxInfo(0);
    EXPECT_EQ(bar->maximum(), 40);
    emit builder->CurrentInfo(12);
    EXPECT_EQ(bar->value(), 12);
    emit builder->CurrentInfo(41);
    EXPECT_EQ(bar->value(), 12);
    EXPECT_TRUE(services.messages().shown().isEmpty());
}

// Counts the paint events of watched widgets, in their order.
class PaintRecorder : public QObject {
public:
    // Every widget given gets this object as an event filter. The recorder owns none of them, so
    // the widgets must outlive its use in the test.
    explicit PaintRecorder(std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            w->installEventFilter(this);
    }
    // The objectName of each painted widget, in arrival order, so a test can check which widget
    // was drawn first.
    QStringList order;
    QList<QRect> rects;     // what each paint event covered
    QList<QVariant> values; // a bar's value when it was painted

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            order << watched->objectName();
            rects << static_cast<QPaintEvent*>(event)->rect();
            // Only the bar has a value property; for the frame and the label this records an
            // invalid QVariant.
            values << watched->property("value");
        }
        // Returning false lets every paint still reach its widget, so recording does not change
        // what is drawn.
        return false;
    }
};

// 5000 values are emitted in a tight loop with no event processing, so every redraw must come from
// the window itself. On a 200 ms run the bound is 2 * (5 + 4) = 18 paints, against 5000 rows.
TEST_F(WizardEntry, ProgressIsRedrawnSomeTensOfTimesASecondWithItsLastValue) {
    frmEDIWork060& w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* frame = child<QWidget>(QStringLiteral("fraProgress"));
    auto* bar = child<QProgressBar>(QStringLiteral("pbProgress"));
    frame->show();
    QCoreApplication::processEvents();
    PaintRecorder paints{bar};
    clsEDITemp060* builder = w.claimBuilder();
    QElapsedTimer clock;
    clock.start();
    const int rows = 5000;
    emit builder->MaxInfo(rows);
    for (int row = 1; row <= rows; ++row)
        emit builder->CurrentInfo(row);
    const qint64 ms = clock.elapsed();
    // The step's first and last value and one redraw per 40 ms between them, at most twice
    // each (the bar's own redraw and the frame's), never one per row.
    EXPECT_LE(paints.order.size(), 2 * (ms / 40 + 4)) << ms << " ms";
    EXPECT_EQ(bar->value(), rows);
    EXPECT_EQ(bar->maximum(), rows);
    // The last value is on the screen before the run goes on.
    ASSERT_FALSE(paints.values.isEmpty());
    // The last recorded paint must carry 5000, which shows the final value was drawn before the
    // emit loop returned control.
    EXPECT_EQ(paints.values.last().toInt(), rows);
}

// The frame, its label and the bar are all watched, so the order shows which one the build draws
// first.
TEST_F(WizardEntry, TheProgressFrameIsDrawnWholeFromItsFirstUpdate) {
    frmEDIWork060& w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    PaintRecorder paints{child<QWidget>(QStringLiteral("fraProgress")),
                         child<QWidget>(QStringLiteral("lblProgress")),
                         child<QWidget>(QStringLiteral("pbProgress"))};
    // The build holds the thread from the click to its end: what is drawn meanwhile is drawn
    // by the window itself.
    buildFirstClaim();
    ASSERT_FALSE(paints.order.isEmpty());
    EXPECT_EQ(paints.order.first(), QStringLiteral("fraProgress"))
        << paints.order.mid(0, 5).join(QLatin1Char(' ')).toStdString();
    // Its first drawing covers the whole frame (border and caption), not only the label.
    EXPECT_EQ(paints.rects.first(), child<QWidget>(QStringLiteral("fraProgress"))->rect());
    EXPECT_TRUE(paints.order.contains(QStringLiteral("lblProgress")));
}

// The scripted answers decline the first close and accept the second. close() returns false on the
// first and true on the second, and the window stays shown with its settings in between.
TEST_F(WizardEntry, ClosingANewClaimAsksAndNoKeepsTheWindow) {
    frmEDIWork060& w = open();
    settings(0, 1, QStringLiteral("2005"), QStringLiteral("3"));
    services.messages().scriptAnswers({false, true});
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(option("optCheongGuSelect", 1)->isChecked());
    EXPECT_TRUE(w.close());
    ASSERT_EQ(services.messages().shown().size(), 2);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("보험 급여 청구"));
    EXPECT_EQ(services.messages().shown().at(0).text,
              QStringLiteral("보험 급여 청구 작업을 종료하시겠습니까?"));
    EXPECT_TRUE(services.messages().shown().at(0).question);
}

// The setup menu must hold exactly these four items in this order; any extra or moved item fails
// the list comparison.
TEST_F(WizardEntry, MenusOfTheEdiClientAreShownInANewClaim) {
    frmEDIWork060& w = open();
    auto* setup = w.findChild<QMenu*>(QStringLiteral("mnuEDISetup"));
    auto* sendOld = w.findChild<QAction*>(QStringLiteral("mnuEDISendOldDocument"));
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(sendOld, nullptr);
    EXPECT_TRUE(setup->menuAction()->isVisible());
    EXPECT_TRUE(sendOld->isVisible());
    QStringList items;
    for (QAction* a : setup->actions())
        items << a->text();
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("사용자정보 및 통신상황"), QStringLiteral("거래처정보"),
                           QStringLiteral("TR/UI버전"), QStringLiteral("전자문서정보")}));
}

// The already-claimed check is the module's own unless the host put another in its place: the
// host's entry registers it, the start-up of the lower layers does not.
TEST_F(WizardEntry, TheEntryRegistersTheModulesAlreadyClaimedCheckUnlessAnotherIs) {
    class Other : public IMirrun {
    public:
        QVariant RemoveEDICustomerTxDate(GridArray&, QString&) override { return 0; }
    };
    const QString progId = QString::fromLatin1(IMirrun::ProgId);
    const auto registered = [&] { return ComponentRegistry::create<IMirrun>(progId); };
    // Building and dropping a clsEDI060Interface is the entry; its construction is where the
    // registration is expected to happen.
    const auto enter = [] { clsEDI060Interface entry; };
    auto other = std::make_shared<Other>();
    const auto registerOther = [&] {
        ComponentRegistry::registerComponent<IMirrun>(progId, [other] { return other; });
    };

    // Clearing the registration and the global state, then running EnsureStarted(), shows that the
    // lower layers' start-up registers nothing. The entry that follows must then register a
    // clsMirrun.
    ComponentRegistry::unregisterComponent(progId);
    modGlobal::ResetForTests();
    modGlobal::EnsureStarted();
    EXPECT_FALSE(ComponentRegistry::isRegistered(progId));
    enter();
    EXPECT_NE(std::dynamic_pointer_cast<clsMirrun>(registered()), nullptr);

    // Registered before the first entry of the process, or between two entries: it stays.
    ComponentRegistry::unregisterComponent(progId);
    modGlobal::ResetForTests();
    registerOther();
    enter();
    EXPECT_EQ(registered(), other);
    ComponentRegistry::unregisterComponent(progId);
    enter();
    EXPECT_NE(std::dynamic_pointer_cast<clsMirrun>(registered()), nullptr);
    registerOther();
    enter();
    EXPECT_EQ(registered(), other);

    // The registration is removed at the end so that later tests in the process start with nothing
    // registered.
    ComponentRegistry::unregisterComponent(progId);
}

} // namespace
