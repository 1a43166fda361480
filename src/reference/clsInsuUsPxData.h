#pragma once

#include "platform/GridArray.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// Herbal extracts of the fee schedule and the clinic's own prescriptions. Members named BASE_
// read the fee schedule through the module-wide cnInsuPx, the others the clinic-codes database
// through the module-wide cnInsuUsPx, both read at each call. Keeps no state.
//
// Extract list: a GridArray of three columns, one row per extract line: 0 ExCode, 1 ExName,
// 2 ILTu. Cells hold what the database returns (a Null stays Null); the amount is a
// single-precision value, so callers read it with toFloat().
//
// Lookups return 0 found, 1 nothing found, -1 the statement failed; the name checks 1 the name
// is taken, 0 it is not, -1 the statement failed.
class clsInsuUsPxData {
public:
    // The serial of a clinic prescription's code "C" + serial: the number that the (at most four)
    // characters after the "C" begin with, so "C12345" reads 1234 and "C0012" 12; 0 when they
    // begin with no digit. Prescription codes carry four digits throughout the claim.
    static qint32 SerialOfCode(const QString& strInsuCode);

    // Opens the caller's query (closed first when open) on UsPxMaster by serial: every row with
    // bIncludeHidden, otherwise the visible ones. cnCon plays no part: the list is always read
    // on the module-wide cnInsuUsPx. False when closing or opening failed.
    bool MakeInsuUsPxList(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                          bool bIncludeHidden = false) const;

    // An extract's price (preset -1; a Null price keeps it) and ratio (preset 1). dPxDate plays
    // no part: an extract has one price and one ratio.
    int BASE_GetExMoney(const QString& strExCode, const QDate& dPxDate, float& sglTxMoney) const;
    int BASE_GetExRatio(const QString& strExCode, const QDate& dPxDate, float& sglRatio) const;
    int BASE_GetExName(const QString& strExCode, QString& strExName) const;
    // The extracts of a base prescription in SortOrder; xTarget is emptied to a list without rows
    // first.
    int BASE_GetBasePxDefi(const QString& strPxCode, GridArray& xTarget) const;

    // A clinic prescription and its extract lines. The serial comes as decimal text; a text that
    // is no number raises ConversionError. A missing prescription gives 1 with every output and
    // xTarget as the caller passed them; a prescription without lines gives 1 with the master
    // values and an empty list.
    int USER_GetPxDefi(const QString& lngUsPxSerial, QString& strUsPxName, qint32& lngTxMoney,
                       QString& strGubun, QString& strBasePxCode, QString& strBasePxName,
                       GridArray& xTarget) const;
    // The master row of a clinic prescription. The outputs are not reset: a missing row or a
    // failure leaves them as the caller held them. strBasePxName is the fee schedule's name of a
    // non-blank BasePxCode (empty when the schedule lacks it), empty for a blank one.
    int USER_GetPxBasicInfo(qint32 lngUsPxSerial, QString& strUsPxName, qint32& lngTxMoney,
                            QString& strGubun, QString& strBasePxCode,
                            QString& strBasePxName) const;

    // 0 when neither a base prescription of the fee schedule nor a clinic prescription bears the
    // name; otherwise the first check's 1 or -1.
    int USER_NewUsPxName(const QString& strUsPxName) const;
    int BASE_ExistUsPxName(const QString& strUsPxName) const;
    int USER_ExistUsPxName(const QString& strUsPxName) const;

    // Whether a row of the extract list has exactly strExName in column 1.
    bool USER_UsedExInMemory(const QString& strExName, const GridArray& xTest) const;

    // Stores a new clinic prescription with its extract lines (sort orders 1, 2, ...) in one
    // transaction on cnInsuUsPx: all or nothing. A line whose amount is no number fails the
    // append like a failed statement.
    bool USER_AppendNewUserDrug(const QString& strPxName, const QString& strGubun,
                                qint32 lngTxMoney, const QString& strBasePxCode,
                                const QString& strNote, const GridArray& xDetailInfo) const;

private:
    static int ExtractLines(QSqlDatabase cn, const QString& sql, const QVariant& key,
                            GridArray& xTarget);
};
