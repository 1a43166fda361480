/*
 * Counts and cuts text by cp949 bytes using Cp949's per-character and whole-string lengths, and
 * narrows every result to 16 bits through checked16. LenDBCSMod builds on LenDBCS. SplitDBCS walks
 * the string one character at a time with charAt, so a surrogate pair is never split.
 */
#include "clsDBCSCharSet.h"

#include "platform/Cp949.h"
#include "platform/EdiError.h"

namespace {

// The limits are inclusive: 32767 passes and 32768 raises RangeError.
qint16 checked16(qint64 v) {
    if (v < -32768 || v > 32767)
        throw RangeError(QStringLiteral("Overflow"));
    return static_cast<qint16>(v);
}

// Code units of the character starting at i (a surrogate pair is one character) and its bytes.
qsizetype charAt(const QString& s, qsizetype i, int& bytes) {
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        bytes = 1; // written as one "?"
        return 2;
    }
    bytes = Cp949::charByteLength(c);
    return 1;
}

} // namespace

qint16 clsDBCSCharSet::LenDBCSMod(const QString& strUnicode, qint16 intMod, qint16& intLen) const {
    intLen = LenDBCS(strUnicode);
    if (intMod == 0)
        throw ArgumentError(QStringLiteral("Division by zero"));
    // This is ceiling division: a length of 5 with pieces of 2 gives (5+1)/2 = 3, and a length of
    // 0 gives 1/2 = 0. The sum is checked before dividing, so a length near 32767 can raise even
    // when the quotient would fit.
    const qint16 sum = checked16(qint64(intLen) + intMod - 1);
    return checked16(sum / intMod); // truncates toward zero
}

qint16 clsDBCSCharSet::SplitDBCS(const QString& strUnicode, qint16 intMod,
                                 QStringList& astrSplit) const {
    if (intMod < 2)
        throw ArgumentError(QStringLiteral("The piece size must be at least 2 bytes."));
    // For an empty text the loop and the remainder step add nothing, which leaves this single
    // empty element while the result is 0.
    astrSplit = QStringList{QString()};
    qint64 count = 0;
    qsizetype start = 0;
    int bytes = 0;
    qsizetype i = 0;
    const qsizetype n = strUnicode.size();
    while (i < n) {
        int charBytes = 0;
        const qsizetype units = charAt(strUnicode, i, charBytes);
        // Trace "가나a" with intMod 3. 가 makes 2 bytes, and 나 would make 4, so "가" is cut. 나 and a
        // then make 3, and the remainder "나a" is the second piece. A character of at most two
        // bytes always fits an emptied piece, so the continue cannot repeat at the same position.
        if (bytes + charBytes > intMod) {
            const QString piece = strUnicode.mid(start, i - start);
            if (count == 0)
                astrSplit[0] = piece;
            else
                astrSplit.append(piece);
            // The count is checked as it grows, so an overflow raises before any further piece is
            // appended.
            checked16(++count);
            start = i;
            bytes = 0;
            continue; // the character that did not fit begins the next piece
        }
        bytes += charBytes;
        i += units;
    }
    // Whatever follows the last cut becomes the final piece.
    if (start < n) {
        const QString piece = strUnicode.mid(start);
        if (count == 0)
            astrSplit[0] = piece;
        else
            astrSplit.append(piece);
        ++count;
    }
    return checked16(count);
}

qint16 clsDBCSCharSet::LenDBCS(const QString& strUnicode) const {
    return checked16(Cp949::byteLength(strUnicode));
}
