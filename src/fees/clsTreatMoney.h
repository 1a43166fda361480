#pragma once

#include "platform/GridArray.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The clinic product's visit-fee calculator and its receipts (table Receipt of the clinic's main
// database, one row per patient and visit date).
//
// A visit's money is split in two insured parts: the VPart (lines with no fixed patient rate,
// the v_ columns) and the IPart (lines with a 20 per cent patient rate, the i_ columns); beside
// them the full-pay money (lines the patient pays wholly) and the uninsured money make the
// general amount. Amounts are single precision; "rounded to the won" takes halves away from zero,
// "cut to 10 won" truncates toward zero, "rounded to 10 won" rounds a tenth to the won.
//
// Payer categories (Calcu_Type, v_CalcuType, i_CalcuType): "0" nothing insured, "1" 정률, "2" 정액,
// "5" 경로우대 (health insurance), "3" 1종, "4" 2종, "8" 2종장애, "9" 행려 (medical aid), and from
// the overrides "6" 공상, "A" 비청구, "B" 자보.
//
// The members keep no state and show no messages of their own; they report through their result.
// A Null amount counts as 0.
class clsTreatMoney {
public:
    // Calculates the visit of the patient on dTxDate from its treatment lines and writes the
    // visit's receipt row through cnConMaster, inserting it (HandWrite 0, name and chart number of
    // the patient) or rewriting its money columns and payer categories (name, chart number,
    // HandWrite and MisuMoney stay); VERSION becomes 1 either way. The lines, the patient's
    // medical-aid grade and birth date and the welfare flag are read on the module-wide cnMaster,
    // analogous codes on the module-wide cnInsuUsPx and the welfare visit fee on the module-wide
    // cnInsuPx; cnConInsuPx and cnConInsuUsPx are not used. True when the row was written; false
    // when the lines cannot be read, the date is not valid or the write fails (the row then stays
    // as it was).
    static bool TM_CalcuAndWrite(QSqlDatabase cnConMaster, QSqlDatabase cnConInsuPx,
                                 QSqlDatabase cnConInsuUsPx, qint32 lngCustomer_PK,
                                 const QDate& dTxDate);

    // True when the visit has a receipt row; strInsuType then holds the first row's Calcu_Type
    // (Null as empty text), else the empty text. Throws DatabaseError when the query cannot run.
    static bool TM_ExistReceipt(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate,
                                QString& strInsuType);

private:
    struct DayMoney;

    // The day calculation: the visit's money by part from its treatment lines. False only when
    // the lines cannot be read; any other failing step is skipped.
    static bool CalcuDayMoney(qint32 lngCustomer_PK, const QDate& dTxDate, DayMoney& result);
    // Inserts or rewrites the visit's receipt row, the existence test and the write in one
    // transaction. True when committed.
    static bool WriteReceiptRow(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate,
                                const DayMoney& m);
    // Whether an analogous code ("J" followed by its serial) lies outside the add ratio
    // (JY_12Gubun "1"); a code that cannot be read counts as added.
    static bool JunYongNotAdded(const QString& strPxCode);
    // To the nearest won, halves away from zero.
    static float RoundWon(float sglValue);
    // Down to 10 won, toward zero.
    static float CutWon10(float sglValue);
    // To the nearest 10 won, halves away from zero.
    static float RoundWon10(float sglValue);

public:
    // Overrides of an already written receipt row (the first row of the patient and date): the
    // six part amounts are moved between patient share, claim and fund share and the totals are
    // written anew from them; every other column keeps its value. V and I are the sums of each
    // part's three amounts as read.
    //  - General ("0") and car insurance ("B"): the patient pays V and I.
    //  - 공상 ("6" for a part with money, else "0"): the claim takes V and I.
    //  - Not claimed ("A"): each part keeps its patient share; claim and fund share are dropped.
    // True when the row was rewritten or there is no row; false when the row cannot be read or
    // the update fails (the row then stays as it was).
    static bool TM_ForceGeneral(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate);
    static bool TM_ForceGongSang(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate);
    static bool TM_ForceCarBohum(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate);
    static bool TM_ForceNotCheonggu(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                    const QDate& dTxDate);

    // The visit broken down by treatment category as a receipt shows it (insured lines by code
    // family, uninsured and full-pay money), with the stored shares of its receipt row (0 when
    // there is none). The lines, the grade, the welfare flag and the stored row are read on
    // cnCon. True when the lines were read (also when there are none); false when their query
    // fails, and then every output keeps the caller's value.
    static bool TM_CalcuDetail(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate,
                               float& sglInsuJinChal, float& sglInsuDrug, float& sglInsuTreat,
                               float& sglInsuTest, float& sglInsuEtc, float& sglGenDrug,
                               float& sglGenEtc, float& sglJiJinchal, float& sglJiTreat,
                               float& sglJiTest, float& sglJiETC, float& sglBonIn,
                               float& sglCheongGu, float& sglHandicap, float& sglGeneral,
                               int* intTreatCount = nullptr, int* intYaganHuil = nullptr,
                               float* sglBonin100 = nullptr);

    // The patient's visits with money (patient share, claim or general amount not 0) in the
    // period, both ends included, in date order: six columns 0 TxDate, 1 "외래", 2 total,
    // 3 claim, 4 and 5 patient share plus general amount; the four sums likewise. 0 done (also
    // with no rows), -1 the query failed (the list is empty and the sums 0).
    static int TM_CalcuPeriod(QSqlDatabase cnCon, qint32 lngCustPK, const QDate& dTxDateStart,
                              const QDate& dTxDateEnd, GridArray& xTarget, qint32& lngSumTotal,
                              qint32& lngSumBohumja, qint32& lngSumBonin, qint32& lngSumGongJae);

    // First and last visit with money in the period. 1 found, 0 none (outputs unchanged),
    // -1 the query failed.
    static int TM_GetVisitedPeriod(QSqlDatabase cnCon, qint32 lngCustPK, const QDate& dTxDateStart,
                                   const QDate& dTxDateEnd, QDate& dMinDate, QDate& dMaxDate);

    // The stored amounts of the visit's first receipt row. A Null HandWrite leaves lHandWrite.
    // True found; false no row or the query failed (outputs unchanged).
    static bool TM_GetInfo(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate,
                           float& sglBonIn, float& sglCheongGu, float& sglHandicap,
                           float& sglGeneral, bool& lHandWrite, float& sglCalcuNotAdd,
                           float& sglCalcuAdd, QString& strCalcuType);

    // Receipt_PK of the visit's first row (0 first). 0 found, -1 no row, -2 the query failed.
    static int TM_GetReceiptPKByCustAndTxDate(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                              const QDate& dTxDate, qint32& lngReceipt_PK);

    // Every receipt of the day with money or an outstanding amount, by patient key: six columns
    // 0 Customer_PK, 1 Bonin_Money, 2 CheongGu_Money, 3 General_Money (as stored, Null stays
    // Null), 4 the label of the payer category, 5 MisuMoney (Null as 0). True done; false the
    // query failed (xResult unchanged).
    static bool TM_GetTreatMoneySummaryByDate(QSqlDatabase cnCon, const QDate& dTxDate,
                                              GridArray& xResult);

    // The newest and the oldest of the patient's latest intLastCount receipts with money above 0
    // (all of them when intLastCount is 0). 0 found, -1 none (outputs unchanged), -2 the query
    // failed or the count is negative.
    static int TM_GetFirstVisited(QSqlDatabase cnCon, qint32 lngCustomer_PK, int intLastCount,
                                  QDate& dTxDateStart, QDate& dTxDateEnd);

    // The largest Receipt_PK, 0 when there is no receipt. 0 done, -1 the query failed (0 then).
    static int TM_GetMaxCount(QSqlDatabase cnCon, qint32& lngMaxCount);

    // The month's fee recalculation mark lives on the day receipts (Receipt.VERSION: 1 written
    // by the calculator, 2 the month's mark, Null never set) of the insured payer categories "1"
    // to "6", "8" and "9"; both members work on the module-wide main connection.

    // Sets VERSION 2 on every insured receipt of the month in one transaction. True when
    // committed; false when anything failed, and then nothing is changed.
    static bool TM_MarkRecalculated(int intYear, int intMonth);

    // True when no insured receipt of the month has a VERSION other than 2 (Null counts as
    // other); false when one has or when the query cannot run. intMonth is not changed.
    static bool TM_IsRecalculated(int intYear, const int& intMonth);
};
