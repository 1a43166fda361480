#pragma once

#include "PrintDocument.h"

// The background drawings of the two claim-summary forms: the frame, the rules of the tables and
// the printed labels, in the font 바탕, placed in millimetres from the drawing's top-left corner
// (which is also the page's). The fields of the forms are printed over them.
class CheongGuSummaryBackground {
public:
    enum class Form { Bohum, Boho };

    // The drawing's own size: 216.2 by 297.1 mm.
    static QSizeF sizeMm() { return QSizeF(216.2, 297.1); }
    // The resolution of the bitmap a form's picture box renders from its drawing (the screen's).
    static constexpr double kBitmapDpi = 96.0;

    // Texts and lines of the form's drawing.
    static QList<PrintItem> drawing(Form form);
    // The drawing rendered into a bitmap of kBitmapDpi on white; a null image when it cannot be
    // made.
    static QImage bitmap(Form form);
};
