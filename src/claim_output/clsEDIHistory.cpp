#include "clsEDIHistory.h"

#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"

#include <QSqlQuery>

bool clsEDIHistory::EH_GetNextSerialKey(int intYear, int intMonth, qint32& lngNextSerial) {
    QSqlDatabase db = modGlobal::cnEDIHistory;
    if (!db.isValid() || !db.isOpen())
        return false;
    QSqlQuery q(db);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT Max(SerialKey) AS NextKey FROM EDIHistory "
                                        "WHERE YearNum=? AND MonthNum=?"),
                         {intYear, intMonth}))
        return false;
    if (!q.next() || SqlUtil::isNull(q.value(0)))
        lngNextSerial = 1;
    else
        lngNextSerial = static_cast<qint32>(SqlUtil::number(q.value(0)) + 1);
    return true;
}

bool clsEDIHistory::EH_GetStatus(int intYear, int intMonth, int intInsuType, int intCheongGuType,
                                 bool& bBalSong, bool& bJeobSu, bool& bSimKyeol,
                                 qint32& lngSerialKey) {
    QSqlDatabase db = modGlobal::cnEDIHistory;
    if (!db.isValid() || !db.isOpen())
        return false;
    QSqlQuery q(db);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT * FROM EDIHistory WHERE YearNum=? AND MonthNum=? "
                                        "AND InsuType=? AND CheongGuType=? "
                                        "ORDER BY SerialKey DESC"),
                         {intYear, intMonth, intInsuType, intCheongGuType}))
        return false;
    bBalSong = false;
    bJeobSu = false;
    bSimKyeol = false;
    lngSerialKey = 0;
    if (!q.next())
        return true;
    lngSerialKey =
        static_cast<qint32>(SqlUtil::number(SqlUtil::field(q, QStringLiteral("SerialKey"))));
    if (SqlUtil::flag(SqlUtil::field(q, QStringLiteral("SimKyeol"))))
        bSimKyeol = true;
    else if (SqlUtil::flag(SqlUtil::field(q, QStringLiteral("JeobSu"))))
        bJeobSu = true;
    else if (SqlUtil::flag(SqlUtil::field(q, QStringLiteral("BalSong"))))
        bBalSong = true;
    return true;
}

bool clsEDIHistory::EH_AppendHistory(int intYear, int intMonth, int intInsuType,
                                     int intCheongGuType, qint32 lngSerialKey) {
    QSqlDatabase db = modGlobal::cnEDIHistory;
    SqlTransaction tr(db);
    if (!tr.active())
        return false;
    // The table's unique key on year, month and serial refuses a serial that another run took
    // after this one read the next serial; the insert then fails and nothing is written.
    if (!SqlUtil::exec(db,
                       QStringLiteral("INSERT INTO EDIHistory (YearNum, MonthNum, SerialKey, "
                                      "InsuType, CheongGuType, BalSong, JeobSu, SimKyeol) "
                                      "VALUES (?, ?, ?, ?, ?, 0, 0, 0)"),
                       {intYear, intMonth, lngSerialKey, intInsuType, intCheongGuType}))
        return false;
    return tr.commit();
}

bool clsEDIHistory::SetFlag(const char* column, int intYear, int intMonth, qint32 lngSerialKey) {
    QSqlDatabase db = modGlobal::cnEDIHistory;
    SqlTransaction tr(db);
    if (!tr.active())
        return false;
    if (!SqlUtil::exec(db,
                       QStringLiteral("UPDATE EDIHistory SET %1=1 WHERE YearNum=? AND MonthNum=? "
                                      "AND SerialKey=?")
                           .arg(QLatin1String(column)),
                       {intYear, intMonth, lngSerialKey}))
        return false;
    return tr.commit();
}

bool clsEDIHistory::EH_SetBalSong(int intYear, int intMonth, qint32 lngSerialKey) {
    return SetFlag("BalSong", intYear, intMonth, lngSerialKey);
}

bool clsEDIHistory::EH_SetJeobSu(int intYear, int intMonth, qint32 lngSerialKey) {
    return SetFlag("JeobSu", intYear, intMonth, lngSerialKey);
}

bool clsEDIHistory::EH_SetSimKyeol(int intYear, int intMonth, qint32 lngSerialKey) {
    return SetFlag("SimKyeol", intYear, intMonth, lngSerialKey);
}
