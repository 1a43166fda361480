#include "clsInsuJunYongData.h"

#include "RefLookup.h"
#include "platform/SqlUtil.h"

#include <QSqlRecord>

bool clsInsuJunYongData::MakeJunYongSugaList(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                             bool bIncludeHidden) const {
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
    strName.clear();
    strSanchul.clear();
    str12Gubun.clear();
    strHang.clear();
    strMok.clear();
    lngDanga = 0;
    bInvisible = false;
    QSqlRecord row;
    switch (RefLookup::first(cnCon, QStringLiteral("SELECT * FROM t_JunYong WHERE JY_Serial=?"),
                             {lngSerial}, row)) {
    case RefLookup::Outcome::Failed:
        return -1;
    case RefLookup::Outcome::NoRow:
        return 0;
    case RefLookup::Outcome::Row:
        break;
    }
    strName = RefLookup::text(row, QStringLiteral("JY_Name"));
    strSanchul = RefLookup::text(row, QStringLiteral("JY_Sanchul"));
    str12Gubun = RefLookup::text(row, QStringLiteral("JY_12Gubun"));
    strHang = RefLookup::text(row, QStringLiteral("JY_Hang"));
    strMok = RefLookup::text(row, QStringLiteral("JY_Mok"));
    RefLookup::readLong(SqlUtil::field(row, QStringLiteral("JY_Danga")), lngDanga);
    bInvisible = RefLookup::text(row, QStringLiteral("JY_Invisible")) == QLatin1String("1");
    return 1;
}
