/*
 * Creates and reads the note rows of the EDINote table, one per patient and month, always on
 * modGlobal::cnMaster. AppendRecord adds a row with an empty note inside its own transaction.
 * GetRecord and GetMonthRecords share one column list, and both keep the row with the lowest
 * EDINote_PK when a patient and month have several.
 */
#include "clsEDINoteMgmt.h"

#include "platform/EdiError.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"

#include <QSqlError>
#include <QSqlQuery>

int clsEDINoteMgmt::AppendRecord(qint32 lngCustPK, int intYear, int intMonth) {
    QSqlDatabase cn = modGlobal::cnMaster;
    SqlTransaction tr(cn);
    if (!tr.active())
        throw DatabaseError(QStringLiteral("cannot begin a transaction on the main database: ") +
                            SqlUtil::driverText(tr.lastError()));
    // The note is written as empty text rather than left out, so a fresh row reads back as an
    // empty note; a failed insert returns 0 without committing.
    if (!SqlUtil::exec(cn,
                       QStringLiteral("Insert Into EDINote ([Customer_PK], [Year], [Month], "
                                      "[EDINote]) Values (?, ?, ?, ?)"),
                       {lngCustPK, intYear, intMonth, QStringLiteral("")}))
        return 0;
    return tr.commit() ? -1 : 0;
}

namespace {

// A patient's note of a month: the first row in key order counts.
const QString kNoteColumns = QStringLiteral("SELECT Customer_PK, EDINote FROM EDINote WHERE ");
// Indexes into the SELECT of kNoteColumns: Customer_PK is column 0 and the note column 1, so
// changing that column list means changing these.
enum NoteColumn { nCustomerPk, nNote };

// A Null note reads as empty text.
QString noteOf(const QVariant& v) {
    return SqlUtil::emptyIfNull(SqlUtil::text(v));
}

} // namespace

int clsEDINoteMgmt::GetRecord(qint32 lngCustPK, int intYear, int intMonth, QString& strNote) {
    strNote.clear();
    QSqlQuery q(modGlobal::cnMaster);
    if (!SqlUtil::select(
            q,
            kNoteColumns +
                QStringLiteral("Customer_PK=? AND Year=? AND Month=? ORDER BY EDINote_PK"),
            {lngCustPK, intYear, intMonth}))
        return -1;
    if (!q.next())
        return 0;
    strNote = noteOf(q.value(nNote));
    return 1;
}

bool clsEDINoteMgmt::GetMonthRecords(int intYear, int intMonth, QHash<qint32, QString>& notes,
                                     QString& strCause) {
    notes.clear();
    QList<QSqlRecord> rows;
    if (!SqlUtil::readAll(modGlobal::cnMaster,
                          kNoteColumns +
                              QStringLiteral("Year=? AND Month=? ORDER BY Customer_PK, EDINote_PK"),
                          {intYear, intMonth}, rows, strCause))
        return false;
    for (const QSqlRecord& row : rows) {
        const qint32 pk = static_cast<qint32>(SqlUtil::number(row.value(nCustomerPk)));
        // Rows arrive sorted by Customer_PK, then EDINote_PK, so the first row seen for a patient
        // is the one GetRecord would return; later duplicates are skipped.
        if (!notes.contains(pk))
            notes.insert(pk, noteOf(row.value(nNote)));
    }
    return true;
}
