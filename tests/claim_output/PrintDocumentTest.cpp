/*
 * Exercises the print path of claim output. clsVsPrint places form text fields into a
 * PrintDocumentBuilder, and the builder collects items into the pages of a PrintDocument. That
 * document saves and loads as JSON bytes, and PrintDocumentPainter renders its pages to images or
 * to a PDF. Two helpers give a sample field and a two-page document holding every item kind, and
 * the tests compare the results against them. The builder only takes drawing between startDoc and
 * endDoc, so each test opens a document before it adds anything.
 */
#include "PrintTestSupport.h"
#include "claim_output/CheongGuSummaryBackground.h"
#include "claim_output/PrintDocumentBuilder.h"
#include "claim_output/PrintDocumentPainter.h"
#include "claim_output/clsVsPrint.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// A right-aligned, bold, 12-point field, 40 wide and 6.3 high at (20, 30); the clsVsPrint tests
// derive their expected numbers from these values after shifting and scaling them.
PrintTextField field() {
    PrintTextField f;
    f.name = QStringLiteral("txtSample");
    f.container = QStringLiteral("picBohum");
    f.left = 20.0f;
    f.top = 30.0f;
    f.width = 40.0f;
    f.height = 6.3f;
    f.align = PrintAlign::Right;
    f.fontName = QStringLiteral("굴림");
    f.fontSize = 12.0f;
    f.bold = true;
    f.text = QStringLiteral("1234560");
    return f;
}

// A document with every kind of item, on two pages of different sizes.
PrintDocument sampleDocument() {
    // Font name, size, alignment and boldness set on the builder carry over to each later text
    // box, so the order of the setters decides what each item gets.
    PrintDocumentBuilder b;
    b.startDoc();
    b.setFontName(QStringLiteral("바탕"));
    b.setFontSize(19.9);
    b.textBox(QStringLiteral("건강보험 급여 비용 청구서 요약"), QRectF(54.3, 52.9, 120, 14));
    b.setFontName(QStringLiteral("굴림"));
    b.setFontSize(9.75);
    b.setTextAlign(PrintAlign::Right);
    b.setFontBold(true);
    b.textBox(QStringLiteral("1234560"), QRectF(39.2, 181.0, 18.3, 16.3),
              QStringLiteral("txtBohumAllJinryo"));
    // Page 0 now holds the title, the named box, this line and the picture, in that order; the
    // load test reads the picture back as item 3.
    b.line(QPointF(26, 156), QPointF(186, 156), 0.3);
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixelColor(3, 4, Qt::black);
    b.picture(image, QRectF(10, 10, 20, 10));
    // The paper size is set before newPage, and the save test expects the second page to carry 297
    // x 210.
    b.setPaperSize(QSizeF(297, 210));
    b.newPage();
    b.setTextAlign(PrintAlign::Centre);
    b.setLineSpacing(150);
    b.textBox(QStringLiteral("둘째 쪽\n두 줄"), QRectF(10, 10, 100, 30));
    b.endDoc();
    return b.document();
}

// A pixel counts as ink when its grey is under 128, so a white page with nothing drawn on it gives
// false.
bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(clsVsPrint, TextFieldGoesOnThePageShiftedScaledAndTaller) {
    PrintDocumentBuilder b;
    b.startDoc();
    const clsVsPrint vs;
    EXPECT_TRUE(vs.PrintTextBox2VsPrint(0, 0, 1, field(), b));
    // With shift (5, -10) and scale 2 the test expects left (20 + 5) x 2 = 50, top (30 - 10) x 2 =
    // 40, width 80, point size 24 and height (6.3 + 10) x 2 = 32.6; the unscaled call shows the 10
    // added to the height.
    EXPECT_TRUE(vs.PrintTextBox2VsPrint(5, -10, 2, field(), b));
    const QList<PrintItem>& items = b.document().pages.at(0).items;
    ASSERT_EQ(items.size(), 2);

    const PrintItem& plain = items.at(0);
    EXPECT_EQ(plain.name, QStringLiteral("txtSample"));
    EXPECT_EQ(plain.text, QStringLiteral("1234560"));
    EXPECT_EQ(plain.fontName, QStringLiteral("굴림"));
    EXPECT_TRUE(plain.bold);
    EXPECT_EQ(plain.align, PrintAlign::Right);
    EXPECT_NEAR(plain.pointSize, 12.0, 1e-6);
    EXPECT_NEAR(plain.rect.left(), 20.0, 1e-4);
    EXPECT_NEAR(plain.rect.top(), 30.0, 1e-4);
    EXPECT_NEAR(plain.rect.width(), 40.0, 1e-4);
    EXPECT_NEAR(plain.rect.height(), 16.3, 1e-4);

    const PrintItem& scaled = items.at(1);
    EXPECT_NEAR(scaled.pointSize, 24.0, 1e-6);
    EXPECT_NEAR(scaled.rect.left(), 50.0, 1e-4);
    EXPECT_NEAR(scaled.rect.top(), 40.0, 1e-4);
    EXPECT_NEAR(scaled.rect.width(), 80.0, 1e-4);
    EXPECT_NEAR(scaled.rect.height(), 32.6, 1e-4);
}

TEST(clsVsPrint, MultiLineTextKeepsBoldnessAndWidensTheBox) {
    PrintDocumentBuilder b;
    b.startDoc();
    // The builder's boldness is false while the field says bold, so the later expectation shows
    // the multi-line call takes boldness from the builder.
    b.setFontBold(false);
    const clsVsPrint vs;
    EXPECT_TRUE(vs.PrintMultiLineTextBox2VsPrint(0, 0, 1, QStringLiteral("150"), field(),
                                                 QStringLiteral("첫 줄\n둘째 줄"), b));
    // A spacing that is no positive number leaves the document's spacing as it was.
    EXPECT_TRUE(vs.PrintMultiLineTextBox2VsPrint(0, 0, 1, QStringLiteral("넓게"), field(),
                                                 QStringLiteral("셋"), b));
    const QList<PrintItem>& items = b.document().pages.at(0).items;
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).text, QStringLiteral("첫 줄\n둘째 줄"));
    EXPECT_FALSE(items.at(0).bold);
    EXPECT_DOUBLE_EQ(items.at(0).lineSpacing, 150.0);
    // Width 50 is the field's 40 plus 10 at scale 1, while the height stays 16.3 as in the
    // single-line call.
    EXPECT_NEAR(items.at(0).rect.width(), 50.0, 1e-4);
    EXPECT_NEAR(items.at(0).rect.height(), 16.3, 1e-4);
    EXPECT_DOUBLE_EQ(items.at(1).lineSpacing, 150.0);
}

TEST(PrintDocumentBuilder, DrawsOnlyIntoAnOpenDocument) {
    PrintDocumentBuilder b;
    // Nothing drawn before startDoc reaches the document.
    b.textBox(QStringLiteral("before"), QRectF(0, 0, 10, 10));
    EXPECT_TRUE(b.document().isEmpty());
    b.startDoc();
    // A drawing's items are moved by the given point, so a default item lands at (5, 7).
    b.drawing({PrintItem{}}, QPointF(5, 7));
    b.endDoc();
    // After endDoc, both this text box and the new page are dropped, which leaves one page with
    // one item.
    b.textBox(QStringLiteral("after"), QRectF(0, 0, 10, 10));
    b.newPage();
    ASSERT_EQ(b.document().pages.size(), 1);
    ASSERT_EQ(b.document().pages.at(0).items.size(), 1);
    EXPECT_EQ(b.document().pages.at(0).items.at(0).rect.topLeft(), QPointF(5, 7));
    // A new document starts empty.
    b.startDoc();
    EXPECT_TRUE(b.document().pages.at(0).items.isEmpty());
}

TEST(PrintDocument, SavedDocumentReadsBackTheSame) {
    QTemporaryDir dir;
    const PrintDocument doc = sampleDocument();
    ASSERT_EQ(doc.pages.size(), 2);
    const QString path = dir.filePath("summary.vsp");
    QString error;
    ASSERT_TRUE(doc.save(path, &error)) << error.toStdString();
    PrintDocument read;
    ASSERT_TRUE(PrintDocument::load(path, read, &error)) << error.toStdString();
    EXPECT_EQ(read, doc);
    EXPECT_EQ(read.pages.at(1).sizeMm, QSizeF(297, 210));
    EXPECT_EQ(read.pages.at(0).items.at(3).image.pixelColor(3, 4), QColor(Qt::black));
}

TEST(PrintDocument, RefusesWhatIsNotADocumentItReads) {
    const QByteArray good = sampleDocument().toBytes();
    QJsonObject root = QJsonDocument::fromJson(good).object();
    // Each helper changes one key on a copy of the good document's JSON, so every case differs
    // from a readable file in one way only.
    auto with = [&root](const QString& key, const QJsonValue& value) {
        QJsonObject changed = root;
        changed.insert(key, value);
        return QJsonDocument(changed).toJson();
    };
    auto withFirstItem = [&root](const QString& key, const QJsonValue& value) {
        QJsonObject changed = root;
        // QJsonObject and QJsonArray hand out copies, so the item, its items array, the page and
        // the pages array are each put back in turn, up to the root.
        QJsonArray pages = changed.value("pages").toArray();
        QJsonObject page = pages.at(0).toObject();
        QJsonArray items = page.value("items").toArray();
        QJsonObject item = items.at(0).toObject();
        item.insert(key, value);
        items.replace(0, item);
        page.insert("items", items);
        pages.replace(0, page);
        changed.insert("pages", pages);
        return QJsonDocument(changed).toJson();
    };
    // An image one pixel high and 30000 wide packs into a small PNG, yet the case expects it to be
    // refused.
    QImage huge(30000, 1, QImage::Format_Mono);
    huge.fill(1);
    QByteArray hugePng;
    {
        QBuffer buffer(&hugePng);
        buffer.open(QIODevice::WriteOnly);
        huge.save(&buffer, "PNG");
    }
    QJsonObject hugeImage{{"kind", "image"},
                          {"rect", QJsonArray{0, 0, 10, 10}},
                          {"png", QString::fromLatin1(hugePng.toBase64())}};
    QJsonObject hugeRoot = root;
    // The pages are replaced by one 210 x 297 page holding only that image, so the picture is the
    // only thing wrong.
    hugeRoot.insert(
        "pages",
        QJsonArray{QJsonObject{{"width", 210}, {"height", 297}, {"items", QJsonArray{hugeImage}}}});

    // "no version" gives the version as the string "1", so a version that is not a number counts
    // as missing.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"binary", QByteArray("\x00\x01\x02garbage", 10)},
        {"other json", QByteArray("{\"format\":\"other\",\"version\":1,\"pages\":[]}")},
        {"newer version", with("version", 2)},
        {"no version", with("version", "1")},
        {"page too large",
         with("pages", QJsonArray{QJsonObject{{"width", 1e9}, {"height", 297}, {"items", {}}}})},
        {"unknown item", withFirstItem("kind", "circle")},
        {"font size zero", withFirstItem("size", 0)},
        {"rect out of range", withFirstItem("rect", QJsonArray{0, 1e12, 1, 1})},
        {"short rect", withFirstItem("rect", QJsonArray{0, 1})},
        {"unknown alignment", withFirstItem("align", "justify")},
        {"huge picture", QJsonDocument(hugeRoot).toJson()},
    };
    for (const auto& [what, bytes] : cases) {
        // Each read starts on a full sample document, so the check afterwards can see any part a
        // failed read overwrote.
        PrintDocument doc = sampleDocument();
        QString error;
        EXPECT_FALSE(PrintDocument::fromBytes(bytes, doc, &error)) << what;
        EXPECT_FALSE(error.isEmpty()) << what;
        EXPECT_EQ(doc, sampleDocument()) << what; // left as it was
    }
    PrintDocument doc;
    EXPECT_TRUE(PrintDocument::fromBytes(good, doc));
}

TEST(PrintDocument, SaveIntoAMissingFolderFailsAndLeavesNoFile) {
    QTemporaryDir dir;
    // The folder "missing" is never made, so the save cannot open its file, and no partial file
    // may be left at the path.
    const QString path = dir.filePath("missing/summary.vsp");
    QString error;
    EXPECT_FALSE(sampleDocument().save(path, &error));
    EXPECT_FALSE(QFile::exists(path));
    PrintDocument doc;
    EXPECT_FALSE(PrintDocument::load(dir.filePath("none.vsp"), doc, &error));
}

TEST(PrintDocumentPainter, SummaryPageRendersToAnImageAndAPdf) {
    PrintDocumentBuilder b;
    b.startDoc();
    b.drawing(CheongGuSummaryBackground::drawing(CheongGuSummaryBackground::Form::Bohum),
              QPointF(0, 0));
    clsVsPrint().PrintTextBox2VsPrint(0, 0, 1, field(), b);
    b.newPage();
    b.endDoc();
    const PrintDocument doc = b.document();

    // At 50 dots per inch a 210 x 297 page is 210 / 25.4 x 50 ≈ 413 by 297 / 25.4 x 50 ≈ 585
    // pixels; the first page holds the form background and the field, while the second is empty.
    const QImage image = PrintDocumentPainter::renderPage(doc.pages.at(0), 50.0);
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(image.width(), 210.0 / 25.4 * 50.0, 1.0);
    EXPECT_NEAR(image.height(), 297.0 / 25.4 * 50.0, 1.0);
    EXPECT_TRUE(hasInk(image));
    EXPECT_FALSE(hasInk(PrintDocumentPainter::renderPage(doc.pages.at(1), 50.0)));

    QTemporaryDir dir;
    const QString pdfPath = dir.filePath("summary.pdf");
    {
        // The writer goes out of scope before the file is opened, so what it wrote is in the file
        // before it is read.
        QPdfWriter pdf(pdfPath);
        EXPECT_TRUE(PrintDocumentPainter::renderDocument(doc, pdf));
    }
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(pdfPageCount(bytes), 2);

    // A stopped print gives false; an empty document prints nothing.
    QPdfWriter stopped(dir.filePath("stopped.pdf"));
    // The callback answers true at the first page, which the test treats as a stop, and its second
    // argument is not used.
    EXPECT_FALSE(PrintDocumentPainter::renderDocument(doc, stopped,
                                                      [](int page, int) { return page == 0; }));
    QPdfWriter none(dir.filePath("none.pdf"));
    // An empty document has no page to print, and false comes back.
    EXPECT_FALSE(PrintDocumentPainter::renderDocument(PrintDocument(), none));
}

TEST(PrintDocumentPainter, RendersNothingForAPageTooLargeForMemory) {
    PrintPage page;
    page.sizeMm = QSizeF(2000, 2000);
    // At 2400 dpi, 2000 mm is about 188976 pixels a side, and the test expects a null image; zero
    // dpi gives null as well.
    EXPECT_TRUE(PrintDocumentPainter::renderPage(page, 2400.0).isNull());
    EXPECT_TRUE(PrintDocumentPainter::renderPage(page, 0.0).isNull());
}

TEST(PrintDocumentPainter, FormFontsFallBackToAnInstalledKoreanFont) {
    if (!QFontDatabase::families().contains(QStringLiteral("NanumGothic")))
        GTEST_SKIP() << "fonts-nanum is not installed";
    struct Case {
        const char* name;
        const char* family;
    };
    // The form's 굴림 is expected to resolve to NanumGothic and 바탕 to NanumMyeongjo when the Nanum
    // fonts are installed.
    for (const Case c : {Case{"굴림", "NanumGothic"}, Case{"바탕", "NanumMyeongjo"}}) {
        const QFont font = PrintDocumentPainter::resolveFont(QString::fromUtf8(c.name), 12, false);
        EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.family)) << c.name;
    }
}
