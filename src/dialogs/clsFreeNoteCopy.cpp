/*
 * Reads one patient's chart notes for one month from DetailComment into a GridArray. It then turns
 * rows or single cells of that grid into remark pieces of the form "(date) note". LoadNotes fills
 * the grid first. RowPiece, CellPiece and AllPieces then read it by the Column indices: they take
 * each date back through dateOf and clean each note through CleanNote before MakePiece joins them.
 */
#include "clsFreeNoteCopy.h"

#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Takes a date in any form it may arrive in: a QDate, a QDateTime (the time is dropped), or text
// whose first ten characters are an ISO date, as in "YYYY-MM-DD hh:mm". Anything else gives an
// invalid QDate.
QDate dateOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(SqlUtil::text(v).left(10), Qt::ISODate);
}

} // namespace

QStringList clsFreeNoteCopy::Captions() {
    return {QStringLiteral("날짜"), QStringLiteral("메모1"), QString(), QStringLiteral("메모2"),
            QStringLiteral("# of Customer")};
}

bool clsFreeNoteCopy::LoadNotes(QSqlDatabase cnCon, qint32 lngCustPK, int intYear, int intMonth,
                                GridArray& xNotes) {
    // The grid is emptied first, so every false return leaves zero rows.
    xNotes.redim(0, ColumnCount);
    // A bad month, for example 13, gives an invalid QDate, and the function returns false before
    // the database is touched.
    const QDate first(intYear, intMonth, 1);
    if (!first.isValid() || !cnCon.isValid() || !cnCon.isOpen())
        return false;
    // The next month's first day closes the range, so a visit date written with a time of day
    // on the month's last day still belongs to the month.
    QSqlQuery q(cnCon);
    // For December, addMonths carries the year over, so the upper bound is the next year's January
    // 1st. The rowid tie-break keeps notes of the same TxDate in a stable order.
    if (!SqlUtil::select(
            q,
            QStringLiteral("SELECT * FROM DetailComment WHERE (Customer_PK=?) AND "
                           "(TxDate >= ? AND TxDate < ?) ORDER BY TxDate, rowid"),
            {lngCustPK, first.toString(Qt::ISODate), first.addMonths(1).toString(Qt::ISODate)}))
        return false;
    while (q.next()) {
        // The unbound column of a new row is left unset.
        const int r = xNotes.appendRow();
        xNotes.setValue(r, colTxDate, dateOf(SqlUtil::field(q, QStringLiteral("TxDate"))));
        xNotes.setValue(r, colComment1, SqlUtil::field(q, QStringLiteral("Comment1")));
        xNotes.setValue(r, colComment2, SqlUtil::field(q, QStringLiteral("Comment2")));
        xNotes.setValue(r, colCustomerPK, SqlUtil::field(q, QStringLiteral("Customer_PK")));
    }
    return true;
}

QString clsFreeNoteCopy::TrimBlanks(const QString& text) {
    return TextUtil::trimBlanks(text);
}

QString clsFreeNoteCopy::CleanNote(const QVariant& note) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QString text = SqlUtil::text(note);
    // CR LF is tried before the single characters, so each break becomes exactly one blank:
    // "a\r\nb" gives "a b", not "a  b".
    text.replace(lineBreak, QStringLiteral(" "));
    return TrimBlanks(text);
}

QString clsFreeNoteCopy::MakePiece(const QDate& dTxDate, const QVariant& m1, const QVariant& m2) {
    const QString n1 = CleanNote(m1);
    const QString n2 = CleanNote(m2);
    if (n1.isEmpty() && n2.isEmpty())
        return QString();
    const QString head =
        QStringLiteral("(") + dTxDate.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(") ");
    if (!n1.isEmpty() && !n2.isEmpty())
        return head + n1 + QStringLiteral("/") + n2;
    // Only one note is left here, so the slash is dropped. A blank n1 with note2 "x" gives "(date)
    // x".
    return head + (n1.isEmpty() ? n2 : n1);
}

QString clsFreeNoteCopy::RowPiece(const GridArray& xNotes, int intRow) {
    if (intRow < 0 || intRow >= xNotes.rowCount())
        return QString();
    // An out-of-range row gives empty text, so a copy with no current row copies nothing.
    return MakePiece(dateOf(xNotes.value(intRow, colTxDate)), xNotes.value(intRow, colComment1),
                     xNotes.value(intRow, colComment2));
}

QString clsFreeNoteCopy::CellPiece(const GridArray& xNotes, int intRow, int intColumn) {
    if (intRow < 0 || intRow >= xNotes.rowCount())
        return QString();
    const QDate d = dateOf(xNotes.value(intRow, colTxDate));
    // An invalid QVariant stands in for the other note, so MakePiece gives only the clicked note,
    // or nothing when that note is blank.
    if (intColumn == colComment1)
        return MakePiece(d, xNotes.value(intRow, colComment1), QVariant());
    if (intColumn == colComment2)
        return MakePiece(d, QVariant(), xNotes.value(intRow, colComment2));
    return QString();
}

QString clsFreeNoteCopy::AllPieces(const GridArray& xNotes) {
    QString all;
    for (int r = 0; r < xNotes.rowCount(); ++r)
        all += RowPiece(xNotes, r);
    return all;
}

bool clsFreeNoteCopy::HasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}
