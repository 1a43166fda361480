// Every key the clerk types into a cell of the third tab reaches the claim database in order,
// however soon after the click it comes: with the keys sent at once and 0.15 s apart, by QtTest's
// events on the offscreen platform and through a real X server with a window manager (xdotool
// clicks and types there; the test is run by tests/support/with-xvfb.sh).
#include "ReviewFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// A cell the clerk types into on a supplementary claim: the statement grid's reference columns
// and the diagnosis grid's code columns. The statement (and the diagnosis) is chosen first by a
// click on its row, as the clerk does.
struct TypingCase {
    const char* label;
    const char* grid;  // the grid's object name
    int column;        // the typed column
    const char* table; // where the value is stored
    const char* field;
    const char* before; // stored before the typing
    const char* typed;
    const char* stored; // stored after the typing and Enter
};

const TypingCase kCases[] = {
    {"receipt_number", "dgK0201Split(1)", 10, "K0201", "청구구분접수번호", "", "7654324",
     "7654324"},
    {"receipt_number_typed_over", "dgK0201Split(1)", 10, "K0201", "청구구분접수번호", "1111111",
     "7654324", "7654324"},
    {"statement_serial", "dgK0201Split(1)", 11, "K0201", "청구구분명세서일련번호", "", "00123",
     "00123"},
    {"reason_code", "dgK0201Split(1)", 12, "K0201", "청구구분사유코드", "", "21", "21"},
    {"injury_code", "dgK0202", 4, "K0202", "상해외인", "", "W", "W"},
    {"special_code_typed_over", "dgK0202", 5, "K0202", "특정기호", "V001", "V009", "V009"},
};

struct TypingParam {
    TypingCase c;
    int pauseMs; // before each click after the first and before each key
};

void PrintTo(const TypingParam& p, std::ostream* os) {
    *os << p.c.label << " with " << p.pauseMs << " ms pauses";
}

std::vector<TypingParam> typingParams() {
    std::vector<TypingParam> out;
    for (int pause : {0, 150})
        for (const TypingCase& c : kCases)
            out.push_back({c, pause});
    return out;
}

std::string paramName(const ::testing::TestParamInfo<TypingParam>& info) {
    return std::string(info.param.c.label) + "_pause" + std::to_string(info.param.pauseMs);
}

// The clerk's grid on a supplementary claim: two statements, none claimed yet, the second with
// two diagnoses; the reference columns open.
class ReviewTypingBase : public ReviewFixture {
protected:
    const int kRow = 1; // the second statement, and its second diagnosis

    void makeClaim(const TypingCase* c = nullptr) {
        addStatement({QStringLiteral("00001"), 1, QStringLiteral("김철수"),
                      QStringLiteral("7001011234567"), QStringLiteral("12345678"),
                      QStringLiteral("1234567890"), QStringLiteral("홍길동"), 0});
        addStatement({QStringLiteral("00002"), 2, QStringLiteral("이영희"),
                      QStringLiteral("7102022345678"), QStringLiteral("12345678"),
                      QStringLiteral("2345678901"), QStringLiteral("이몽룡"), 0});
        addDiagnosis("00002", "A01");
        addDiagnosis("00002", "A02");
        if (c)
            exec(QStringLiteral("UPDATE %1 SET %2=? WHERE 명세서일련번호='00002'")
                     .arg(QString::fromUtf8(c->table), QString::fromUtf8(c->field)),
                 {QString::fromUtf8(c->before)});
        open();
        w->SetReferenceColumns(true, false);
        w->setWindowState(Qt::WindowNoState);
        w->resize(1366, 700);
        w->show();
        find<QTabWidget>(QStringLiteral("c1tabEDIWork"))->setCurrentIndex(2);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // A window manager places a new window a moment after it is first shown (and a busy
        // machine makes that moment longer): the cells are pointed at once it stays put.
        QRect placed = w->geometry();
        for (int steady = 0, waited = 0; steady < 3 && waited < 5000; waited += 50) {
            QTest::qWait(50);
            steady = w->geometry() == placed ? steady + 1 : 0;
            placed = w->geometry();
        }
    }

    // The window keeps handling its events while the program sends them through the X server.
    static void runWhileTheWindowRuns(const QString& program, const QStringList& args) {
        QProcess run;
        run.start(program, args);
        ASSERT_TRUE(run.waitForStarted(5000)) << program.toStdString();
        for (int waited = 0; run.state() != QProcess::NotRunning && waited < 20000; waited += 10)
            QTest::qWait(10);
        ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    }
    // Where the clerk points at a cell, on the screen.
    static QPoint at(QTableView* view, const QModelIndex& cell) {
        return view->viewport()->mapToGlobal(view->visualRect(cell).center());
    }
    // xdotool's words for clicks at the points, pauseMs apart, and then the keys pauseMs apart
    // (after a pause as long); xdotool types every word after "type", so the keys come last.
    static QStringList xdotoolWords(const QList<QPoint>& points, int pauseMs,
                                    const QString& keys = QString()) {
        const QString pause = QString::number(pauseMs / 1000.0, 'f', 3);
        QStringList args;
        for (const QPoint& point : points) {
            if (!args.isEmpty() && pauseMs)
                args << QStringLiteral("sleep") << pause;
            args << QStringLiteral("mousemove") << QString::number(point.x())
                 << QString::number(point.y()) << QStringLiteral("click") << QStringLiteral("1");
        }
        if (keys.isEmpty())
            return args;
        if (pauseMs)
            args << QStringLiteral("sleep") << pause;
        return args << QStringLiteral("type") << QStringLiteral("--delay")
                    << QString::number(pauseMs) << keys;
    }
    // The xdotool program, or empty with the reason the test is skipped.
    static QString xdotoolOnX(std::string* why) {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            *why = "needs a real X server (tests/support/with-xvfb.sh)";
            return QString();
        }
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            *why = "xdotool is missing";
        return xdotool;
    }

    QModelIndex targetCell(const TypingCase& c, bool rowOnly) {
        QTableView* target = grid(c.grid);
        return target->model()->index(kRow, rowOnly ? 0 : c.column);
    }

    QString stored(const TypingCase& c) {
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE 명세서일련번호='00002' ORDER BY "
                                     "rowid LIMIT 1 OFFSET ?")
                          .arg(QString::fromUtf8(c.field), QString::fromUtf8(c.table)),
                      {QString::fromUtf8(c.table) == QStringLiteral("K0202") ? kRow : 0})
            .toString();
    }

    void expectStored(const TypingParam& p) {
        const TypingCase& c = p.c;
        EXPECT_EQ(stored(c).toStdString(), c.stored)
            << c.label << " typed with " << p.pauseMs << " ms pauses";
        QTableView* target = grid(c.grid);
        EXPECT_EQ(
            target->model()->index(kRow, c.column).data(Qt::EditRole).toString().toStdString(),
            c.stored)
            << c.label;
        // The first click claimed the statement, as the clerk meant.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT EDI_Select FROM K0201 WHERE 명세서일련번호='00002'"))
                .toInt(),
            1)
            << c.label;
        // The cell's editor is closed by Enter, and no late one opened after it.
        EXPECT_EQ(target->indexWidget(target->model()->index(kRow, c.column)), nullptr) << c.label;
        EXPECT_FALSE(qobject_cast<QLineEdit*>(QApplication::focusWidget()) &&
                     target->isAncestorOf(QApplication::focusWidget()))
            << c.label;
    }
};

// ---- QtTest's events: every event is handled before the next one is sent ----

class ReviewTyping : public ReviewTypingBase, public ::testing::WithParamInterface<TypingParam> {};

TEST_P(ReviewTyping, EveryKeyTypedAfterTheClickIsStored) {
    const TypingParam& p = GetParam();
    const TypingCase& c = p.c;
    ASSERT_NO_FATAL_FAILURE(makeClaim(&c));
    const bool diagnosis = grid(c.grid) == grid("dgK0202");
    QTableView* statements = grid("dgK0201");
    QTest::mouseClick(statements->viewport(), Qt::LeftButton, {},
                      statements->visualRect(statements->model()->index(kRow, 1)).center());
    QTableView* target = grid(c.grid);
    QList<QModelIndex> cells;
    if (diagnosis)
        cells << targetCell(c, true);
    cells << targetCell(c, false);
    for (const QModelIndex& cell : cells) {
        if (p.pauseMs)
            QTest::qWait(p.pauseMs);
        QTest::mouseClick(target->viewport(), Qt::LeftButton, {},
                          target->visualRect(cell).center());
    }
    // The keys go where the keyboard's go: to the focused control of the moment.
    for (const char key : std::string(c.typed)) {
        if (p.pauseMs)
            QTest::qWait(p.pauseMs);
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Past the double-click interval: a click's late edit would open now.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    expectStored(p);
}

INSTANTIATE_TEST_SUITE_P(Cells, ReviewTyping, ::testing::ValuesIn(typingParams()), paramName);

// ---- A real X server: the click and the keys come through the window system ----

class ReviewTypingOnX : public ReviewTypingBase,
                        public ::testing::WithParamInterface<TypingParam> {};

TEST_P(ReviewTypingOnX, EveryKeyTypedAfterTheClickIsStored) {
    std::string why;
    const QString xdotool = xdotoolOnX(&why);
    if (xdotool.isEmpty())
        GTEST_SKIP() << why;
    const TypingParam& p = GetParam();
    const TypingCase& c = p.c;
    ASSERT_NO_FATAL_FAILURE(makeClaim(&c));
    QTableView* statements = grid("dgK0201");
    QTableView* target = grid(c.grid);
    QList<QPoint> points{at(statements, statements->model()->index(kRow, 1))};
    if (target != grid("dgK0201Split(1)")) {
        // The diagnoses are the chosen statement's: their places are known once it is chosen.
        ASSERT_NO_FATAL_FAILURE(runWhileTheWindowRuns(xdotool, xdotoolWords(points, p.pauseMs)));
        QTest::qWait(50);
        points = {at(target, targetCell(c, true))};
    }
    points << at(target, targetCell(c, false));
    ASSERT_NO_FATAL_FAILURE(runWhileTheWindowRuns(
        xdotool, xdotoolWords(points, p.pauseMs, QString::fromUtf8(c.typed))));
    ASSERT_NO_FATAL_FAILURE(
        runWhileTheWindowRuns(xdotool, {QStringLiteral("key"), QStringLiteral("Return")}));
    // Past the double-click interval: a click's late edit would open now.
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    expectStored(p);
}

INSTANTIATE_TEST_SUITE_P(Cells, ReviewTypingOnX, ::testing::ValuesIn(typingParams()), paramName);

// ---- What a click alone and a double-click do ----

TEST_F(ReviewTypingBase, AClickOpensTheCellOnceNoSecondClickCameAndADoubleClickAtOnce) {
    const TypingCase& c = kCases[1]; // a receipt number stored before
    ASSERT_NO_FATAL_FAILURE(makeClaim(&c));
    QTableView* statements = grid("dgK0201");
    QTableView* split = grid("dgK0201Split(1)");
    const QModelIndex cell = targetCell(c, false);
    QTest::mouseClick(statements->viewport(), Qt::LeftButton, {},
                      statements->visualRect(statements->model()->index(kRow, 1)).center());
    // A click on the chosen statement's cell opens it once a double-click can no longer come,
    // its value whole and selected: Enter keeps it, a key replaces it.
    QTest::mouseClick(split->viewport(), Qt::LeftButton, {}, split->visualRect(cell).center());
    EXPECT_EQ(split->indexWidget(cell), nullptr);
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    auto* editor = qobject_cast<QLineEdit*>(split->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("1111111"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(20); // the editor closes once the key has been handled
    EXPECT_EQ(split->indexWidget(cell), nullptr);
    EXPECT_EQ(stored(c), QStringLiteral("1111111"));
    // A double-click opens it at once, and no late edit follows the Enter that keeps the value.
    QTest::mouseDClick(split->viewport(), Qt::LeftButton, {}, split->visualRect(cell).center());
    editor = qobject_cast<QLineEdit*>(split->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("1111111"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(split->indexWidget(cell), nullptr);
    EXPECT_EQ(stored(c), QStringLiteral("1111111"));
    // A click followed at once by a click on another row's cell opens neither.
    QTest::mouseClick(split->viewport(), Qt::LeftButton, {}, split->visualRect(cell).center());
    const QModelIndex other = split->model()->index(0, c.column);
    QTest::mouseClick(split->viewport(), Qt::LeftButton, {}, split->visualRect(other).center());
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(split->indexWidget(cell), nullptr);
    EXPECT_EQ(split->indexWidget(other), nullptr);
}

// ---- Boxes whose text is selected when they take the focus ----

struct BoxCase {
    const char* label;
    const char* box; // the box's object name
    const char* typed;
};

const BoxCase kBoxes[] = {
    {"name_search", "txtNameSearch", "lee"},
    {"insured_symbol", "txtInsuSymbol", "87654321"},
    {"card_number", "txtInsuNo", "99"},
};

struct BoxParam {
    BoxCase c;
    int pauseMs;
};

void PrintTo(const BoxParam& p, std::ostream* os) {
    *os << p.c.label << " with " << p.pauseMs << " ms pauses";
}

std::vector<BoxParam> boxParams() {
    std::vector<BoxParam> out;
    for (int pause : {0, 150})
        for (const BoxCase& c : kBoxes)
            out.push_back({c, pause});
    return out;
}

std::string boxName(const ::testing::TestParamInfo<BoxParam>& info) {
    return std::string(info.param.c.label) + "_pause" + std::to_string(info.param.pauseMs);
}

// The box holds a text (the current statement's, or a name searched before); a click into it and
// the keys leave the keys alone in it, in order.
class ReviewBoxTyping : public ReviewTypingBase, public ::testing::WithParamInterface<BoxParam> {
protected:
    QLineEdit* prepare() {
        EXPECT_NO_FATAL_FAILURE(makeClaim());
        auto* box = find<QLineEdit>(QString::fromLatin1(GetParam().c.box));
        if (box && box->text().isEmpty())
            box->setText(QStringLiteral("김철수"));
        EXPECT_FALSE(box->text().isEmpty());
        return box;
    }
    void expectTyped(QLineEdit* box) {
        EXPECT_EQ(box->text().toStdString(), GetParam().c.typed)
            << GetParam().c.label << " typed with " << GetParam().pauseMs << " ms pauses";
        EXPECT_EQ(box->selectedText().toStdString(), "");
    }
};

TEST_P(ReviewBoxTyping, TheKeysReplaceTheTextInOrder) {
    const BoxParam& p = GetParam();
    QLineEdit* box = prepare();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    for (const char key : std::string(p.c.typed)) {
        if (p.pauseMs)
            QTest::qWait(p.pauseMs);
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    QTest::qWait(50);
    expectTyped(box);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ReviewBoxTyping, ::testing::ValuesIn(boxParams()), boxName);

class ReviewBoxTypingOnX : public ReviewBoxTyping {};

TEST_P(ReviewBoxTypingOnX, TheKeysReplaceTheTextInOrder) {
    std::string why;
    const QString xdotool = xdotoolOnX(&why);
    if (xdotool.isEmpty())
        GTEST_SKIP() << why;
    const BoxParam& p = GetParam();
    QLineEdit* box = prepare();
    ASSERT_NE(box, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        runWhileTheWindowRuns(xdotool, xdotoolWords({box->mapToGlobal(box->rect().center())},
                                                    p.pauseMs, QString::fromUtf8(p.c.typed))));
    QTest::qWait(300);
    expectTyped(box);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ReviewBoxTypingOnX, ::testing::ValuesIn(boxParams()), boxName);

} // namespace
