/*
 * Picks a fixed fee code by insurance kind and hands the dated price lookup to a fresh
 * clsInsuPxData on the shared connection.
 */
#include "clsSocialWelfare.h"

#include "clsInsuPxData.h"
#include "startup/modGlobal.h"

bool clsSocialWelfare::GetSocialWelfareTxMoney(const QDate& dTxDate, bool bBohum,
                                               QString& strInsuCode, float& sglTxMoney) const {
    strInsuCode = bBohum ? QStringLiteral("16303") : QStringLiteral("16300");
    return clsInsuPxData().GetInsuPxMoneyByCodeDate(modGlobal::cnInsuPx, strInsuCode, dTxDate,
                                                    sglTxMoney);
}
