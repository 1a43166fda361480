#pragma once

#include "PrintDocument.h"

class PrintDocumentBuilder;

// A text field of a print form: its place on the form in millimetres, its font and alignment,
// the form (container) it belongs to and the text it currently holds.
struct PrintTextField {
    QString name;
    QString container;
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    PrintAlign align = PrintAlign::Left;
    QString fontName;
    float fontSize = 10;
    bool bold = false;
    QString text;
};

// The rule that turns a text field of a form into text on a page.
class clsVsPrint {
public:
    // Draws the field's text with the field's font, boldness and alignment, shifted by sglLeft
    // and sglTop (mm) and scaled by sglRatio, in a box 10 mm taller than the field, so that a
    // text a little larger than its field is not cut at the bottom. True.
    bool PrintTextBox2VsPrint(float sglLeft, float sglTop, float sglRatio,
                              const PrintTextField& xTB, PrintDocumentBuilder& vsTarget) const;

    // The same for a text of several lines given apart from the field: keeps the document's
    // boldness, sets its line spacing to strLineSpace (per cent of single spacing; a text that is
    // not a positive number leaves the spacing as it was) and draws in a box 10 mm wider as well
    // as taller than the field. True.
    bool PrintMultiLineTextBox2VsPrint(float sglLeft, float sglTop, float sglRatio,
                                       const QString& strLineSpace, const PrintTextField& xTB,
                                       const QString& strContents,
                                       PrintDocumentBuilder& vsTarget) const;
};
