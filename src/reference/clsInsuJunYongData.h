#pragma once

#include "RefLookup.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The clinic's own analogous codes (table t_JunYong of the clinic-codes database, cnInsuUsPx).
// A treatment line names one by "J" and the decimal text of its JY_Serial. Keeps no state, shows
// no message and raises no error: a failure becomes the member's result.
class clsInsuJunYongData {
public:
    // Opens the caller's query (closed first when open) on every column of t_JunYong by serial:
    // all rows with bIncludeHidden, otherwise only those whose JY_Invisible is "0". False when
    // closing or opening failed.
    bool MakeJunYongSugaList(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                             bool bIncludeHidden = false) const;

    // Inserts one visible row ("0" in JY_Invisible). 1 inserted, -1 the statement failed; the
    // new serial is not read back.
    qint32 AppendNewJunYong(QSqlDatabase cnCon, const QString& strName, const QString& strSanchul,
                            const QString& str12Gubun, const QString& strHang,
                            const QString& strMok, qint32 lngDanga) const;

    // Every output is reset first (texts empty, 0, false), so a caller's prefilled value never
    // survives a missing row or a failure. 1 found, 0 no row with that serial, -1 the statement
    // failed. bInvisible is true exactly when JY_Invisible is "1".
    int GetJunYongInfo(QSqlDatabase cnCon, qint32 lngSerial, QString& strName, QString& strSanchul,
                       QString& str12Gubun, QString& strHang, QString& strMok, qint32& lngDanga,
                       bool& bInvisible) const;

    // One analogous code as GetJunYongInfo reads it.
    struct JunYongInfo {
        QString name;
        QString sanchul;
        QString gubun12;
        QString hang;
        QString mok;
        qint32 danga = 0;
        bool invisible = false;
    };

    // GetJunYongInfo prepared once, for a caller that reads many codes on one connection (a
    // claim build step). failure() says why the last read failed, with the database file and the
    // driver's words.
    class JunYongReader {
    public:
        explicit JunYongReader(QSqlDatabase cnCon);
        // 1 found, 0 no row with that serial, -1 the statement failed; info is reset first.
        int Read(qint32 lngSerial, JunYongInfo& info);
        const QString& failure() const { return m_lookup.failure(); }

    private:
        PreparedLookup m_lookup;
    };
};
