// What the clerk reads in the review grids: the statement grid's two splits by claim kind, and
// the rows moving together in both; column widths that show names, resident numbers, codes with
// their names, dates and amounts whole; dates and money formatted whatever the locale.
#include "ReviewFixture.h"
#include "WizardTestFixture.h"
#include "wizard/ReviewGridModel.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>

namespace {

using Format = ReviewGridModel::Format;

// ---- Formats of the grids' cells ----

TEST(ReviewGridFormat, DatesAndMoneyReadTheSameWhateverTheLocale) {
    const QLocale previous;
    struct Case {
        const char* label;
        QVariant value;
        Format format;
        const char* shown;
    };
    const Case cases[] = {
        {"claim date text", QStringLiteral("20050305"), Format::Date, "2005-03-05"},
        {"stored date text", QStringLiteral("2005-03-05"), Format::Date, "2005-03-05"},
        {"date value", QDate(2005, 3, 5), Format::Date, "2005-03-05"},
        {"not a date stays as stored", QStringLiteral("2005"), Format::Date, "2005"},
        {"Null date", QVariant(), Format::Date, ""},
        {"money", qint64(1234567), Format::Money, "1,234,567"},
        {"money below a thousand", 990, Format::Money, "990"},
        {"negative money", -45200, Format::Money, "-45,200"},
        {"zero money reads 0", 0, Format::Money, "0"},
        {"zero money as text", QStringLiteral("0"), Format::Money, "0"},
        {"money under half a won reads 0", 0.4, Format::Money, "0"},
        {"price in won", 5650.0, Format::Price, "5,650"},
        {"price with hundredths", 12345.67, Format::Price, "12,345.67"},
        {"price with tenths", 1234.5, Format::Price, "1,234.5"},
        {"price below one won", 0.25, Format::Price, "0.25"},
        {"zero price reads 0", 0.0, Format::Price, "0"},
        {"price under half a hundredth reads 0", 0.004, Format::Price, "0"},
        {"Null money stays empty", QVariant(), Format::Money, ""},
        {"Null price stays empty", QVariant(), Format::Price, ""},
        {"as stored", QStringLiteral("0001"), Format::AsStored, "0001"},
    };
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Korean, QLocale::SouthKorea),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases)
            EXPECT_EQ(ReviewGridModel::formatValue(c.value, c.format), QString::fromUtf8(c.shown))
                << c.label << " in " << locale.name().toStdString();
    }
    QLocale::setDefault(previous);
}

// ---- The statement grid's splits and column widths on a hand-made claim ----

class ReviewStatementGrid : public ReviewFixture {
protected:
    void TearDown() override {
        QLocale::setDefault(m_locale);
        ReviewFixture::TearDown();
    }
    QTableView* first() { return grid("dgK0201"); }
    QTableView* second() { return grid("dgK0201Split(1)"); }

    QLocale m_locale;
};

TEST_F(ReviewStatementGrid, DatesAndAmountsInTheGridsUnderTheCLocale) {
    QLocale::setDefault(QLocale::c());
    addGoodStatement("00001", 1, "김철수");
    exec(QStringLiteral("UPDATE K0201 SET 장애인의료비=1234560"));
    exec(QStringLiteral("INSERT INTO K0202 (명세서일련번호, 상병분류기호, 요양개시일, 진료과목, "
                        "DxName) VALUES ('00001', 'M5456', '20050305', '85', '요통')"));
    addLine("00001", "0001", "40011");
    // A second statement with no handicap fund, and a 0-won line with no price.
    addGoodStatement("00002", 2, "이영희");
    exec(QStringLiteral("UPDATE K0201 SET 장애인의료비=0 WHERE 명세서일련번호='00002'"));
    addLine("00002", "0001", "40011");
    exec(QStringLiteral("UPDATE K0203 SET 단가=0, 금액=0 WHERE 명세서일련번호='00002'"));
    open();
    EXPECT_EQ(cell("dgK0202", 0, 3), QStringLiteral("2005-03-05"));
    // What the delegate paints is that text, not a date of the locale.
    QTableView* g = grid("dgK0202");
    const QModelIndex date = g->model()->index(0, 3);
    EXPECT_EQ(date.data().metaType().id(), QMetaType::QString);
    EXPECT_EQ(cell("dgK0201", 0, 13), QStringLiteral("1,234,560"));
    EXPECT_EQ(cell("dgK0203", 0, 5), QStringLiteral("10,000")); // 단가
    EXPECT_EQ(cell("dgK0203", 0, 8), QStringLiteral("10,000")); // 금액
    EXPECT_EQ(grid("dgK0203")->model()->index(0, 8).data(Qt::TextAlignmentRole).toInt() &
                  Qt::AlignRight,
              Qt::AlignRight);
    // A cell's whole text is its tooltip.
    EXPECT_EQ(grid("dgK0203")->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("140011시술"));

    // 0 reads "0" in the three money columns: an empty cell would read as missing data.
    EXPECT_EQ(cell("dgK0201", 1, 13), QStringLiteral("0"));
    selectStatement(1);
    ASSERT_EQ(grid("dgK0203")->model()->rowCount(), 1);
    EXPECT_EQ(cell("dgK0203", 0, 5), QStringLiteral("0")); // 단가
    EXPECT_EQ(cell("dgK0203", 0, 8), QStringLiteral("0")); // 금액
}

TEST_F(ReviewStatementGrid, TheSecondSplitHoldsTheReferenceColumnsAndMovesWithTheFirst) {
    for (int i = 1; i <= 80; ++i)
        addGoodStatement(QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), i,
                         QStringLiteral("환자%1").arg(i));
    open();
    w->setWindowState(Qt::WindowNoState);
    w->resize(1600, 1000);
    find<QTabWidget>(QStringLiteral("c1tabEDIWork"))->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // A first claim: closed, and the reference columns nowhere in sight.
    w->SetReferenceColumns(false, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(second()->isHidden());
    for (int c = 10; c <= 12; ++c)
        EXPECT_TRUE(first()->isColumnHidden(c)) << c;

    // A supplementary claim: the three columns alone, 1500 twips wide, at the grid's right.
    w->SetReferenceColumns(true, false);
    QCoreApplication::processEvents();
    ASSERT_TRUE(second()->isVisible());
    QStringList shown;
    for (int c = 0; c < second()->model()->columnCount(); ++c)
        if (!second()->isColumnHidden(c))
            shown << second()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("접수번호"), QStringLiteral("명세서"),
                                  QStringLiteral("사유")}));
    // At least 1500 twips, and its three columns whole without scrolling sideways.
    EXPECT_GE(second()->width(), qRound(1500.0 * second()->logicalDpiX() / 1440.0));
    EXPECT_EQ(second()->horizontalScrollBar()->maximum(), 0);
    for (int c = 10; c <= 12; ++c)
        EXPECT_GE(second()->columnWidth(c), second()->horizontalHeader()->sectionSizeHint(c)) << c;
    EXPECT_GT(second()->x(), first()->x());
    EXPECT_EQ(second()->horizontalHeader()->height(), first()->horizontalHeader()->height());

    // Scrolling either split scrolls the rows of both.
    ASSERT_GT(second()->verticalScrollBar()->maximum(), 20);
    second()->verticalScrollBar()->setValue(20);
    EXPECT_EQ(first()->verticalScrollBar()->value(), 20);
    first()->verticalScrollBar()->setValue(5);
    EXPECT_EQ(second()->verticalScrollBar()->value(), 5);
    EXPECT_EQ(first()->rowAt(0), second()->rowAt(0));

    // A row chosen in the second split is the statement of the whole grid.
    second()->setCurrentIndex(second()->model()->index(30, 10));
    EXPECT_EQ(rs("rsK0201")->currentRow(), 30);
    EXPECT_EQ(first()->currentIndex().row(), 30);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("txtInsuCustName"))->text(), QStringLiteral("환자31"));
    // The grid's own move is seen in the second split.
    first()->setCurrentIndex(first()->model()->index(60, 3));
    EXPECT_EQ(second()->currentIndex().row(), 60);
    EXPECT_TRUE(second()->selectionModel()->isRowSelected(60, QModelIndex()));
    EXPECT_EQ(first()->rowAt(first()->viewport()->height() / 2),
              second()->rowAt(second()->viewport()->height() / 2));

    // Typed into the second split, a reference value reaches the statement.
    QAbstractItemModel* m = second()->model();
    ASSERT_TRUE(m->setData(m->index(60, 10), QStringLiteral("1234567")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT 청구구분접수번호 FROM K0201 WHERE "
                                    "명세서일련번호='00061'"))
                  .toString(),
              QStringLiteral("1234567"));
}

TEST_F(ReviewStatementGrid, ALongDiagnosisNameLeavesTheEditedColumnsInSight) {
    addGoodStatement("00001", 1, "김철수");
    const QString name =
        QStringLiteral("상세불명 부위의 요추 및 골반의 관절 및 인대의 염좌 및 긴장");
    exec(QStringLiteral("INSERT INTO K0202 (명세서일련번호, 상병분류기호, 요양개시일, 진료과목, "
                        "DxName) VALUES ('00001', 'S3350', '20050305', '85', ?)"),
         {name});
    open();
    QTableView* g = grid("dgK0202");
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        w->setWindowState(Qt::WindowNoState);
        w->resize(size);
        find<QTabWidget>(QStringLiteral("c1tabEDIWork"))->setCurrentIndex(2);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        const std::string at =
            QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString();
        EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << at;
        for (int c : {4, 5})
            EXPECT_LE(g->columnViewportPosition(c) + g->columnWidth(c), g->viewport()->width())
                << at << " column " << c;
        // The name gives up the room, down to its heading; the whole of it is the tooltip.
        EXPECT_GE(g->columnWidth(0), g->horizontalHeader()->sectionSizeHint(0)) << at;
        EXPECT_EQ(g->model()->index(0, 0).data(Qt::ToolTipRole).toString(), name);
    }
}

// ---- Widths on the sample clinic's month, built as the clerk builds it ----

class ReviewGridWidths : public wizardtest::WizardFixture {
protected:
    // Every visible column of the grid is at least as wide as the text of each of its rows.
    void expectWhole(const char* gridName, std::initializer_list<int> columns,
                     const QString& context) {
        auto* view =
            frmEDIWork060::instance().findChild<QTableView*>(QString::fromLatin1(gridName));
        ASSERT_NE(view, nullptr);
        const QFontMetrics metrics(view->font());
        const int margin =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        QAbstractItemModel* m = view->model();
        for (int column : columns) {
            for (int row = 0; row < m->rowCount(); ++row) {
                const QString text = m->index(row, column).data().toString();
                EXPECT_GE(view->columnWidth(column), metrics.horizontalAdvance(text) + margin)
                    << gridName << " "
                    << m->headerData(column, Qt::Horizontal).toString().toStdString() << " \""
                    << text.toStdString() << "\" " << context.toStdString();
            }
            const QString heading = m->headerData(column, Qt::Horizontal).toString();
            EXPECT_GE(view->columnWidth(column),
                      QFontMetrics(view->horizontalHeader()->font()).horizontalAdvance(heading))
                << gridName << " heading " << heading.toStdString();
        }
    }

    // Every stored amount of the columns shows as a number, 0 as "0" (counted in zeroCells).
    void expectMoneyShown(const char* gridName, std::initializer_list<int> columns,
                          const QString& context) {
        auto* view =
            frmEDIWork060::instance().findChild<QTableView*>(QString::fromLatin1(gridName));
        ASSERT_NE(view, nullptr);
        QAbstractItemModel* m = view->model();
        for (int column : columns) {
            for (int row = 0; row < m->rowCount(); ++row) {
                const QString text = m->index(row, column).data().toString();
                EXPECT_FALSE(text.isEmpty()) << gridName << " row " << row << " column " << column
                                             << " " << context.toStdString();
                zeroCells += text == QStringLiteral("0") ? 1 : 0;
            }
        }
    }

    // The columns lie inside the grid's viewport without scrolling sideways.
    void expectInSight(const char* gridName, std::initializer_list<int> columns,
                       const QString& context) {
        auto* view =
            frmEDIWork060::instance().findChild<QTableView*>(QString::fromLatin1(gridName));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->horizontalScrollBar()->value(), 0) << gridName;
        for (int column : columns) {
            EXPECT_FALSE(view->isColumnHidden(column));
            EXPECT_GE(view->columnViewportPosition(column), 0)
                << gridName << " column " << column << " " << context.toStdString();
            EXPECT_LE(view->columnViewportPosition(column) + view->columnWidth(column),
                      view->viewport()->width())
                << gridName << " column " << column << " " << context.toStdString();
        }
    }

    int zeroCells = 0;
};

TEST_F(ReviewGridWidths, NamesNumbersCodesDatesAndAmountsAreShownWhole) {
    open();
    buildFirstClaim();
    frmEDIWork060& w = frmEDIWork060::instance();
    auto* statementsGrid = child<QTableView>(QStringLiteral("dgK0201"));
    ASSERT_GT(statementsGrid->model()->rowCount(), 0);
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        w.setWindowState(Qt::WindowNoState);
        w.resize(size);
        tabs()->setCurrentIndex(2);
        QCoreApplication::processEvents();
        const QString context = QStringLiteral("at %1x%2").arg(size.width()).arg(size.height());
        // 성명, 주민등록번호, 기관기호, 증번호, 가입자, 장애인의료비.
        expectWhole("dgK0201", {3, 4, 7, 8, 9, 13}, context);
        expectMoneyShown("dgK0201", {13}, context);
        for (int row = 0; row < statementsGrid->model()->rowCount(); ++row) {
            statementsGrid->setCurrentIndex(statementsGrid->model()->index(row, 2));
            // 상병명, 코드, 과목, 진료개시일; 분류 (a code with its name), 1/2 to 줄, 단가, 금액.
            expectWhole("dgK0202", {0, 1, 2, 3}, context);
            expectWhole("dgK0203", {0, 1, 2, 3, 4, 5, 8}, context);
            expectMoneyShown("dgK0203", {5, 8}, context);
            // The two columns the clerk edits, 상해외인 and 특정기호, whole in sight.
            expectInSight("dgK0202", {4, 5}, context);
        }
    }
    EXPECT_GT(zeroCells, 0) << "the sample month has no 0-won cell to show";
}

} // namespace
