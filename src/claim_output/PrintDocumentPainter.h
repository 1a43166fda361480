#pragma once

#include "PrintDocument.h"

#include <QFont>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// Puts the pages of a print document on a paint device: a printer or PDF writer page by page,
// an image for the preview. It only draws what the page model holds.
class PrintDocumentPainter {
public:
    // Draws one page with the painter; the device's resolution maps millimetres to device units
    // and the painter's origin is the page's top-left corner.
    static void paintPage(QPainter& painter, const PrintPage& page);

    // The page rendered on white at dpi dots to the inch; a null image when it cannot be made
    // (a page too large for memory at that resolution).
    static QImage renderPage(const PrintPage& page, double dpi);

    // Prints every page on the device, each on a sheet of its own size with no margin. Before
    // each page progress(page index, page count) is asked; false from it stops the print. False
    // when the device cannot be painted on or the print was stopped.
    static bool renderDocument(const PrintDocument& document, QPagedPaintDevice& device,
                               const std::function<bool(int, int)>& progress = {});

    // The font of a form's font name: the named family when it is installed, else a Korean font
    // of the same kind (굴림 and other sans serif names a gothic face, 바탕 and other serif names
    // a myeongjo face), else any font that holds Hangul.
    static QFont resolveFont(const QString& name, double pointSize, bool bold);
};
