#pragma once

#include "platform/GridArray.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

// A patient's disease list of one claim month (table t_InsuDisease of the main database) and its
// editing in memory. Stateless. The list in memory has 13 columns:
//   0 IDX_PK, 1 IDX_Customer_PK, 2 IDX_Year, 3 IDX_Month, 4 disease name, 5 disease code,
//   6 subject code, 7 special symbol, 8 external cause, 9 start date "YYYY-MM-DD",
//   10 day count, 11 main flag ("M" for a main disease), 12 position from 1 (written as
//   IDX_Order; empty for a row added in memory).
class clsPatientInsuDisease {
public:
    static constexpr int kColumns = 13;

    // Loads the list of the month, main diseases first, then by stored order; positions are
    // renumbered 1, 2, 3 ... in load order. False (and an empty list) when the table cannot be
    // read.
    static bool GetIDXInfo(QSqlDatabase cnCon, qint32 lngCustPK, int intYear, int intMonth,
                           GridArray& xIDXList);
    // The lists of the month of every patient, read at once for a step that needs them all, each
    // loaded as GetIDXInfo loads one; a patient without rows has none. False, with the cause (the
    // database file and the driver's words), when the table cannot be read: an unreadable table
    // would pass for patients without a stored list.
    static bool GetMonthIDXInfo(QSqlDatabase cnCon, int intYear, int intMonth,
                                QHash<qint32, GridArray>& lists, QString& strCause);

    // The most recent month before the base month that has a list. 1 found, 0 none, -1 database
    // error; both outputs are 0 unless found.
    static int GetLastYearMonth(QSqlDatabase cnCon, qint32 lngCustPK, int intBaseYear,
                                int intBaseMonth, int& intLastYear, int& intLastMonth);

    // Replaces the stored list of the month by the given one (main rows first, then by
    // position), all or nothing: on any failure the month keeps its earlier list. True when
    // every row was written.
    static bool WriteIDXInfo(QSqlDatabase cnCon, qint32 lngCustPK, int intYear, int intMonth,
                             const GridArray& xIDXList);

    // Row of the first disease whose trimmed name equals the trimmed name; -1 when none.
    static int ExistInList(const GridArray& xTest, const QString& strDxName);

    // Sets start date and day count of the matching disease, or inserts it as a main disease
    // after the last main row (at 0 when there is none). The index of the row changed or added.
    static qint32 InsertOrEditList(GridArray& xTarget, const QString& strDxName,
                                   const QString& strDxCode, const QString& strDxKwaMok,
                                   const QString& strStartDate, int intDateCount);

    // Fills every empty start date and every empty or zero day count. Always 1.
    static int RefillStartDateAndDateCount(GridArray& xTarget, const QString& strStartDate,
                                           int intDateCount);

private:
    static bool DeleteMonth(QSqlDatabase cnCon, qint32 lngCustPK, int intYear, int intMonth);
    static bool InsertRow(QSqlDatabase cnCon, qint32 lngCustPK, int intYear, int intMonth,
                          const GridArray& xList, int row);
};
