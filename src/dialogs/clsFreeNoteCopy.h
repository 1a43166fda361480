#pragma once

#include "platform/GridArray.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The chart's free notes of one patient and month and the pieces of statement remarks made from
// them. No window and no state.
class clsFreeNoteCopy {
public:
    // The note list, in the grid's column order (column 2 is the grid's unbound column).
    enum Column {
        colTxDate = 0, // QDate
        colComment1,
        colUnbound,
        colComment2,
        colCustomerPK,
        ColumnCount
    };
    static QStringList Captions();

    // The patient's notes of the month, oldest visit first, into xNotes. False when they cannot
    // be read (xNotes is then empty).
    static bool LoadNotes(QSqlDatabase cnCon, qint32 lngCustPK, int intYear, int intMonth,
                          GridArray& xNotes);

    // One note as it goes into the remarks: Null as empty, each line break one blank, blanks
    // removed at both ends.
    static QString CleanNote(const QVariant& note);
    // "(YYYY-MM-DD) note1/note2", "(YYYY-MM-DD) note" when one is empty, empty when both are.
    static QString MakePiece(const QDate& dTxDate, const QVariant& m1, const QVariant& m2);

    // The pieces of the copy buttons. Row: both notes of the row. Cell: by the grid column, note 1
    // for column 1, note 2 for column 3, nothing for any other. All: every row's piece in order.
    static QString RowPiece(const GridArray& xNotes, int intRow);
    static QString CellPiece(const GridArray& xNotes, int intRow, int intColumn);
    static QString AllPieces(const GridArray& xNotes);

    // Whether the text holds a line break (CR LF, LF or CR).
    static bool HasLineBreak(const QString& text);
    // Blanks removed at both ends.
    static QString TrimBlanks(const QString& text);
};
