/*
 * A preview widget: a toolbar with a zoom choice, page stepping and a print button above a scroll
 * area whose canvas shows a held copy of the document. setDocument, a zoom change, a resize or
 * showing the widget runs Relayout, which picks a scale in pixels per millimetre from the viewport
 * and the largest page, places one rectangle per page and hands them to the canvas; the canvas
 * renders each exposed page once per scale. setCurrentPage scrolls to a page and
 * UpdatePageControls keeps the label and buttons in step. printDoc asks IPrinterChoice for a
 * device and page range and prints those pages through PrintDocumentPainter.
 */
#include "PrintPreviewControl.h"

#include "IPrinterChoice.h"
#include "PrintDocumentPainter.h"
#include "platform/Services.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr int kGap = 10;
constexpr double kMinScale = 0.05;

} // namespace

// The pages laid out side by side and under each other at the present zoom; each page is rendered
// once per zoom and kept until the zoom or the document changes.
class PrintPreviewControl::Canvas : public QWidget {
public:
    explicit Canvas(PrintPreviewControl* owner) : QWidget(nullptr), m_owner(owner) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(p);
    }

    void setPages(QList<QRect> pageRects, double scale) {
        // Cached images were rendered at the old resolution, so a new scale discards them; an
        // unchanged scale keeps them, which is why setDocument drops the cache itself.
        if (scale != m_scale)
            m_cache.clear();
        m_scale = scale;
        m_pageRects = std::move(pageRects);
        update();
    }

    void dropCache() { m_cache.clear(); }
    // value() gives an empty rectangle for an index out of range.
    QRect pageRect(int page) const { return m_pageRects.value(page); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const PrintDocument& doc = m_owner->document();
        // Stops at the shorter of the rectangle list and the page list, so the two need not be the
        // same length.
        for (int i = 0; i < m_pageRects.size() && i < doc.pages.size(); ++i) {
            const QRect r = m_pageRects.at(i);
            // Only pages crossing the exposed area are rendered, so pages are rendered as they
            // first scroll into view.
            if (!r.intersects(event->rect()))
                continue;
            // The dark shadow, offset by 3 pixels, is drawn first so the page covers all but its
            // lower and right edges.
            painter.fillRect(r.translated(3, 3), QColor(64, 64, 64));
            auto cached = m_cache.constFind(i);
            if (cached == m_cache.constEnd())
                cached = m_cache.insert(
                    i, PrintDocumentPainter::renderPage(doc.pages.at(i), m_scale * 25.4));
            // A page that cannot be rendered is cached as a null image and shown blank white,
            // without a retry until the cache is dropped.
            if (cached->isNull())
                painter.fillRect(r, Qt::white);
            else
                painter.drawImage(r, *cached);
        }
    }

private:
    PrintPreviewControl* m_owner;
    QList<QRect> m_pageRects;
    double m_scale = 1.0;
    QHash<int, QImage> m_cache;
};

PrintPreviewControl::PrintPreviewControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vsPrint"));

    m_cboZoom = new QComboBox(this);
    m_cboZoom->setObjectName(QStringLiteral("cboZoom"));
    m_cboZoom->addItems(QStringLiteral("페이지 크기에 맞게|페이지 너비에 맞게|2페이지까지|모든 쪽")
                            .split(QLatin1Char('|')));
    m_cmdPrevPage = new QToolButton(this);
    m_cmdPrevPage->setObjectName(QStringLiteral("cmdPrevPage"));
    m_cmdPrevPage->setArrowType(Qt::LeftArrow);
    m_cmdNextPage = new QToolButton(this);
    m_cmdNextPage->setObjectName(QStringLiteral("cmdNextPage"));
    m_cmdNextPage->setArrowType(Qt::RightArrow);
    m_lblPage = new QLabel(this);
    m_lblPage->setObjectName(QStringLiteral("lblPage"));
    m_cmdPrint = new QPushButton(QStringLiteral("인쇄"), this);
    m_cmdPrint->setObjectName(QStringLiteral("cmdPrint"));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_cboZoom);
    bar->addSpacing(8);
    bar->addWidget(m_cmdPrevPage);
    bar->addWidget(m_lblPage);
    bar->addWidget(m_cmdNextPage);
    bar->addSpacing(8);
    bar->addWidget(m_cmdPrint);
    bar->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setWidgetResizable(false);
    m_canvas = new Canvas(this);
    m_scroll->setWidget(m_canvas);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_cboZoom, &QComboBox::currentIndexChanged, this,
            [this](int index) { setZoom(static_cast<Zoom>(std::clamp(index, 0, 3))); });
    // setCurrentPage clamps the number, so the buttons need no bounds check of their own.
    connect(m_cmdPrevPage, &QToolButton::clicked, this, [this] { setCurrentPage(m_current - 1); });
    connect(m_cmdNextPage, &QToolButton::clicked, this, [this] { setCurrentPage(m_current + 1); });
    connect(m_cmdPrint, &QPushButton::clicked, this, [this] {
        // An exception from printing is shown as a notice rather than leaving the slot.
        try {
            printDoc();
        } catch (const std::exception&) {
            Services::messages().notice(QStringLiteral("출력 오류"),
                                        {QStringLiteral("출력하는 도중 오류가 발생했습니다.")},
                                        MessageService::Icon::Information);
        }
    });

    // Run before any document is set, so the label reads 0 / 0 and Print starts disabled.
    UpdatePageControls();
}

PrintPreviewControl::~PrintPreviewControl() = default;

void PrintPreviewControl::setDocument(const PrintDocument& document) {
    // The preview keeps its own copy, so later changes to the caller's document do not reach it.
    m_document = document;
    m_current = 0;
    // The cache is keyed by page index, not content, so it must be dropped here even when the
    // scale stays the same.
    m_canvas->dropCache();
    Relayout();
    UpdatePageControls();
    m_scroll->verticalScrollBar()->setValue(0);
    m_scroll->horizontalScrollBar()->setValue(0);
}

bool PrintPreviewControl::saveDoc(const QString& path, QString* error) const {
    return m_document.save(path, error);
}

bool PrintPreviewControl::loadDoc(const QString& path, QString* error) {
    // Loading into a local document leaves the shown one untouched when the load fails.
    PrintDocument loaded;
    if (!PrintDocument::load(path, loaded, error))
        return false;
    setDocument(loaded);
    return true;
}

void PrintPreviewControl::setZoom(Zoom zoom) {
    m_zoom = zoom;
    // Setting the combo emits currentIndexChanged, which calls setZoom again; the index check
    // stops that call from setting it once more.
    if (m_cboZoom->currentIndex() != static_cast<int>(zoom))
        m_cboZoom->setCurrentIndex(static_cast<int>(zoom));
    Relayout();
    // Page positions changed with the scale, so the view is scrolled back to the current page.
    setCurrentPage(m_current);
}

void PrintPreviewControl::setCurrentPage(int page) {
    // With no pages the upper bound is 0, so m_current becomes 0.
    m_current = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (pageCount() > 0)
        m_scroll->verticalScrollBar()->setValue(m_canvas->pageRect(m_current).top() - kGap);
    UpdatePageControls();
}

void PrintPreviewControl::UpdatePageControls() {
    const int count = pageCount();
    m_lblPage->setText(count == 0 ? QStringLiteral("0 / 0")
                                  : QStringLiteral("%1 / %2").arg(m_current + 1).arg(count));
    m_cmdPrevPage->setEnabled(m_current > 0);
    m_cmdNextPage->setEnabled(m_current + 1 < count);
    m_cmdPrint->setEnabled(count > 0);
}

void PrintPreviewControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void PrintPreviewControl::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Relayout();
}

void PrintPreviewControl::Relayout() {
    const QSize view = m_scroll->viewport()->size();
    const int count = pageCount();
    if (count == 0) {
        m_canvas->resize(std::max(1, view.width()), std::max(1, view.height()));
        m_canvas->setPages({}, m_scale);
        return;
    }
    // The largest width and largest height over all pages give one cell size, so mixed page sizes
    // sit in a regular grid; the 1 mm floor keeps the divisions below away from zero.
    double pw = 1.0, ph = 1.0;
    for (const PrintPage& page : m_document.pages) {
        pw = std::max(pw, page.sizeMm.width());
        ph = std::max(ph, page.sizeMm.height());
    }
    int cols = 1;
    if (m_zoom == Zoom::TwoPages)
        cols = std::min(2, count);
    else if (m_zoom == Zoom::AllPages)
        cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + cols - 1) / cols;
    // A gap is taken at both sides and between columns; at least one pixel keeps the scale
    // positive.
    const double availW = std::max(1, view.width() - kGap * (cols + 1));
    const double availH = std::max(1, view.height() - kGap * 2);
    double scale = 1.0;
    switch (m_zoom) {
    case Zoom::FitPage:
        // Example: viewport 800 by 600 and A4 give availW 780 and availH 580, so min(3.714, 1.953)
        // = 1.953 pixels per millimetre.
        scale = std::min(availW / pw, availH / ph);
        break;
    case Zoom::FitWidth:
        scale = availW / pw;
        break;
    case Zoom::TwoPages:
        scale = std::min(availW / (cols * pw), availH / ph);
        break;
    case Zoom::AllPages:
        scale = std::min(availW / (cols * pw),
                         std::max(1.0, view.height() - kGap * (rows + 1.0)) / (rows * ph));
        break;
    }
    // The floor keeps a tiny viewport from shrinking pages to nothing; at 0.05 an A4 page is 11 by
    // 15 pixels.
    m_scale = std::max(kMinScale, scale);
    const int cellW = static_cast<int>(std::ceil(pw * m_scale));
    const int cellH = static_cast<int>(std::ceil(ph * m_scale));
    // The canvas is at least as wide as the viewport and wider when the columns do not fit, which
    // gives the scroll area a horizontal bar.
    const int totalW = std::max(view.width(), kGap + cols * (cellW + kGap));
    const int rowW = cols * cellW + (cols - 1) * kGap;
    // The row is centred on the canvas but never closer than one gap to its left edge.
    const int left = std::max(kGap, (totalW - rowW) / 2);
    QList<QRect> rects;
    for (int i = 0; i < count; ++i) {
        const QSizeF size = m_document.pages.at(i).sizeMm;
        const int col = i % cols;
        const int row = i / cols;
        // Each page takes its cell's top-left corner at its own size, so a smaller page leaves the
        // rest of its cell empty.
        rects.append(QRect(left + col * (cellW + kGap), kGap + row * (cellH + kGap),
                           static_cast<int>(std::ceil(size.width() * m_scale)),
                           static_cast<int>(std::ceil(size.height() * m_scale))));
    }
    // At least the viewport's height, so the grey background fills the view below short documents.
    m_canvas->resize(totalW, std::max(view.height(), kGap + rows * (cellH + kGap)));
    m_canvas->setPages(rects, m_scale);
}

bool PrintPreviewControl::printDoc() {
    const int count = pageCount();
    if (count == 0)
        return false;
    IPrinterChoice::Choice choice;
    // Nothing is printed when no printer was chosen or the choice came back without a device.
    if (!IPrinterChoice::instance().ChoosePrinter(window(), count, choice) || !choice.device)
        return false;

    PrintDocument pages;
    // Page numbers are 1-based and 0 or less means unset; with 5 pages, from 4 to 9 prints pages 4
    // and 5, and from 4 to 2 prints page 4 only.
    const int from = choice.fromPage > 0 ? std::min(choice.fromPage, count) : 1;
    const int to = choice.toPage > 0 ? std::clamp(choice.toPage, from, count) : count;
    for (int i = from; i <= to; ++i)
        pages.pages.append(m_document.pages.at(i - 1));

    QProgressDialog progress(this);
    progress.setWindowTitle(QStringLiteral("출력중...."));
    progress.setCancelButtonText(QStringLiteral("취소"));
    progress.setRange(0, static_cast<int>(pages.pages.size()));
    // The dialog shows only when printing takes longer than half a second.
    progress.setMinimumDuration(500);
    progress.setWindowModality(Qt::WindowModal);
    const bool done =
        PrintDocumentPainter::renderDocument(pages, *choice.device, [&](int page, int total) {
            progress.setLabelText(
                QStringLiteral("출력중....\nNow printing Page %1 of %2\n")
                    .arg(page + 1)
                    .arg(total) +
                QStringLiteral("on the %1 on %2").arg(choice.printerName, choice.portName));
            // On a window-modal dialog setValue processes events, which is how a click on the
            // cancel button is seen between pages.
            progress.setValue(page);
            return !progress.wasCanceled();
        });
    // Reaching the maximum lets the dialog close itself, also after a stopped or failed print.
    progress.setValue(progress.maximum());
    // A cancelled print returns false without a message; any other failure shows the same notice
    // as an exception.
    if (!done && !progress.wasCanceled())
        Services::messages().notice(QStringLiteral("출력 오류"),
                                    {QStringLiteral("출력하는 도중 오류가 발생했습니다.")},
                                    MessageService::Icon::Information);
    return done;
}
