/*
 * Turns text and doubles into the forms the claim files use. It reads the leading decimal number
 * of a text, removes spaces at the ends, and writes a REAL with no exponent and no trailing zeros.
 * realText picks the number of significant digits and passes the value to significant.
 */
#include "TextUtil.h"

#include <cmath>
#include <cstdio>
#include <limits>

qint32 TextUtil::leadingNumber(QStringView text) {
    // n is 64-bit, so the check after each digit catches a run that passes the 32-bit limit before
    // it is narrowed: "2147483648" gives 0, "12ab" gives 12.
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        n = n * 10 + (c.unicode() - '0');
        if (n > std::numeric_limits<qint32>::max())
            return 0;
    }
    return static_cast<qint32>(n);
}

QString TextUtil::trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

QString TextUtil::significant(double d, int digits) {
    char buf[64];
    // For example, 1/3 with 7 digits prints "3.333333e-01". The mantissa's digits become "3333333"
    // and the exponent is -1, so the negative branch writes "0." plus 0 leading zeros plus the
    // digits, which gives "0.3333333".
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, d);
    const QString s = QString::fromLatin1(buf);
    const qsizetype ePos = s.indexOf(QLatin1Char('e'));
    QString mantissa = s.left(ePos);
    const int exponent = s.mid(ePos + 1).toInt();
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    mantissa.remove(QLatin1Char('.'));
    QString whole;
    QString fraction;
    // For 2.25 with 15 digits, the digits are "225000000000000" and the exponent is 0. The whole
    // part takes one digit, "2". The fraction "25000000000000" is cut back to "25".
    if (exponent >= 0) {
        if (mantissa.size() <= exponent + 1) {
            whole = mantissa + QString(exponent + 1 - mantissa.size(), QLatin1Char('0'));
        } else {
            whole = mantissa.left(exponent + 1);
            fraction = mantissa.mid(exponent + 1);
        }
    } else {
        whole = QStringLiteral("0");
        fraction = QString(-exponent - 1, QLatin1Char('0')) + mantissa;
    }
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString out = whole;
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    // Only -0.0 prints digits that are all zero, and it is written "0" with no sign.
    if (negative && out != QLatin1String("0"))
        out.prepend(QLatin1Char('-'));
    return out;
}

QString TextUtil::realText(double d) {
    if (!std::isfinite(d))
        return QString::number(d);
    if (d == 0.0)
        return QStringLiteral("0");
    // Whole values below 1e15 in magnitude go through qint64, which writes no point or exponent.
    // Larger whole values take the digit path.
    if (std::trunc(d) == d && std::fabs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    // A single-precision value stored as a double keeps its float's extra binary digits; written
    // with 7 significant digits it reads as it was computed.
    const bool single = static_cast<double>(static_cast<float>(d)) == d;
    return significant(d, single ? 7 : 15);
}
