/*
 * Reads and adds rows of t_JunYong on a connection the caller supplies: a list opened on the
 * caller's query, a plain insert, and a read by serial. GetJunYongInfo builds a one-use
 * JunYongReader, so each call prepares the statement anew. A caller reading many serials can keep
 * one reader and reuse its prepared statement.
 */
#include "clsInsuJunYongData.h"

#include "RefLookup.h"
#include "platform/SqlUtil.h"

#include <QSqlRecord>

bool clsInsuJunYongData::MakeJunYongSugaList(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                             bool bIncludeHidden) const {
    // JY_Invisible is compared as the text '0', so when hidden rows are excluded only rows stored
    // with exactly that value are listed.
    const QString sql =
        bIncludeHidden
            ? QStringLiteral("SELECT * FROM t_JunYong ORDER BY JY_Serial")
            : QStringLiteral("SELECT * FROM t_JunYong WHERE JY_Invisible='0' ORDER BY JY_Serial");
    return RefLookup::openList(cnCon, rsTarget, sql);
}

qint32 clsInsuJunYongData::AppendNewJunYong(QSqlDatabase cnCon, const QString& strName,
                                            const QString& strSanchul, const QString& str12Gubun,
                                            const QString& strHang, const QString& strMok,
                                            qint32 lngDanga) const {
    // Values bind in the INSERT's column order, with lngDanga bound as a number. JY_Invisible is
    // written as the literal '0'.
    const bool ok = SqlUtil::exec(
        cnCon,
        QStringLiteral("INSERT INTO t_JunYong (JY_Name, JY_Sanchul, JY_12Gubun, JY_Hang, JY_Mok, "
                       "JY_Danga, JY_Invisible) VALUES (?, ?, ?, ?, ?, ?, '0')"),
        {strName, strSanchul, str12Gubun, strHang, strMok, lngDanga});
    return ok ? 1 : -1;
}

int clsInsuJunYongData::GetJunYongInfo(QSqlDatabase cnCon, qint32 lngSerial, QString& strName,
                                       QString& strSanchul, QString& str12Gubun, QString& strHang,
                                       QString& strMok, qint32& lngDanga, bool& bInvisible) const {
    // The reader lives only for this call, so nothing read here is kept for the next one.
    JunYongReader reader(cnCon);
    JunYongInfo info;
    const int result = reader.Read(lngSerial, info);
    strName = info.name;
    strSanchul = info.sanchul;
    str12Gubun = info.gubun12;
    strHang = info.hang;
    strMok = info.mok;
    lngDanga = info.danga;
    bInvisible = info.invisible;
    return result;
}

namespace {

const QString kJunYongBySerial =
    QStringLiteral("SELECT JY_Name, JY_Sanchul, JY_12Gubun, JY_Hang, JY_Mok, JY_Danga, "
                   "JY_Invisible FROM t_JunYong WHERE JY_Serial=?");
// These positions match the SELECT list one for one. jyColumns is their count, 7, and tells
// PreparedLookup how many leading columns to copy.
enum JunYongColumn { jyName, jySanchul, jy12Gubun, jyHang, jyMok, jyDanga, jyInvisible, jyColumns };

} // namespace

clsInsuJunYongData::JunYongReader::JunYongReader(QSqlDatabase cnCon)
    : m_lookup(cnCon, kJunYongBySerial, jyColumns) {}

int clsInsuJunYongData::JunYongReader::Read(qint32 lngSerial, JunYongInfo& info) {
    // Resetting first is what gives GetJunYongInfo empty outputs on no row or on failure.
    info = JunYongInfo();
    QVariantList values;
    switch (m_lookup.first({lngSerial}, values)) {
    case RefLookup::Outcome::Failed:
        return -1;
    case RefLookup::Outcome::NoRow:
        return 0;
    case RefLookup::Outcome::Row:
        break;
    }
    info.name = SqlUtil::text(values[jyName]);
    info.sanchul = SqlUtil::text(values[jySanchul]);
    info.gubun12 = SqlUtil::text(values[jy12Gubun]);
    info.hang = SqlUtil::text(values[jyHang]);
    info.mok = SqlUtil::text(values[jyMok]);
    // The result of readLong is ignored: a Null, non-numeric or out-of-range price leaves danga at
    // the 0 set by the reset.
    RefLookup::readLong(values[jyDanga], info.danga);
    info.invisible = SqlUtil::text(values[jyInvisible]) == QLatin1String("1");
    return 1;
}
