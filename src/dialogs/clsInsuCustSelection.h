#pragma once

#include "platform/GridArray.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QWidget;

// The lists behind the patient selection of a claim of left-out patients: the month's insured
// visits of one insurance kind (the candidates), the visits the clerk picked (the selected list)
// and the check of the picked visits against an earlier claim database. No window.
//
// Candidates and the selected list share their first six columns; a candidate row also carries
// the payer category in column 6.
class clsInsuCustSelection {
public:
    enum Column {
        colName = 0,
        colSN,
        colTxDate, // QDate
        colCheongGu,
        colBonin,
        colCustomerPK,
        SelectedColumns,
        colCalcuType = SelectedColumns, // candidates only
        CandidateColumns,
        colClaimed = SelectedColumns, // check list only
        CheckColumns = CandidateColumns
    };

    // The six captions of both grids.
    static QStringList Captions();
    // "보험급여 누락원청구 수진자 선택-2004년 12월 [보험]".
    static QString WindowCaption(int intInsuSelect, int intYear, int intMonth);
    // The payer categories of the insurance kind: "1","2","5","6" for 0, else "3","4","8","9".
    static QStringList CalcuTypes(int intInsuSelect);

    // The month's receipts of the kind, one row per patient and visit day, by name, patient key
    // and date. 0 done (possibly no rows), -1 the query failed (the list is then empty).
    static int MakeInsuCustList(QSqlDatabase cnCon, int intInsuSelect, int intYear, int intMonth,
                                GridArray& xCandidates);

    // The selected list, empty, with its six columns.
    static GridArray EmptySelected();

    // First row holding the patient's visit; -1 when none.
    static int FindInsuCustSelected(const GridArray& xSelected, qint32 lngCustomerPK,
                                    const QDate& dTxDate);
    // Adds the visit unless it is there already (the earlier row then stays as it was) and keeps
    // the rows in order of name, chart number and date. The row that holds the visit afterwards.
    static int AppendInsuCustSelected(GridArray& xSelected, const QString& strName,
                                      const QString& strSN, const QDate& dTxDate,
                                      qint32 lngCheongGu, qint32 lngBonin, qint32 lngCustomerPK);

    // The add actions on the candidate list; each returns the selected row of the last visit
    // added, or -1 when nothing was added (no such candidate row).
    static int AddVisit(const GridArray& xCandidates, int intRow, GridArray& xSelected);
    static int AddPatient(const GridArray& xCandidates, int intRow, GridArray& xSelected);
    static int AddAll(const GridArray& xCandidates, GridArray& xSelected);

    // The first candidate row from intFromRow whose name contains the text, as typed (no
    // wildcards; letter case ignored); -1 when none.
    static int FindName(const GridArray& xCandidates, int intFromRow, const QString& strText);

    // The name search of the window from the current candidate row, with its questions and
    // messages. Returns the row to make current, or -1 to leave the current row and the
    // selection as they are (nothing typed, or the clerk stopped). The row found is also to be
    // selected; when the name is found nowhere, the first row becomes current with nothing
    // selected (bSelect false).
    static int SearchName(const GridArray& xCandidates, int intCurrentRow, const QString& strText,
                          bool* bSelect = nullptr);

    // The check list of one already-claimed check: the selected rows with column 6 false.
    static GridArray MakeCheckList(const GridArray& xSelected);
    // Columns 0 to 5 of the check-list rows the component did not flag, in their order. Throws
    // RangeError when the list has fewer than seven columns.
    static GridArray UnflaggedRows(const GridArray& xCheckList);

    // The already-claimed check ("기청구여부 확인..."): the clerk picks an earlier claim database
    // of the month and kind, the outside component marks the visits claimed there, and on the
    // clerk's Yes those visits leave the selected list. Only the selected list may change.
    static void TestPreCheongGu(QWidget* frmOwner, int intInsuSelect, int intYear, int intMonth,
                                GridArray& xSelected);
};
