/*
 * Keeps one row per claim-file run in EDIHistory, through the module-wide history connection that
 * each call reads afresh. Every public member first clears the last error and the serial-taken
 * mark, checks that the connection is open and then runs one statement. Writes run inside a
 * SqlTransaction that is committed only after the statement has succeeded. Any failure stores its
 * cause through Fail and returns false, for the caller to read from EH_LastError. A claim takes
 * its serial from EH_GetNextSerialKey and claims it with EH_AppendHistory, whose insert notices
 * when another run got there first; the flag setters later mark that claim.
 */
#include "clsEDIHistory.h"

#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The history's connection as the module knows it; "edihistory.db" names it where the
// connection is gone and cannot say its file.
const char* const kHistoryFile = "edihistory.db";

// When the handle is valid and names a file, SqlUtil's cause already says which file failed.
// Without a connection, or with one lacking a file name, the fixed history file name is put in
// front so the message still names the database.
QString notOpen(const QSqlDatabase& db) {
    if (db.isValid() && !db.databaseName().isEmpty())
        return SqlUtil::cause(db);
    return QStringLiteral("%1: %2").arg(QLatin1String(kHistoryFile), SqlUtil::cause(db));
}

} // namespace

bool clsEDIHistory::Fail(const QString& strCause) {
    m_strLastError = strCause;
    return false;
}

// The filter is on year and month only, so all insurance and claim kinds of a month draw on one
// serial sequence.
bool clsEDIHistory::EH_GetNextSerialKey(int intYear, int intMonth, qint32& lngNextSerial) {
    m_strLastError.clear();
    m_bSerialTaken = false;
    QSqlDatabase db = modGlobal::cnEDIHistory;
    if (!db.isValid() || !db.isOpen())
        return Fail(notOpen(db));
    QSqlQuery q(db);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT Max(SerialKey) AS NextKey FROM EDIHistory "
                                        "WHERE YearNum=? AND MonthNum=?"),
                         {intYear, intMonth}))
        return Fail(SqlUtil::cause(db, q));
    // A false next() with no error only means there is no row. With an error, reading the result
    // failed.
    const bool bRow = q.next();
    if (!bRow && q.lastError().isValid())
        return Fail(SqlUtil::cause(db, q));
    // MAX over no rows gives one NULL row, so a month without claims takes serial 1. A month whose
    // largest serial is 7 takes 8.
    if (!bRow || SqlUtil::isNull(q.value(0)))
        lngNextSerial = 1;
    else
        lngNextSerial = static_cast<qint32>(SqlUtil::number(q.value(0)) + 1);
    return true;
}

bool clsEDIHistory::EH_GetStatus(int intYear, int intMonth, int intInsuType, int intCheongGuType,
                                 bool& bBalSong, bool& bJeobSu, bool& bSimKyeol,
                                 qint32& lngSerialKey) {
    m_strLastError.clear();
    m_bSerialTaken = false;
    QSqlDatabase db = modGlobal::cnEDIHistory;
    if (!db.isValid() || !db.isOpen())
        return Fail(notOpen(db));
    QSqlQuery q(db);
    // Descending order puts the newest claim first; only that first row is read.
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT * FROM EDIHistory WHERE YearNum=? AND MonthNum=? "
                                        "AND InsuType=? AND CheongGuType=? "
                                        "ORDER BY SerialKey DESC"),
                         {intYear, intMonth, intInsuType, intCheongGuType}))
        return Fail(SqlUtil::cause(db, q));
    const bool bRow = q.next();
    if (!bRow && q.lastError().isValid())
        return Fail(SqlUtil::cause(db, q));
    // The outputs are reset only once the query has run, so a failure leaves the caller's values
    // untouched.
    bBalSong = false;
    bJeobSu = false;
    bSimKyeol = false;
    lngSerialKey = 0;
    if (!bRow)
        return true;
    lngSerialKey =
        static_cast<qint32>(SqlUtil::number(SqlUtil::field(q, QStringLiteral("SerialKey"))));
    // The else-if chain keeps at most one flag: a row with BalSong=1, JeobSu=1 and SimKyeol=0
    // reports only bJeobSu.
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
    m_strLastError.clear();
    m_bSerialTaken = false;
    QSqlDatabase db = modGlobal::cnEDIHistory;
    if (!db.isValid() || !db.isOpen())
        return Fail(notOpen(db));
    SqlTransaction tr(db);
    if (!tr.active())
        return Fail(tr.cause());
    // The table's unique key on year, month and serial refuses a serial that another run took
    // after this one read the next serial; the insert then fails and nothing is written.
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO EDIHistory (YearNum, MonthNum, SerialKey, "
                                  "InsuType, CheongGuType, BalSong, JeobSu, SimKyeol) "
                                  "VALUES (?, ?, ?, ?, ?, 0, 0, 0)")))
        return Fail(SqlUtil::cause(db, q));
    for (const QVariant& v :
         QVariantList{intYear, intMonth, lngSerialKey, intInsuType, intCheongGuType})
        q.addBindValue(v);
    // Both the result code and the "UNIQUE" text must match, so other constraint failures do not
    // count as a taken serial. m_lngTakenSerial is written on every failed insert but is read only
    // while m_bSerialTaken is set.
    if (!q.exec()) {
        // SQLITE_CONSTRAINT (19): the serial is no longer free.
        m_bSerialTaken = SqlUtil::resultCode(q.lastError()) == 19 &&
                         q.lastError().databaseText().contains(QLatin1String("UNIQUE"));
        m_lngTakenSerial = lngSerialKey;
        return Fail(SqlUtil::cause(db, q));
    }
    if (!tr.commit())
        return Fail(tr.cause());
    return true;
}

// Every member clears the mark at its start, so these lines can only describe the most recent
// call.
QStringList clsEDIHistory::EH_SerialTakenLines() const {
    if (!m_bSerialTaken)
        return {};
    return {QStringLiteral("다른 컴퓨터에서 같은 달의 청구서 일련번호 %1을(를) 먼저 사용했습니다.")
                .arg(m_lngTakenSerial),
            QStringLiteral("청구용 파일 생성 작업을 다시 진행하십시오.")};
}

// The column name is spliced into the SQL text; only the three wrappers below pass it, each with a
// fixed name. The values are bound.
bool clsEDIHistory::SetFlag(const char* column, int intYear, int intMonth, qint32 lngSerialKey) {
    m_strLastError.clear();
    m_bSerialTaken = false;
    QSqlDatabase db = modGlobal::cnEDIHistory;
    if (!db.isValid() || !db.isOpen())
        return Fail(notOpen(db));
    SqlTransaction tr(db);
    if (!tr.active())
        return Fail(tr.cause());
    QString error;
    if (!SqlUtil::exec(db,
                       QStringLiteral("UPDATE EDIHistory SET %1=1 WHERE YearNum=? AND MonthNum=? "
                                      "AND SerialKey=?")
                           .arg(QLatin1String(column)),
                       {intYear, intMonth, lngSerialKey}, &error))
        return Fail(SqlUtil::cause(db, error));
    if (!tr.commit())
        return Fail(tr.cause());
    return true;
}

// The three public setters differ only in the flag column they hand to SetFlag.
bool clsEDIHistory::EH_SetBalSong(int intYear, int intMonth, qint32 lngSerialKey) {
    return SetFlag("BalSong", intYear, intMonth, lngSerialKey);
}

bool clsEDIHistory::EH_SetJeobSu(int intYear, int intMonth, qint32 lngSerialKey) {
    return SetFlag("JeobSu", intYear, intMonth, lngSerialKey);
}

bool clsEDIHistory::EH_SetSimKyeol(int intYear, int intMonth, qint32 lngSerialKey) {
    return SetFlag("SimKyeol", intYear, intMonth, lngSerialKey);
}
