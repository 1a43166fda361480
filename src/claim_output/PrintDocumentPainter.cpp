/*
 * Turns the page model into device pixels or printed sheets. paintPage scales each item's
 * millimetre rectangle by the device's logical resolution and draws texts, lines and pictures in
 * list order; renderPage makes a white image sized from the page and a DPI and paints into it;
 * renderDocument sets each page's own layout on a paged device before painting it. Font names go
 * through resolveFont, which falls back to installed Korean families and caches the family list
 * per requested name.
 */
#include "PrintDocumentPainter.h"

#include <QFontDatabase>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;

// Largest image the preview renders: 200 million pixels.
constexpr double kMaxImagePixels = 200.0 * 1000 * 1000;

// After trimming and lowering, a name counts as serif when it is in the list or contains the
// romanised or Hangul myeongjo word; any other name, empty included, is treated as sans serif.
bool isSerifName(const QString& name) {
    static const QStringList serif = {QStringLiteral("바탕"),    QStringLiteral("바탕체"),
                                      QStringLiteral("batang"),  QStringLiteral("batangche"),
                                      QStringLiteral("궁서"),    QStringLiteral("궁서체"),
                                      QStringLiteral("gungsuh"), QStringLiteral("명조"),
                                      QStringLiteral("serif"),   QStringLiteral("times new roman")};
    const QString lower = name.trimmed().toLower();
    return serif.contains(lower) || lower.contains(QStringLiteral("myeongjo")) ||
           lower.contains(QStringLiteral("명조"));
}

// The installed families to try after the named one, best first.
QStringList substitutesFor(const QString& name) {
    // Only installed families are kept, in the order of the preferred list, and the first family
    // the database lists for Korean is added last; the result is empty when none of these exist.
    const QStringList installed = QFontDatabase::families();
    QStringList wanted;
    if (isSerifName(name))
        wanted = {QStringLiteral("NanumMyeongjo"), QStringLiteral("Noto Serif CJK KR"),
                  QStringLiteral("UnBatang"), QStringLiteral("Baekmuk Batang")};
    else
        wanted = {QStringLiteral("NanumGothic"), QStringLiteral("Noto Sans CJK KR"),
                  QStringLiteral("UnDotum"), QStringLiteral("Baekmuk Gulim")};
    QStringList out;
    for (const QString& family : wanted) {
        if (installed.contains(family, Qt::CaseInsensitive))
            out << family;
    }
    const QStringList korean = QFontDatabase::families(QFontDatabase::Korean);
    if (!korean.isEmpty())
        out << korean.first();
    return out;
}

QStringList familiesFor(const QString& name) {
    // Cached per requested name for the program's lifetime, so a family installed after a name's
    // first lookup is not seen for that name.
    static QHash<QString, QStringList> cache;
    const auto found = cache.constFind(name);
    if (found != cache.constEnd())
        return *found;
    // A family that is not installed is left out altogether: named first, it would make the
    // platform pick its general default face before the Korean substitute is tried.
    QStringList families;
    // The installed check ignores case, and the name is passed on as written.
    if (!name.isEmpty() && QFontDatabase::families().contains(name, Qt::CaseInsensitive))
        families << name;
    else
        families << substitutesFor(name);
    cache.insert(name, families);
    return families;
}

Qt::Alignment alignmentOf(PrintAlign align) {
    switch (align) {
    case PrintAlign::Centre:
        return Qt::AlignHCenter;
    case PrintAlign::Right:
        return Qt::AlignRight;
    case PrintAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

void drawText(QPainter& painter, const PrintItem& item, const QRectF& box) {
    const QFont font = PrintDocumentPainter::resolveFont(item.fontName, item.pointSize, item.bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    QTextOption option(alignmentOf(item.align) | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    QString text = item.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const double spacing = item.lineSpacing > 0 ? item.lineSpacing / 100.0 : 1.0;
    // A box with negative width wraps as if zero wide instead of handing a negative width to the
    // layout.
    const double width = std::max(0.0, box.width());
    // y runs on across paragraphs, so each paragraph starts below the last line of the one before
    // while all are drawn from the box's top-left corner.
    double y = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // Laying out against the painter's device gives font metrics at that device's resolution,
        // so wrapping matches the drawn glyphs.
        QTextLayout layout(paragraph, font, painter.device());
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            // Spacing scales only the advance between lines; nothing clips the text to the box
            // height.
            y += line.height() * spacing;
        }
        layout.endLayout();
        layout.draw(&painter, box.topLeft());
    }
}

QPageLayout pageLayoutFor(const QSizeF& sizeMm) {
    // The size goes to QPageSize in portrait form with the orientation set apart, so 297 by 210 mm
    // becomes an A4 sheet in landscape; FuzzyMatch lets a size close to a standard paper take that
    // paper.
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace

QFont PrintDocumentPainter::resolveFont(const QString& name, double pointSize, bool bold) {
    QFont font;
    font.setFamilies(familiesFor(name));
    // A zero or negative size falls back to the model's default of 10 points.
    font.setPointSizeF(pointSize > 0 ? pointSize : 10.0);
    font.setBold(bold);
    return font;
}

void PrintDocumentPainter::paintPage(QPainter& painter, const PrintPage& page) {
    QPaintDevice* device = painter.device();
    if (!device)
        return;
    // At 96 dpi one millimetre is about 3.78 pixels, so a 210 mm page spans about 794 pixels.
    const double sx = device->logicalDpiX() / kMmPerInch;
    const double sy = device->logicalDpiY() / kMmPerInch;
    auto toDevice = [sx, sy](const QRectF& mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };
    // save and restore leave the caller's pen, font and render hints as they were after the page.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PrintItem& item : page.items) {
        const QRectF box = toDevice(item.rect);
        switch (item.kind) {
        case PrintItem::Kind::Text:
            drawText(painter, item, box);
            break;
        case PrintItem::Kind::Line: {
            // The stroke is at least one device unit wide so a thin line stays visible at low
            // resolution; square caps extend each end by half the pen width.
            QPen pen(Qt::black, std::max(1.0, item.penWidth * sx));
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            painter.drawLine(box.topLeft(), box.bottomRight());
            break;
        }
        case PrintItem::Kind::Image:
            if (!item.image.isNull())
                painter.drawImage(box, item.image);
            break;
        }
    }
    painter.restore();
}

QImage PrintDocumentPainter::renderPage(const PrintPage& page, double dpi) {
    // The negated comparison also rejects NaN, and isfinite rejects infinity, before the DPI
    // enters any size.
    if (!(dpi > 0) || !std::isfinite(dpi))
        return QImage();
    // Example: A4 at 96 dpi gives ceil(793.7) = 794 by ceil(1122.5) = 1123 pixels.
    const double w = std::ceil(page.sizeMm.width() / kMmPerInch * dpi);
    const double h = std::ceil(page.sizeMm.height() / kMmPerInch * dpi);
    // The negated test also catches NaN sizes; with at least one pixel each way and the product
    // capped, each side fits in an int before the casts.
    if (!(w >= 1 && h >= 1) || w * h > kMaxImagePixels)
        return QImage();
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Storing the resolution in the image makes its logical DPI equal dpi, which paintPage reads
    // to scale millimetres; 96 dpi gives lround(3779.5) = 3780 dots per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage's pixels are not initialised, so the white fill must come before painting.
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page);
    painter.end();
    return image;
}

bool PrintDocumentPainter::renderDocument(const PrintDocument& document, QPagedPaintDevice& device,
                                          const std::function<bool(int, int)>& progress) {
    const int count = static_cast<int>(document.pages.size());
    if (count == 0)
        return false;
    // Full-page mode puts the printer's origin at the paper's corner rather than the printable
    // area, matching the model's corner-based millimetres.
    auto* printer = dynamic_cast<QPrinter*>(&device);
    if (printer)
        printer->setFullPage(true);
    // The first page's layout is set before begin(); later layouts take effect at the following
    // newPage.
    device.setPageLayout(pageLayoutFor(document.pages.first().sizeMm));
    // The first progress call comes before painting starts, so stopping there leaves the device
    // unpainted.
    if (progress && !progress(0, count))
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (progress && !progress(i, count)) {
                // A stopped print job is withdrawn rather than sent with the pages so far.
                if (printer)
                    printer->abort();
                painter.end();
                return false;
            }
            // The layout is changed before newPage so the new sheet takes this page's own size and
            // orientation.
            device.setPageLayout(pageLayoutFor(document.pages.at(i).sizeMm));
            if (!device.newPage()) {
                painter.end();
                return false;
            }
        }
        paintPage(painter, document.pages.at(i));
    }
    // end() reports whether the device finished the job, which becomes the result.
    return painter.end();
}
