/*
 * Supplies the fee constants in force on a visit date as one record, and maps a claim date to a
 * rule version through a fixed table of date ranges. BaseInfoOn builds the record.
 * GetMoneyBaseInfo calls it once and copies each field to its matching output. GetCheongGuVersion
 * stands apart from both and shares no state with them.
 */
#include "clsMoneyBaseInfo.h"

namespace {
// The day the flat shares of a health-insurance visit rose.
const QDate kNewFlatShares(2001, 7, 1);

// A closed range: both from and to belong to the band.
struct VersionBand {
    QDate from;
    QDate to;
    qint16 version;
};
} // namespace

clsMoneyBaseInfo::BaseInfo clsMoneyBaseInfo::BaseInfoOn(const QDate& dTxDate) {
    BaseInfo b;
    b.lngBaseMoney = 15000;
    b.sglAddRatioBohum = 0.15f;
    b.intOldMan = 65;
    b.sglBohumBonin = 0.30f;
    // The boundary day takes the new amounts: a visit on 2001-07-01 gets 3000 and 1500, one on
    // 2001-06-30 gets 2200 and 1200.
    if (dTxDate >= kNewFlatShares) {
        b.lngBohumBonin = 3000;
        b.lngBohumBoninOld = 1500;
    } else {
        b.lngBohumBonin = 2200;
        b.lngBohumBoninOld = 1200;
    }
    b.lngBoho1Money = 0;
    b.lngBoho2Money = 1500;
    b.lngHandicapMoney = 750;
    b.sglAddRatioBoho = 0.11f;
    b.sglAddRatioCar = 0.15f;
    b.sglAddRatioSanJae = 0.15f;
    b.sglIpwonBoninBohum = 0.20f;
    b.sglIpwonBohoBonin = 0.15f;
    return b;
}

bool clsMoneyBaseInfo::GetMoneyBaseInfo(
    const QDate& dTxDate, qint32& lngBaseMoney, float& sglAddRatioBohum, qint16& intOldMan,
    float& sglBohumBonin, qint32& lngBohumBonin, qint32& lngBohumBoninOld, qint32& lngBoho1Money,
    qint32& lngBoho2Money, qint32& lngHandicapMoney, float& sglAddRatioBoho, float& sglAddRatioCar,
    float& sglAddRatioSanJae, float& sglIpwonBoninBohum, float& sglIpwonBohoBonin) const {
    // A new field has to be set in BaseInfoOn and also copied here, or its output keeps the
    // caller's old value.
    const BaseInfo b = BaseInfoOn(dTxDate);
    lngBaseMoney = b.lngBaseMoney;
    sglAddRatioBohum = b.sglAddRatioBohum;
    intOldMan = b.intOldMan;
    sglBohumBonin = b.sglBohumBonin;
    lngBohumBonin = b.lngBohumBonin;
    lngBohumBoninOld = b.lngBohumBoninOld;
    lngBoho1Money = b.lngBoho1Money;
    lngBoho2Money = b.lngBoho2Money;
    lngHandicapMoney = b.lngHandicapMoney;
    sglAddRatioBoho = b.sglAddRatioBoho;
    sglAddRatioCar = b.sglAddRatioCar;
    sglAddRatioSanJae = b.sglAddRatioSanJae;
    sglIpwonBoninBohum = b.sglIpwonBoninBohum;
    sglIpwonBohoBonin = b.sglIpwonBohoBonin;
    return false;
}

qint16 clsMoneyBaseInfo::GetCheongGuVersion(int intYear, int intMonth, int intDay) const {
    // Bands are tried in order and the first one that contains the date wins. For example,
    // 2004-06-30 falls in band 1 and 2004-07-01 in band 2, while 2011-01-01 matches none and
    // reaches the final 0.
    static const VersionBand bands[] = {
        {QDate(1900, 1, 1), QDate(2001, 6, 30), 0},
        {QDate(2001, 7, 1), QDate(2004, 6, 30), 1},
        {QDate(2004, 7, 1), QDate(2010, 12, 31), 2},
    };
    // Parts such as month 13 or February 30 make an invalid QDate, which returns 0 before any band
    // is compared.
    const QDate d(intYear, intMonth, intDay);
    if (!d.isValid())
        return 0;
    for (const VersionBand& band : bands)
        if (band.from <= d && band.to >= d)
            return band.version;
    return 0;
}
