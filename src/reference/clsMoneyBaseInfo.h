#pragma once

#include <QDate>
#include <QtGlobal>

// The fee base amounts, patient-share rates and add ratios that the program carries as constants,
// and the claim-rule version of a claim date. Reads no database and keeps no state.
//
// Rates and ratios are single precision: callers compute with the floats nearest to 0.15, 0.30,
// 0.11 and 0.20 (0.11f lies just below 0.11, the others just above), as the claims always did.
class clsMoneyBaseInfo {
public:
    // The fourteen values in force on one visit date, in the order of GetMoneyBaseInfo.
    struct BaseInfo {
        qint32 lngBaseMoney = 0;
        float sglAddRatioBohum = 0;
        qint16 intOldMan = 0;
        float sglBohumBonin = 0;
        qint32 lngBohumBonin = 0;
        qint32 lngBohumBoninOld = 0;
        qint32 lngBoho1Money = 0;
        qint32 lngBoho2Money = 0;
        qint32 lngHandicapMoney = 0;
        float sglAddRatioBoho = 0;
        float sglAddRatioCar = 0;
        float sglAddRatioSanJae = 0;
        float sglIpwonBoninBohum = 0;
        float sglIpwonBohoBonin = 0;
    };

    // The values of a visit date as one record.
    static BaseInfo BaseInfoOn(const QDate& dTxDate);

    // Sets all fourteen outputs for the visit date. Only the flat shares of a health-insurance
    // visit depend on it: 3000 and 1500 won from 2001-07-01, 2200 and 1200 before. The result
    // carries no information (always false); no caller tests it.
    bool GetMoneyBaseInfo(const QDate& dTxDate, qint32& lngBaseMoney, float& sglAddRatioBohum,
                          qint16& intOldMan, float& sglBohumBonin, qint32& lngBohumBonin,
                          qint32& lngBohumBoninOld, qint32& lngBoho1Money, qint32& lngBoho2Money,
                          qint32& lngHandicapMoney, float& sglAddRatioBoho, float& sglAddRatioCar,
                          float& sglAddRatioSanJae, float& sglIpwonBoninBohum,
                          float& sglIpwonBohoBonin) const;

    // The claim-rule version of the date intYear-intMonth-intDay: 0 up to 2001-06-30, 1 from
    // 2001-07-01 to 2004-06-30, 2 from 2004-07-01 to 2010-12-31, 0 for any other date. An omitted
    // day is the first of the month; numbers that make no valid date give 0.
    qint16 GetCheongGuVersion(int intYear, int intMonth, int intDay = 1) const;
};
