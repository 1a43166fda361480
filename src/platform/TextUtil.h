#pragma once

#include <QString>
#include <QStringView>

class TextUtil {
public:
    // Spaces (only spaces) removed at both ends: the claim tables and the clinic's codes pad with
    // spaces, while a line break inside a note is content.
    static QString trimBlanks(const QString& text);

    // The whole number that the text begins with (ASCII digits only); 0 when it begins with none
    // or the digits do not fit a 32-bit key.
    static qint32 leadingNumber(QStringView text);

    // d rounded to the given number of significant digits, written in fixed notation without
    // trailing zeros ("0.3333333", "2.25", "1").
    static QString significant(double d, int digits);

    // A REAL value as the claim files write it: whole numbers without a point, a value that is
    // exactly a single-precision number with 7 significant digits (1/3 reads 0.3333333, not its
    // float's 0.33333334), any other with 15; no trailing zeros.
    static QString realText(double d);
};
