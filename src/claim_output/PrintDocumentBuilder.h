#pragma once

#include "PrintDocument.h"

// Makes a print document the way a print control does: it keeps a current font, alignment and
// line spacing that every following text takes, starts and ends the document, and adds texts,
// lines and pictures to the current page. All positions are millimetres from the page's corner.
class PrintDocumentBuilder {
public:
    static QSizeF a4() { return QSizeF(210.0, 297.0); }

    // The size of the pages started from now on.
    void setPaperSize(const QSizeF& sizeMm) { m_paperMm = sizeMm; }
    QSizeF paperSize() const { return m_paperMm; }

    QString fontName() const { return m_fontName; }
    void setFontName(const QString& name) { m_fontName = name; }
    double fontSize() const { return m_fontSize; }
    void setFontSize(double pointSize) { m_fontSize = pointSize; }
    bool fontBold() const { return m_bold; }
    void setFontBold(bool bold) { m_bold = bold; }
    PrintAlign textAlign() const { return m_align; }
    void setTextAlign(PrintAlign align) { m_align = align; }
    // Per cent of the font's line height; 100 is single spacing.
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double percent) { m_lineSpacing = percent; }

    // Starts a new, empty document with its first page; an earlier document is discarded.
    void startDoc();
    // Ends the document; drawing after it starts nothing new and is ignored.
    void endDoc();
    // Starts the next page of the open document.
    void newPage();
    bool isDocOpen() const { return m_open; }

    // A text in a box, with the current font, alignment and line spacing.
    void textBox(const QString& text, const QRectF& rectMm, const QString& name = QString());
    void line(const QPointF& fromMm, const QPointF& toMm, double penWidthMm = 0.2);
    // A drawing (texts and lines placed from its own corner) placed with its corner at atMm.
    void drawing(const QList<PrintItem>& items, const QPointF& atMm);
    // A bitmap stretched over the rectangle.
    void picture(const QImage& image, const QRectF& rectMm);

    const PrintDocument& document() const { return m_document; }

private:
    PrintPage* currentPage();

    PrintDocument m_document;
    bool m_open = false;
    QSizeF m_paperMm = a4();
    QString m_fontName;
    double m_fontSize = 10.0;
    bool m_bold = false;
    PrintAlign m_align = PrintAlign::Left;
    double m_lineSpacing = 100.0;
};
