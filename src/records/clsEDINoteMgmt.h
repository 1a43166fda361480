#pragma once

#include <QHash>
#include <QString>

// The free claim note per patient and claim month (table EDINote of the main database), read
// and created on the module-wide main connection. Stateless.
class clsEDINoteMgmt {
public:
    // Adds an empty note row for the patient and month. -1 (true) added, 0 not added (rolled
    // back). Throws DatabaseError when the transaction cannot begin.
    static int AppendRecord(qint32 lngCustPK, int intYear, int intMonth);

    // The note of the patient and month (first row). 1 found (a Null note reads as empty text),
    // 0 no row, -1 the query failed; strNote is empty in the last two cases.
    static int GetRecord(qint32 lngCustPK, int intYear, int intMonth, QString& strNote);

    // The notes of every patient of the month, read at once for a step that needs them all; each
    // patient's note as GetRecord reads it. False, with the cause (the database file and the
    // driver's words), when they cannot be read: notes that cannot be read are no "no note".
    static bool GetMonthRecords(int intYear, int intMonth, QHash<qint32, QString>& notes,
                                QString& strCause);
};
