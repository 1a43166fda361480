#pragma once

#include <QString>
#include <QStringList>

// Lengths and pieces of a text counted in bytes of the Korean code page cp949 (two per Hangul
// syllable, one per ASCII character; a character cp949 cannot hold counts one). Claim fields and
// remarks are limited in these bytes. Results are 16-bit: a result outside -32768..32767 raises
// RangeError.
class clsDBCSCharSet {
public:
    // Piece count of intMod bytes each that the text needs; intLen receives the byte length.
    // A piece size of 0 raises ArgumentError.
    qint16 LenDBCSMod(const QString& strUnicode, qint16 intMod, qint16& intLen) const;

    // Cuts the text greedily from the front into pieces of at most intMod bytes, never inside a
    // character; astrSplit receives the pieces in text order (one empty element for an empty
    // text) and the result is their count. A piece size below 2 (the width of a double-byte
    // character) raises ArgumentError, as no piece could be formed.
    qint16 SplitDBCS(const QString& strUnicode, qint16 intMod, QStringList& astrSplit) const;

    // The text's length in cp949 bytes.
    qint16 LenDBCS(const QString& strUnicode) const;
};
