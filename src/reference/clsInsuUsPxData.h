#pragma once

#include "RefLookup.h"
#include "platform/GridArray.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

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

    // A clinic prescription's master row as USER_GetPxBasicInfo reads it, without the name of the
    // base prescription (a second lookup, in the fee schedule, that the claim build has no use
    // for). txMoney is empty when TxMoney is Null or no whole number can be made of it: a value
    // with a fraction, or text holding a number, reads as its value rounded half to even, as the
    // clinic product converts a number to a Long.
    struct PxBasicInfo {
        QString name;
        std::optional<qint32> txMoney;
        QString gubun;
        QString basePxCode;
    };

    // USER_GetPxBasicInfo's statement prepared once, for a caller that prices many lines on one
    // connection (a claim build step); the answers are kept for the reader's lifetime.
    // failure() says why the last read failed, with the database file and the driver's words.
    class PxBasicInfoReader {
    public:
        explicit PxBasicInfoReader(QSqlDatabase cnCon);
        // 0 found, 1 no row with that serial, -1 the statement failed; info is reset first.
        int Read(qint32 lngUsPxSerial, PxBasicInfo& info);
        const QString& failure() const { return m_lookup.failure(); }

    private:
        struct Entry {
            int status = 1;
            PxBasicInfo info;
        };
        KeptLookup<Entry, qint32> m_lookup;
    };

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
