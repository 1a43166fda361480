#include "clsTreatMoney.h"

#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"

#include <QDate>
#include <QSqlQuery>

namespace {

constexpr int kRecalculatedVersion = 2;

const QString kInsuredCategories =
    QStringLiteral("(Calcu_Type='1' OR Calcu_Type='2' OR Calcu_Type='3' OR Calcu_Type='4' OR "
                   "Calcu_Type='5' OR Calcu_Type='6' OR Calcu_Type='8' OR Calcu_Type='9')");

// First and last day of the month as 'YYYY-MM-DD'; false when year and month form no date.
bool monthWindow(int year, int month, QString& first, QString& last) {
    const QDate start(year, month, 1);
    if (!start.isValid())
        return false;
    first = start.toString(QStringLiteral("yyyy-MM-dd"));
    last = start.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

} // namespace

bool clsTreatMoney::TM_MarkRecalculated(int intYear, int intMonth) {
    QString first;
    QString last;
    if (!monthWindow(intYear, intMonth, first, last))
        return false;
    QSqlDatabase cn = modGlobal::cnMaster;
    SqlTransaction tr(cn);
    if (!tr.active())
        return false;
    if (!SqlUtil::exec(cn,
                       QStringLiteral("UPDATE Receipt SET VERSION=? WHERE (TxDate BETWEEN ? AND "
                                      "?) AND ") +
                           kInsuredCategories,
                       {kRecalculatedVersion, first, last}))
        return false;
    return tr.commit();
}

bool clsTreatMoney::TM_IsRecalculated(int intYear, const int& intMonth) {
    QString first;
    QString last;
    if (!monthWindow(intYear, intMonth, first, last))
        return false;
    QSqlQuery q(modGlobal::cnMaster);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT COUNT(*) AS Result FROM Receipt WHERE (TxDate "
                                        "BETWEEN ? AND ?) AND ") +
                             kInsuredCategories +
                             QStringLiteral(" AND (VERSION<>? OR VERSION IS NULL)"),
                         {first, last, kRecalculatedVersion}))
        return false;
    if (!q.next())
        return true;
    const QVariant result = q.value(0);
    return SqlUtil::isNull(result) || SqlUtil::number(result) == 0;
}
