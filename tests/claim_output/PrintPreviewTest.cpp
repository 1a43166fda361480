/*
 * Exercises the print preview window: its captions and controls, the keys and button that close
 * it, its layout when resized, saving and reopening documents through a scripted file dialog,
 * printing to a PDF through a scripted printer choice, and the zoom and page limits. Every test
 * starts from a fixture that installs the fakes, then creates and shows a window holding a
 * one-page document. The fakes answer through public fields, so a test sets a path or flag before
 * it clicks and reads back what was asked afterwards.
 */
#include "PrintTestSupport.h"
#include "claim_output/PrintDocumentBuilder.h"
#include "claim_output/frmPreviewPrint.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Builds count pages, each with its number in a named text box and one rule. newPage runs only
// between pages, so pages(3) makes two page breaks. Tests compare against fresh calls, so the same
// count must always build equal documents.
PrintDocument pages(int count) {
    PrintDocumentBuilder b;
    b.startDoc();
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            b.newPage();
        b.setFontName(QStringLiteral("굴림"));
        b.setFontSize(12);
        b.textBox(QStringLiteral("%1 쪽").arg(i + 1), QRectF(20, 20, 100, 16.3),
                  QStringLiteral("txtPage"));
        b.line(QPointF(20, 40), QPointF(190, 40));
    }
    b.endDoc();
    return b.document();
}

// Members are destroyed in reverse order of declaration. The window therefore goes before the
// fakes are uninstalled and before the temporary directory is removed.
class PreviewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<frmPreviewPrint>();
        window->vsPrint()->setDocument(pages(1));
        window->show();
    }

    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    void resizeTo(int w, int h) const {
        window->resize(w, h);
        // processEvents lets the window handle the resize and lay out its children before their
        // geometry is read.
        QApplication::processEvents();
    }

    static void press(QWidget* target, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        // sendEvent delivers the event at once, so its effect can be checked on the next line.
        QApplication::sendEvent(target, &event);
    }

    QTemporaryDir dir;
    FakeServices services;
    Installed<IPrintFileDialog, FakeFileDialog> files;
    Installed<IPrinterChoice, FakePrinterChoice> printer;
    std::unique_ptr<frmPreviewPrint> window;
};

} // namespace

TEST_F(PreviewFixture, WindowCarriesItsCaptionsAndControls) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("양식 미리보기 및 출력"));
    const std::pair<const char*, const char*> buttons[] = {
        {"ssrClose", "닫기"}, {"ssrSave", "저장"}, {"ssrOpen", "열기"}};
    for (const auto& [name, caption] : buttons) {
        QPushButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
        EXPECT_EQ(b->parentWidget()->objectName(), QStringLiteral("sspToolBar"));
    }
    EXPECT_EQ(window->vsPrint()->objectName(), QStringLiteral("vsPrint"));
    auto* zoom = window->findChild<QComboBox*>(QStringLiteral("cboZoom"));
    ASSERT_NE(zoom, nullptr);
    QStringList choices;
    for (int i = 0; i < zoom->count(); ++i)
        choices << zoom->itemText(i);
    EXPECT_EQ(choices.join('|'),
              QStringLiteral("페이지 크기에 맞게|페이지 너비에 맞게|2페이지까지|모든 쪽"));
}

TEST_F(PreviewFixture, F12OrEscWithoutShiftCtrlOrAltCloses) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool closes;
    };
    const Case cases[] = {
        {Qt::Key_F12, Qt::NoModifier, true},        {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_Escape, Qt::ShiftModifier, false}, {Qt::Key_F12, Qt::ControlModifier, false},
        {Qt::Key_Escape, Qt::AltModifier, false},   {Qt::Key_F9, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        // A previous case may have closed the window. Without showing it again, a later case that
        // must not close would still read as closed.
        window->show();
        // The window sees the key before the control that has the focus.
        press(window->vsPrint(), c.key, c.mods);
        EXPECT_EQ(!window->isVisible(), c.closes) << c.key << " " << int(c.mods);
    }
}

TEST_F(PreviewFixture, PrintControlFillsTheWindowBelowTheToolBar) {
    resizeTo(400, 300);
    // The control takes the full width and everything below the tool bar: at 400 by 300 its top is
    // kToolBarHeight and its height is 300 minus that.
    EXPECT_EQ(window->vsPrint()->geometry(), QRect(0, frmPreviewPrint::kToolBarHeight, 400,
                                                   300 - frmPreviewPrint::kToolBarHeight));
    // A window no taller than the tool bar leaves the control at height 0, never a negative
    // height. Both 20 and kToolBarHeight itself are expected to give 0.
    resizeTo(400, 20);
    EXPECT_EQ(window->vsPrint()->height(), 0);
    resizeTo(400, frmPreviewPrint::kToolBarHeight);
    EXPECT_EQ(window->vsPrint()->height(), 0);
}

TEST_F(PreviewFixture, SavedDocumentOpensAgainInPlaceOfTheCurrentOne) {
    const PrintDocument original = pages(2);
    window->vsPrint()->setDocument(original);
    // The dialog offers .VSP but a typed name keeps no extension added.
    files->savePath = dir.filePath("claim-summary");
    button("ssrSave")->click();
    // The click leaves the Save button unchecked.
    EXPECT_FALSE(button("ssrSave")->isChecked());
    ASSERT_TRUE(QFile::exists(files->savePath));
    EXPECT_FALSE(QFile::exists(files->savePath + ".VSP"));

    window->vsPrint()->setDocument(pages(1));
    files->openPath = files->savePath;
    button("ssrOpen")->click();
    // Opening replaces the one-page document with the saved two-page one, and the two must compare
    // equal.
    EXPECT_EQ(window->vsPrint()->document(), original);
    EXPECT_EQ(window->vsPrint()->pageCount(), 2);
    EXPECT_TRUE(services.messages().shown().isEmpty());
    // FakeFileDialog records each question as kind|title|filter. Save offers only the print-file
    // pair, and open adds the all-files pair.
    EXPECT_EQ(files->asked,
              QStringList({QStringLiteral("save|출력 파일로 저장|출력파일 (*.vsp)|*.VSP"),
                           QStringLiteral("open|출력 파일 열기|출력파일 (*.vsp)|*.VSP|모든파일 "
                                          "(*.*)|*.*")}));
}

TEST_F(PreviewFixture, CancelledDialogsDoNothing) {
    // The fake dialog returns empty paths until a test sets them, and the window treats an empty
    // path as cancel. Both dialogs are asked, yet the document, messages and visibility stay as
    // they were.
    button("ssrSave")->click();
    button("ssrOpen")->click();
    EXPECT_EQ(window->vsPrint()->document(), pages(1));
    EXPECT_TRUE(services.messages().shown().isEmpty());
    EXPECT_EQ(files->asked.size(), 2);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PreviewFixture, FileThatIsNoPrintDocumentGivesTheReadingError) {
    const QString foreign = dir.filePath("notes.txt");
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("환자 메모");
    }
    // A file with other content and a path that does not exist both give the same information
    // message, and the shown document is kept.
    for (const QString& path : {foreign, dir.filePath("gone.vsp")}) {
        services.messages().clear();
        files->openPath = path;
        button("ssrOpen")->click();
        ASSERT_EQ(services.messages().shown().size(), 1);
        const FakeMessageService::Shown& shown = services.messages().shown().at(0);
        EXPECT_EQ(shown.title, QStringLiteral("출력파일 읽기 오류"));
        EXPECT_EQ(shown.text, QStringLiteral("출력파일을 읽어오는 도중 오류가 발생했습니다."));
        EXPECT_EQ(shown.icon, MessageService::Icon::Information);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->vsPrint()->document(), pages(1));
    }
}

TEST_F(PreviewFixture, FailedSaveIsToldAndLeavesNoFile) {
    // The folder does not exist, so the write fails. The error message is shown and no file is
    // left behind.
    files->savePath = dir.filePath("missing/summary.vsp");
    button("ssrSave")->click();
    ASSERT_EQ(services.messages().shown().size(), 1);
    EXPECT_EQ(services.messages().shown().at(0).title, QStringLiteral("출력파일 저장 오류"));
    EXPECT_FALSE(QFile::exists(files->savePath));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PreviewFixture, CloseButtonClosesTheWindow) {
    button("ssrClose")->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PreviewFixture, PrintGoesToTheChosenPrinter) {
    window->vsPrint()->setDocument(pages(3));
    printer->pdfPath = dir.filePath("printed.pdf");
    // printDoc passes the page count to the chooser and writes through the PDF device it hands
    // back. With fromPage and toPage left at 0, all three pages are printed.
    EXPECT_TRUE(window->vsPrint()->printDoc());
    EXPECT_EQ(printer->lastPageCount, 3);
    QFile pdf(printer->pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfPageCount(pdf.readAll()), 3);
    pdf.close();

    // A page range prints those pages only.
    printer->fromPage = 2;
    // Pages 2 to 3 of 3 give a two-page PDF.
    printer->toPage = 3;
    printer->pdfPath = dir.filePath("range.pdf");
    EXPECT_TRUE(window->vsPrint()->printDoc());
    QFile range(printer->pdfPath);
    ASSERT_TRUE(range.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfPageCount(range.readAll()), 2);

    // A cancelled choice prints nothing and says nothing.
    printer->cancel = true;
    EXPECT_FALSE(window->vsPrint()->printDoc());
    EXPECT_TRUE(services.messages().shown().isEmpty());

    // An empty document asks for no printer.
    const int asked = printer->asked;
    // clear leaves no pages, so printDoc returns false without reaching the chooser, and the
    // chooser's asked counter does not move.
    window->vsPrint()->clear();
    EXPECT_FALSE(window->vsPrint()->printDoc());
    EXPECT_EQ(printer->asked, asked);
}

TEST_F(PreviewFixture, ZoomAndPageMovesStayWithinTheDocument) {
    PrintPreviewControl* view = window->vsPrint();
    // The fit zooms depend on the control's area, so the window needs a fixed size before scales
    // are compared.
    resizeTo(800, 600);
    view->setDocument(pages(4));
    view->setZoom(PrintPreviewControl::Zoom::FitPage);
    const double fitPage = view->scale();
    view->setZoom(PrintPreviewControl::Zoom::FitWidth);
    EXPECT_GT(view->scale(), fitPage);
    view->setZoom(PrintPreviewControl::Zoom::AllPages);
    EXPECT_LT(view->scale(), fitPage);
    // Page indexes count from zero and are clamped: 9 on a four-page document becomes 3, and -2
    // becomes 0.
    view->setCurrentPage(9);
    EXPECT_EQ(view->currentPage(), 3);
    view->setCurrentPage(-2);
    EXPECT_EQ(view->currentPage(), 0);
    auto* zoom = window->findChild<QComboBox*>(QStringLiteral("cboZoom"));
    // Index 2, the combo box's third item, selects TwoPages.
    zoom->setCurrentIndex(2);
    EXPECT_EQ(view->zoom(), PrintPreviewControl::Zoom::TwoPages);
    // Painting every page at the chosen zoom works without a document error.
    window->vsPrint()->grab();
}

// NameFilters takes description|pattern pairs and keeps each description's text before its
// parenthesis. It then lists the pattern in both letter cases, so *.VSP becomes *.VSP *.vsp, while
// *.* becomes *.
TEST(IPrintFileDialog, FiltersBecomeNameFiltersInBothLetterCases) {
    EXPECT_EQ(
        IPrintFileDialog::NameFilters(QStringLiteral("출력파일 (*.vsp)|*.VSP|모든파일 (*.*)|*.*")),
        QStringList({QStringLiteral("출력파일 (*.VSP *.vsp)"), QStringLiteral("모든파일 (*)")}));
    EXPECT_EQ(IPrintFileDialog::NameFilters(QStringLiteral("출력파일 (*.vsp)|*.VSP")),
              QStringList({QStringLiteral("출력파일 (*.VSP *.vsp)")}));
}
