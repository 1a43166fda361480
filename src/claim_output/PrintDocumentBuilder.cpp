/*
 * Builds a print document step by step: startDoc resets it and opens a first page, newPage appends
 * a page at the current paper size, and the drawing calls append items to the last page. Each
 * drawing call goes through currentPage, so before startDoc or after endDoc it is dropped without
 * effect.
 */
#include "PrintDocumentBuilder.h"

void PrintDocumentBuilder::startDoc() {
    m_document = PrintDocument();
    m_open = true;
    // A started document always holds one page, so items can be added without calling newPage
    // first.
    newPage();
}

void PrintDocumentBuilder::endDoc() {
    m_open = false;
}

void PrintDocumentBuilder::newPage() {
    if (!m_open)
        return;
    PrintPage page;
    page.sizeMm = m_paperMm;
    m_document.pages.append(page);
}

PrintPage* PrintDocumentBuilder::currentPage() {
    if (!m_open || m_document.pages.isEmpty())
        return nullptr;
    return &m_document.pages.last();
}

void PrintDocumentBuilder::textBox(const QString& text, const QRectF& rectMm, const QString& name) {
    PrintPage* page = currentPage();
    if (!page)
        return;
    PrintItem item;
    item.kind = PrintItem::Kind::Text;
    item.rect = rectMm;
    item.name = name;
    item.text = text;
    // The current font settings are copied into the item, so a later setter call never changes a
    // text already added.
    item.fontName = m_fontName;
    item.pointSize = m_fontSize;
    item.bold = m_bold;
    item.align = m_align;
    item.lineSpacing = m_lineSpacing;
    page->items.append(item);
}

void PrintDocumentBuilder::line(const QPointF& fromMm, const QPointF& toMm, double penWidthMm) {
    PrintPage* page = currentPage();
    if (!page)
        return;
    PrintItem item;
    item.kind = PrintItem::Kind::Line;
    // The points become the rectangle's corners as given, so a line drawn from (0,10) to (20,5)
    // keeps a height of -5 and is drawn in that direction.
    item.rect = QRectF(fromMm, toMm);
    item.penWidth = penWidthMm;
    page->items.append(item);
}

void PrintDocumentBuilder::drawing(const QList<PrintItem>& items, const QPointF& atMm) {
    PrintPage* page = currentPage();
    if (!page)
        return;
    // Each item is taken by value, so moving it leaves the caller's list untouched; only its
    // rectangle is shifted.
    for (PrintItem item : items) {
        item.rect.translate(atMm);
        page->items.append(item);
    }
}

void PrintDocumentBuilder::picture(const QImage& image, const QRectF& rectMm) {
    PrintPage* page = currentPage();
    if (!page)
        return;
    PrintItem item;
    item.kind = PrintItem::Kind::Image;
    item.rect = rectMm;
    item.image = image;
    page->items.append(item);
}
