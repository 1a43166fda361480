/*
 * Escapes text for an SQL literal by doubling its single quotes.
 */
#include "modGeneralSQL.h"

namespace modGeneralSQL {

QString SqlQuote(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return out;
}

} // namespace modGeneralSQL
