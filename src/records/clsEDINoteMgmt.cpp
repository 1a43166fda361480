#include "clsEDINoteMgmt.h"

#include "platform/EdiError.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"

#include <QSqlError>
#include <QSqlQuery>

int clsEDINoteMgmt::AppendRecord(qint32 lngCustPK, int intYear, int intMonth) {
    QSqlDatabase cn = modGlobal::cnMaster;
    SqlTransaction tr(cn);
    if (!tr.active())
        throw DatabaseError(QStringLiteral("cannot begin a transaction on the main database: ") +
                            cn.lastError().text());
    if (!SqlUtil::exec(cn,
                       QStringLiteral("Insert Into EDINote ([Customer_PK], [Year], [Month], "
                                      "[EDINote]) Values (?, ?, ?, ?)"),
                       {lngCustPK, intYear, intMonth, QStringLiteral("")}))
        return 0;
    return tr.commit() ? -1 : 0;
}

int clsEDINoteMgmt::GetRecord(qint32 lngCustPK, int intYear, int intMonth, QString& strNote) {
    strNote.clear();
    QSqlQuery q(modGlobal::cnMaster);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT * FROM EDINote WHERE Customer_PK=? AND Year=? AND "
                                        "Month=? ORDER BY EDINote_PK"),
                         {lngCustPK, intYear, intMonth}))
        return -1;
    if (!q.next())
        return 0;
    strNote = SqlUtil::text(SqlUtil::field(q, QStringLiteral("EDINote")));
    return 1;
}
