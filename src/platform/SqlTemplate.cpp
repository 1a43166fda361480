/*
 * Fills a statement template. Each setter stores its value's SQL text under the token with its
 * brackets. str() then walks the template once, swapping each bracketed token that has an entry
 * and copying everything else.
 */
#include "SqlTemplate.h"

#include "modGeneralSQL.h"

namespace {
// Lets callers pass "STARTDATE" or "[STARTDATE]"; both give the same key. Only the first character
// is checked.
QString bracket(const QString& token) {
    if (token.startsWith(QLatin1Char('[')))
        return token;
    return QLatin1Char('[') + token + QLatin1Char(']');
}
} // namespace

SqlTemplate& SqlTemplate::text(const QString& token, const QString& value) {
    // Setting the same token again replaces the earlier value.
    m_values.insert(bracket(token), modGeneralSQL::SqlQuote(value));
    return *this;
}

SqlTemplate& SqlTemplate::date(const QString& token, const QDate& value) {
    m_values.insert(bracket(token), sqlDate(value));
    return *this;
}

SqlTemplate& SqlTemplate::number(const QString& token, qint64 value) {
    m_values.insert(bracket(token), QString::number(value));
    return *this;
}

SqlTemplate& SqlTemplate::number(const QString& token, double value) {
    // Uses 15 significant digits, so 0.1 prints as "0.1" rather than with binary noise.
    m_values.insert(bracket(token), QString::number(value, 'g', 15));
    return *this;
}

QString SqlTemplate::sqlDate(const QDate& d) {
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString SqlTemplate::str() const {
    QString out;
    out.reserve(m_text.size() + 32);
    qsizetype i = 0;
    const qsizetype n = m_text.size();
    while (i < n) {
        const QChar c = m_text.at(i);
        if (c == QLatin1Char('[')) {
            // A '[' with no ']' after it, or an unknown token, is copied as one character and the
            // scan goes on from the next one. Example: "[[A]" with [A] set copies '[' and then
            // replaces "[A]".
            const qsizetype close = m_text.indexOf(QLatin1Char(']'), i + 1);
            if (close > i) {
                const QString token = m_text.mid(i, close - i + 1);
                auto it = m_values.constFind(token);
                if (it != m_values.constEnd()) {
                    out += it.value();
                    i = close + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}
