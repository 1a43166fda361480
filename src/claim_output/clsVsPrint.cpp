/*
 * Puts one text field of a print form onto a page under construction. Each method sets the
 * builder's font and alignment from the field, shifts the field by the given offsets, and scales
 * position, size and font size by the ratio. It then draws the text in that rectangle under the
 * field's name.
 */
#include "clsVsPrint.h"

#include "PrintDocumentBuilder.h"

#include <QLocale>

#include <cmath>

// The page model keeps millimetres, so the field's millimetres go onto the page unchanged; the
// print control's twips (56.7 to the millimetre) would only be multiplied in and divided out.

bool clsVsPrint::PrintTextBox2VsPrint(float sglLeft, float sglTop, float sglRatio,
                                      const PrintTextField& xTB,
                                      PrintDocumentBuilder& vsTarget) const {
    vsTarget.setFontName(xTB.fontName);
    vsTarget.setFontBold(xTB.bold);
    vsTarget.setFontSize(xTB.fontSize * sglRatio);
    vsTarget.setTextAlign(xTB.align);
    // The offset is added before scaling and the 10 mm margin is scaled too. With left 10, sglLeft
    // 5 and ratio 2, the box starts at 30; a height of 6.3 becomes 32.6.
    const float left = (xTB.left + sglLeft) * sglRatio;
    const float top = (xTB.top + sglTop) * sglRatio;
    const float width = xTB.width * sglRatio;
    const float height = (xTB.height + 10.0f) * sglRatio;
    vsTarget.textBox(xTB.text, QRectF(left, top, width, height), xTB.name);
    return true;
}

bool clsVsPrint::PrintMultiLineTextBox2VsPrint(float sglLeft, float sglTop, float sglRatio,
                                               const QString& strLineSpace,
                                               const PrintTextField& xTB,
                                               const QString& strContents,
                                               PrintDocumentBuilder& vsTarget) const {
    // Boldness is not set here, so the builder keeps whatever the previous field set.
    vsTarget.setFontName(xTB.fontName);
    vsTarget.setFontSize(xTB.fontSize * sglRatio);
    vsTarget.setTextAlign(xTB.align);
    bool ok = false;
    const double spacing = QLocale::c().toDouble(strLineSpace.trimmed(), &ok);
    // Only a finite positive figure changes the spacing; "abc", "0" or "-5" leave it as it was.
    if (ok && std::isfinite(spacing) && spacing > 0)
        vsTarget.setLineSpacing(spacing);
    const float left = (xTB.left + sglLeft) * sglRatio;
    const float top = (xTB.top + sglTop) * sglRatio;
    const float width = (xTB.width + 10.0f) * sglRatio;
    const float height = (xTB.height + 10.0f) * sglRatio;
    vsTarget.textBox(strContents, QRectF(left, top, width, height), xTB.name);
    return true;
}
