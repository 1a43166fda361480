#pragma once

#include <QDate>
#include <QString>

// The visit fee that a social-welfare clinic charges: its code and its price on a date.
class clsSocialWelfare {
public:
    // strInsuCode becomes "16303" for a health-insurance visit and "16300" for a medical-aid
    // visit, in every case; sglTxMoney the fee schedule's price of that code valid on dTxDate
    // (read on the module-wide cnInsuPx). False with sglTxMoney -1 when no price row covers the
    // date or the lookup fails.
    bool GetSocialWelfareTxMoney(const QDate& dTxDate, bool bBohum, QString& strInsuCode,
                                 float& sglTxMoney) const;
};
