// Claim staging, first group: visits (T_Alpha), treatment lines (T_Gamma), diagnoses (T_Beta) and
// patients (T_Master).
//
// Every step reads the clinic's databases through the module-wide connections and writes only
// the temporary claim database, all of its rows in one transaction (the database is made afresh
// from the template at every build). Rows saved before a step stops early are kept, as they
// would be when saved one by one. Lookups that run once per row use statements prepared once per
// step.
#include "clsEDITemp060.h"

#include "platform/EdiError.h"
#include "platform/Services.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "records/clsProgressData.h"
#include "startup/modGlobal.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace {

QString sqlDateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A text to write: empty, never Null (the driver writes a null QString as Null).
QString nn(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

// Blanks (spaces) at the end removed, as the clinic's padded text columns are read.
QString rtrimBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Blanks (spaces) at both ends removed.
QString trimBlanks(const QString& s) {
    qsizetype b = 0;
    while (b < s.size() && s.at(b) == QLatin1Char(' '))
        ++b;
    return rtrimBlanks(s.mid(b));
}

// The whole number that the text begins with (ASCII digits only); 0 when it begins with none or
// the digits do not fit a 32-bit key.
qint32 leadingNumber(QStringView text) {
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        n = n * 10 + (c.unicode() - '0');
        if (n > std::numeric_limits<qint32>::max())
            return 0;
    }
    return static_cast<qint32>(n);
}

// A point-acupuncture line: the code's first five characters lie between "40011" and "40080".
bool isPointAcupunctureCode(const QString& code) {
    const QString five = code.left(5);
    return five.compare(QLatin1String("40011")) >= 0 && five.compare(QLatin1String("40080")) <= 0;
}

// The payer categories of the run as bound values.
QVariantList asBinds(const QStringList& values) {
    QVariantList binds;
    for (const QString& v : values)
        binds << v;
    return binds;
}

// Point codes by point name (the fee schedule's InsuPoint), the statement prepared once and the
// answers kept for the step: the schedule does not change while a claim is built.
class PointCodeReader {
public:
    // 0 found, -1 no row, -2 the statement failed.
    int codeOf(const QString& name, QString& code) {
        code.clear();
        if (const auto it = m_cache.constFind(name); it != m_cache.constEnd()) {
            code = it->code;
            return it->status;
        }
        if (!m_prepared) {
            m_query = QSqlQuery(modGlobal::cnInsuPx);
            m_query.setForwardOnly(true);
            if (!modGlobal::cnInsuPx.isValid() || !modGlobal::cnInsuPx.isOpen() ||
                !m_query.prepare(QStringLiteral("SELECT PointCode FROM InsuPoint WHERE "
                                                "PointName=? ORDER BY rowid LIMIT 1")))
                return -2;
            m_prepared = true;
        }
        m_query.bindValue(0, name);
        if (!m_query.exec())
            return -2;
        Entry e;
        if (m_query.next()) {
            e.status = 0;
            e.code = SqlUtil::text(m_query.value(0));
        }
        m_query.finish();
        m_cache.insert(name, e);
        code = e.code;
        return e.status;
    }

    // The codes of "," separated names, each looked up without its blanks, concatenated. The
    // status of the last name, except that a failed lookup of any name gives -2.
    int codeSerialOf(const QString& nameSerial, QString& codeSerial) {
        codeSerial.clear();
        if (nameSerial.isEmpty())
            return 0;
        int status = 0;
        bool failed = false;
        for (const QString& piece : nameSerial.split(QLatin1Char(','))) {
            QString code;
            status = codeOf(trimBlanks(piece), code);
            if (status == 0)
                codeSerial += code;
            else if (status == -2)
                failed = true;
        }
        return failed ? -2 : status;
    }

private:
    struct Entry {
        int status = -1;
        QString code;
    };
    QSqlQuery m_query;
    bool m_prepared = false;
    QHash<QString, Entry> m_cache;
};

// Disease code and treatment subject by diagnosis name (the fee schedule's InsuDisease).
class DiseaseReader {
public:
    // 0 found, -1 no row (both empty), -2 the statement failed.
    int codeOf(const QString& name, QString& code, QString& kwaMok) {
        code.clear();
        kwaMok.clear();
        if (const auto it = m_cache.constFind(name); it != m_cache.constEnd()) {
            code = it->code;
            kwaMok = it->kwaMok;
            return it->status;
        }
        if (!m_prepared) {
            m_query = QSqlQuery(modGlobal::cnInsuPx);
            m_query.setForwardOnly(true);
            if (!modGlobal::cnInsuPx.isValid() || !modGlobal::cnInsuPx.isOpen() ||
                !m_query.prepare(QStringLiteral("SELECT DxCode, JinRyoKwaMok FROM InsuDisease "
                                                "WHERE DxName=? ORDER BY rowid LIMIT 1")))
                return -2;
            m_prepared = true;
        }
        m_query.bindValue(0, name);
        if (!m_query.exec())
            return -2;
        Entry e;
        e.status = -1;
        if (m_query.next()) {
            e.status = 0;
            e.code = SqlUtil::text(m_query.value(0));
            e.kwaMok = SqlUtil::text(m_query.value(1));
        }
        m_query.finish();
        m_cache.insert(name, e);
        code = e.code;
        kwaMok = e.kwaMok;
        return e.status;
    }

private:
    struct Entry {
        int status = -1;
        QString code;
        QString kwaMok;
    };
    QSqlQuery m_query;
    bool m_prepared = false;
    QHash<QString, Entry> m_cache;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Visits (T_Alpha)

bool clsEDITemp060::ET_OpenAlphaPart(QSqlQuery& rs, int intTreatType,
                                     const QString& strCondition, int& rowCount) {
    const QString p = intTreatType == 0 ? QStringLiteral("v_") : QStringLiteral("i_");
    // An empty share counts as share 0; the conditions on Detail make the join an inner one.
    const QString share = intTreatType == 0
                              ? QStringLiteral("(COALESCE(Detail.BoninPercent, 0) <> 20)")
                              : QStringLiteral("(Detail.BoninPercent = 20)");
    QString sql = QStringLiteral(
                      "SELECT Receipt.Customer_PK, Receipt.TxDate, "
                      "Receipt.%1Bonin AS Bonin_Money, Receipt.%1CheongGu AS CheongGu_Money, "
                      "Receipt.%1Handicap AS Handicap_Money, "
                      "Receipt.%1NotAdd AS Calcu_NotAdd, Receipt.%1Add AS Calcu_Add, "
                      "Receipt.%1CalcuType AS Calcu_Type, "
                      "MAX(Detail.TxTime) AS MaxTxTime, MAX(Detail.TxCount) AS MaxTxCount "
                      "FROM Receipt INNER JOIN Detail "
                      "ON (Detail.Customer_PK=Receipt.Customer_PK) AND "
                      "(Detail.TxDate=Receipt.TxDate) "
                      "WHERE (Detail.InsuYes <> 0) AND %2 AND ")
                      .arg(p, share);
    QVariantList binds;
    if (strCondition.isEmpty()) {
        sql += QStringLiteral("(Receipt.TxDate BETWEEN ? AND ?) AND "
                              "(Receipt.%1CalcuType IN (?, ?, ?, ?)) ")
                   .arg(p);
        binds << sqlDateText(dStartDate) << sqlDateText(dEndDate) << asBinds(EW_CalcuTypeGroup());
    } else {
        sql += QLatin1Char('(') + EW_SelectedVisitsSql(strCondition) + QStringLiteral(") ");
    }
    sql += QStringLiteral("GROUP BY Receipt.Customer_PK, Receipt.TxDate, Receipt.%1Bonin, "
                          "Receipt.%1CheongGu, Receipt.%1Handicap, Receipt.%1NotAdd, "
                          "Receipt.%1Add, Receipt.%1CalcuType "
                          "ORDER BY Receipt.Customer_PK, Receipt.%1CalcuType, Receipt.TxDate, "
                          "MIN(Receipt.Receipt_PK)")
               .arg(p);
    rowCount = EW_CountRows(modGlobal::cnMaster, sql, binds);
    if (rowCount < 0)
        return false;
    rs = QSqlQuery(modGlobal::cnMaster);
    return SqlUtil::select(rs, sql, binds);
}

bool clsEDITemp060::ET_OpenAlphaVPart(QSqlQuery& rs, int& rowCount) {
    return ET_OpenAlphaPart(rs, 0, QString(), rowCount);
}

bool clsEDITemp060::ET_OpenAlphaIPart(QSqlQuery& rs, int& rowCount) {
    return ET_OpenAlphaPart(rs, 1, QString(), rowCount);
}

bool clsEDITemp060::ET_OpenAlphaVPartByCustomer(QSqlQuery& rs, const QString& strCondition,
                                                int& rowCount) {
    return ET_OpenAlphaPart(rs, 0, strCondition, rowCount);
}

bool clsEDITemp060::ET_OpenAlphaIPartByCustomer(QSqlQuery& rs, const QString& strCondition,
                                                int& rowCount) {
    return ET_OpenAlphaPart(rs, 1, strCondition, rowCount);
}

bool clsEDITemp060::ET_MakeAlpha(const QString& strCustomerCondition) {
    QSqlQuery insert(m_cnEDI);
    if (!m_cnEDI.isValid() || !m_cnEDI.isOpen() ||
        !insert.prepare(QStringLiteral(
            "INSERT INTO T_Alpha (Customer_PK, Calcu_Type, TxDate, Treat_Type, Bonin_Money, "
            "CheongGu_Money, Handicap_Money, Calcu_NotAdd, Calcu_Add, TxCount, TxTime) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        ShowConnectFailure();
        return false;
    }
    QSqlQuery partV;
    QSqlQuery partI;
    int countV = 0;
    int countI = 0;
    bool okV;
    bool okI;
    if (strCustomerCondition.isEmpty()) {
        okV = ET_OpenAlphaVPart(partV, countV);
        okI = ET_OpenAlphaIPart(partI, countI);
    } else {
        okV = ET_OpenAlphaVPartByCustomer(partV, strCustomerCondition, countV);
        okI = ET_OpenAlphaIPartByCustomer(partI, strCustomerCondition, countI);
    }
    if (!okV || !okI) {
        ShowConnectFailure();
        return false;
    }

    SqlTransaction transaction(m_cnEDI);
    auto stage = [&](QSqlQuery& row, int treatType) {
        const QVariant maxTime = SqlUtil::field(row, QStringLiteral("MaxTxTime"));
        insert.bindValue(0, SqlUtil::number(row.value(0)));
        insert.bindValue(1, nn(SqlUtil::text(SqlUtil::field(row, QStringLiteral("Calcu_Type")))));
        insert.bindValue(2, row.value(1));
        insert.bindValue(3, treatType);
        insert.bindValue(4, SqlUtil::number(SqlUtil::field(row, QStringLiteral("Bonin_Money"))));
        insert.bindValue(5,
                         SqlUtil::number(SqlUtil::field(row, QStringLiteral("CheongGu_Money"))));
        insert.bindValue(6,
                         SqlUtil::number(SqlUtil::field(row, QStringLiteral("Handicap_Money"))));
        insert.bindValue(7, SqlUtil::number(SqlUtil::field(row, QStringLiteral("Calcu_NotAdd"))));
        insert.bindValue(8, SqlUtil::number(SqlUtil::field(row, QStringLiteral("Calcu_Add"))));
        insert.bindValue(9, SqlUtil::number(SqlUtil::field(row, QStringLiteral("MaxTxCount"))));
        insert.bindValue(10, SqlUtil::isNull(maxTime) ? QStringLiteral("12:00")
                                                      : nn(maxTime.toString()));
        insert.exec(); // a row that cannot be saved is skipped
    };
    WalkWithProgress(partV, countV, [&](QSqlQuery& row) { stage(row, 0); });
    WalkWithProgress(partI, countI, [&](QSqlQuery& row) { stage(row, 1); });
    transaction.commit();
    return true;
}

bool clsEDITemp060::ET_RemakeAlphaForSocialWelfare() {
    return SqlUtil::exec(m_cnEDI,
                         QStringLiteral("UPDATE T_Alpha SET TxCount=1 WHERE TxCount IS NOT 1"));
}

// ---------------------------------------------------------------------------------------------
// Treatment lines (T_Gamma)

bool clsEDITemp060::EW_PrepareJunYongReader(QSqlQuery& qJunYong) {
    if (!modGlobal::cnInsuUsPx.isValid() || !modGlobal::cnInsuUsPx.isOpen())
        return false;
    qJunYong = QSqlQuery(modGlobal::cnInsuUsPx);
    qJunYong.setForwardOnly(true);
    return qJunYong.prepare(QStringLiteral(
        "SELECT JY_Sanchul, JY_12Gubun, JY_Hang, JY_Mok FROM t_JunYong WHERE JY_Serial=?"));
}

int clsEDITemp060::EW_ReadJunYong(QSqlQuery* qJunYong, qint32 lngSerial, QString& strSanchul,
                                  QString& str12Gubun, QString& strHang, QString& strMok) {
    strSanchul.clear();
    str12Gubun.clear();
    strHang.clear();
    strMok.clear();
    if (!qJunYong)
        return -1;
    qJunYong->bindValue(0, lngSerial);
    if (!qJunYong->exec())
        return -1;
    int result = 0;
    if (qJunYong->next()) {
        strSanchul = SqlUtil::text(qJunYong->value(0));
        str12Gubun = SqlUtil::text(qJunYong->value(1));
        strHang = SqlUtil::text(qJunYong->value(2));
        strMok = SqlUtil::text(qJunYong->value(3));
        result = 1;
    }
    qJunYong->finish();
    return result;
}

bool clsEDITemp060::EW_GetHangMokByInsuCode(const QString& strInsuCode, QSqlQuery* qJunYong,
                                            QString& strHang, QString& strMok,
                                            QString& strCodeGubun, QString& str12Gubun) {
    if (strInsuCode.isEmpty())
        return true;
    const QChar first = strInsuCode.at(0);
    if (first == QLatin1Char('1')) {
        strHang = QStringLiteral("01");
        const QString three = strInsuCode.left(3);
        if (three == QLatin1String("101"))
            strMok = QStringLiteral("01");
        else if (three == QLatin1String("102"))
            strMok = QStringLiteral("02");
        else if (three == QLatin1String("131"))
            strMok = QStringLiteral("99");
        else if (three == QLatin1String("163"))
            strMok = QStringLiteral("02");
        strCodeGubun = QStringLiteral("A");
        str12Gubun = QStringLiteral("1");
    } else if (first == QLatin1Char('2')) {
        strHang = QStringLiteral("05");
        strMok = QStringLiteral("01");
        strCodeGubun = QStringLiteral("A");
        str12Gubun = QStringLiteral("2");
    } else if (first == QLatin1Char('3')) {
        strHang = QStringLiteral("03");
        strMok = QStringLiteral("02");
        strCodeGubun = QStringLiteral("A");
        str12Gubun = QStringLiteral("2");
    } else if (first == QLatin1Char('4')) {
        strHang = QStringLiteral("04");
        const QString four = strInsuCode.left(4);
        if (four == QLatin1String("4030"))
            strMok = QStringLiteral("02");
        else if (four == QLatin1String("4031"))
            strMok = QStringLiteral("03");
        else if (four == QLatin1String("4040"))
            strMok = QStringLiteral("99");
        else if (strInsuCode.left(2) == QLatin1String("45"))
            strMok = QStringLiteral("04");
        else
            strMok = QStringLiteral("01");
        strCodeGubun = QStringLiteral("A");
        str12Gubun = QStringLiteral("2");
    } else if (first == QLatin1Char('B') || first == QLatin1Char('C')) {
        strHang = QStringLiteral("03");
        strMok = QStringLiteral("01");
        strCodeGubun = QStringLiteral("C");
        str12Gubun = QStringLiteral("1");
    } else if (first == QLatin1Char('K')) {
        strHang = QStringLiteral("04");
        strMok = QStringLiteral("99");
        strCodeGubun = QStringLiteral("H");
        str12Gubun = QStringLiteral("1");
    } else if (first == QLatin1Char('J')) {
        // A serial without a row (or a failed read) gives empty texts.
        QString sanchul;
        EW_ReadJunYong(qJunYong, leadingNumber(QStringView(strInsuCode).mid(1)), sanchul,
                       str12Gubun, strHang, strMok);
        strCodeGubun = QStringLiteral("B");
    }
    return true;
}

bool clsEDITemp060::ET_OpenGammaPart(QSqlQuery& rs, int intTreatType,
                                     const QString& strCondition, int& rowCount) {
    const QString p = intTreatType == 0 ? QStringLiteral("v_") : QStringLiteral("i_");
    const QString share = intTreatType == 0
                              ? QStringLiteral("COALESCE(Detail.BoninPercent, 0) <> 20")
                              : QStringLiteral("Detail.BoninPercent = 20");
    QString sql =
        QStringLiteral(
            "SELECT Receipt.Customer_PK, Receipt.%1CalcuType AS Calcu_Type, "
            "Detail.Detail_PK, Detail.TxDate, Detail.DxName, Detail.InsuCode, Detail.PxName, "
            "Detail.TxCount, Detail.IsDrug, Detail.TxMoney, Detail.DAYTU, Detail.InsuYes, "
            "Detail.TxTime, Detail.BoninPercent "
            "FROM Receipt INNER JOIN Detail ON (Receipt.Customer_PK=Detail.Customer_PK) AND "
            "(Receipt.TxDate=Detail.TxDate) "
            "WHERE ((Detail.InsuYes <> 0 AND %2) OR (Detail.BoninPercent = 100)) AND ")
            .arg(p, share);
    QVariantList binds;
    if (strCondition.isEmpty()) {
        sql += QStringLiteral("(Detail.TxDate BETWEEN ? AND ?) AND "
                              "(Receipt.%1CalcuType IN (?, ?, ?, ?)) ")
                   .arg(p);
        binds << sqlDateText(dStartDate) << sqlDateText(dEndDate) << asBinds(EW_CalcuTypeGroup());
    } else {
        sql += QLatin1Char('(') + EW_SelectedVisitsSql(strCondition) + QStringLiteral(") ");
    }
    sql += QStringLiteral("ORDER BY Receipt.Customer_PK, Receipt.%1CalcuType, Detail.Detail_PK, "
                          "Receipt.Receipt_PK")
               .arg(p);
    rowCount = EW_CountRows(modGlobal::cnMaster, sql, binds);
    if (rowCount < 0)
        return false;
    rs = QSqlQuery(modGlobal::cnMaster);
    return SqlUtil::select(rs, sql, binds);
}

bool clsEDITemp060::ET_MakeGamma(const QString& strCustomerCondition) {
    QSqlQuery insert(m_cnEDI);
    if (!m_cnEDI.isValid() || !m_cnEDI.isOpen() ||
        !insert.prepare(QStringLiteral(
            "INSERT INTO T_Gamma (Customer_PK, Calcu_Type, TxDate, Detail_PK, InsuYes, InsuCode, "
            "DxName, PxName, TxCount, DAYTU, IsDrug, TxMoney, ContentsName, ContentsCode, "
            "항번호, 목번호, 코드구분, 타입12구분, TxTime, BoninPercent, Treat_Type) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        ShowConnectFailure();
        return false;
    }
    QSqlQuery parts[2];
    int counts[2] = {0, 0};
    const bool ok0 = ET_OpenGammaPart(parts[0], 0, strCustomerCondition, counts[0]);
    const bool ok1 = ET_OpenGammaPart(parts[1], 1, strCustomerCondition, counts[1]);
    if (!ok0 || !ok1) {
        ShowConnectFailure();
        return false;
    }

    QSqlQuery junYongQuery;
    // A reader that cannot be prepared finds no analogous code.
    QSqlQuery* junYong = EW_PrepareJunYongReader(junYongQuery) ? &junYongQuery : nullptr;
    PointCodeReader points;
    QSet<qint32> paidInFull; // Detail_PK of the lines paid in full staged by the first pass

    SqlTransaction transaction(m_cnEDI);
    for (int treatType = 0; treatType < 2; ++treatType) {
        QSqlQuery& rs = parts[treatType];
        if (counts[treatType] > 0)
            emit MaxInfo(counts[treatType]);
        int position = 0;
        while (rs.next()) {
            emit CurrentInfo(++position);
            // Every value of a line is read afresh: an empty field gives its empty value, never
            // the value of the line before.
            const qint32 detailPk = static_cast<qint32>(SqlUtil::number(rs.value(2)));
            const int boninPercent = static_cast<int>(SqlUtil::number(rs.value(13)));
            if (treatType == 1 && boninPercent == 100 && paidInFull.contains(detailPk))
                continue; // already staged with the outpatient-rate part
            const QString insuCode = SqlUtil::text(rs.value(5));
            const int isDrug = static_cast<int>(SqlUtil::number(rs.value(8)));
            const qint64 txCount = isDrug == 1 ? SqlUtil::number(rs.value(7)) : 1;

            QString hang, mok, codeGubun, gubun12;
            EW_GetHangMokByInsuCode(insuCode, junYong, hang, mok, codeGubun, gubun12);

            QString contentsName, contentsCode;
            if (isPointAcupunctureCode(insuCode)) {
                GridArray subDetail;
                try {
                    QString txItem, dxName, pxCode, pxName, txDoctor;
                    int count = 0, drug = 0;
                    float dayTu = 0;
                    bool insuYes = false;
                    qint32 money = 0;
                    clsProgressData::GetProgress(modGlobal::cnMaster, detailPk, txItem, dxName,
                                                 pxCode, pxName, count, dayTu, insuYes, drug,
                                                 money, txDoctor, subDetail);
                } catch (const EdiError&) {
                    transaction.commit();
                    return false;
                }
                if (subDetail.rowCount() > 0) {
                    subDetail.sort({GridArray::SortKey{4, true, false, Qt::CaseSensitive}});
                    clsProgressData::XPointSubDetail2String(subDetail, contentsName);
                    if (points.codeSerialOf(contentsName, contentsCode) == -2) {
                        transaction.commit();
                        return false;
                    }
                }
            }

            insert.bindValue(0, SqlUtil::number(rs.value(0)));
            insert.bindValue(1, nn(SqlUtil::text(rs.value(1))));
            insert.bindValue(2, rs.value(3));
            insert.bindValue(3, detailPk);
            insert.bindValue(4, SqlUtil::flag(rs.value(11)) ? 1 : 0);
            insert.bindValue(5, nn(insuCode));
            insert.bindValue(6, nn(SqlUtil::text(rs.value(4))));
            insert.bindValue(7, nn(SqlUtil::text(rs.value(6))));
            insert.bindValue(8, txCount);
            insert.bindValue(9, SqlUtil::real(rs.value(10)));
            insert.bindValue(10, isDrug);
            insert.bindValue(11, SqlUtil::number(rs.value(9)));
            insert.bindValue(12, nn(contentsName));
            insert.bindValue(13, nn(contentsCode));
            insert.bindValue(14, nn(hang));
            insert.bindValue(15, nn(mok));
            insert.bindValue(16, nn(codeGubun));
            insert.bindValue(17, nn(gubun12));
            insert.bindValue(18, nn(SqlUtil::text(rs.value(12))));
            insert.bindValue(19, boninPercent);
            insert.bindValue(20, treatType);
            insert.exec(); // a line that cannot be saved is skipped

            if (treatType == 0 && boninPercent == 100)
                paidInFull.insert(detailPk);
        }
    }
    transaction.commit();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Diagnoses (T_Beta)

bool clsEDITemp060::ET_MakeBeta() {
    // One row per statement, visit date and diagnosis; equal statements keep the order in which
    // their lines were staged.
    const QString sourceSql = QStringLiteral(
        "SELECT Customer_PK, Calcu_Type, TxDate, DxName, Treat_Type FROM T_Gamma "
        "GROUP BY Customer_PK, Calcu_Type, TxDate, DxName, Treat_Type "
        "ORDER BY Customer_PK, Calcu_Type, Treat_Type, MIN(rowid)");
    const int rowCount = EW_CountRows(m_cnEDI, sourceSql, {});
    QSqlQuery source(m_cnEDI);
    if (rowCount < 0 || !SqlUtil::select(source, sourceSql)) {
        ShowConnectFailure();
        return false;
    }
    QSqlQuery insert(m_cnEDI);
    if (!insert.prepare(QStringLiteral("INSERT INTO T_Beta (Customer_PK, Calcu_Type, TxDate, "
                                       "Treat_Type, DxName, DxCode, JinRyoKwaMok) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?)"))) {
        ShowConnectFailure();
        return false;
    }

    DiseaseReader diseases;
    SqlTransaction transaction(m_cnEDI);
    if (rowCount > 0)
        emit MaxInfo(rowCount);
    int position = 0;
    while (source.next()) {
        emit CurrentInfo(++position);
        const QString dxName = SqlUtil::text(source.value(3));
        QString dxCode, kwaMok;
        if (diseases.codeOf(dxName, dxCode, kwaMok) == -2) {
            transaction.commit();
            Services::messages().notice(
                QStringLiteral("보험 청구 작업"),
                {QStringLiteral("데이터베이스 접속에 오류가 발생했습니다. 네트워크를 확인하세요.")},
                MessageService::Icon::Information);
            return false;
        }
        insert.bindValue(0, source.value(0));
        insert.bindValue(1, nn(SqlUtil::text(source.value(1))));
        insert.bindValue(2, source.value(2));
        insert.bindValue(3, SqlUtil::number(source.value(4)));
        insert.bindValue(4, nn(dxName));
        insert.bindValue(5, nn(dxCode));
        insert.bindValue(6, nn(kwaMok));
        insert.exec(); // a diagnosis that cannot be saved is skipped
    }
    transaction.commit();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Patients (T_Master)

namespace {

// A patient's staged row while its payer categories are read.
struct MasterRow {
    qint32 customerPk = 0;
    QVariantList texts; // sn, name, ssn1, ssn2, insu_symbol, insu_name, insu_no, insu_owner
    QVariant insuNew;
    QString insuType;
    QString insuBohoType;
    std::optional<int> orderKey; // unset: the template's default stays
};

// The health-insurance bit sums 1 to 15 as ranks of the patient's type codes in text order.
int finalOrderKey(int bitSum) {
    static const int ranks[16] = {0, 15, 13, 14, 9, 12, 10, 11, 1, 8, 6, 7, 2, 5, 3, 4};
    return bitSum >= 1 && bitSum <= 15 ? ranks[bitSum] : bitSum;
}

} // namespace

bool clsEDITemp060::ET_MakeMaster(const QString& strCustomerCondition) {
    QString sql = QStringLiteral(
        "SELECT DISTINCT Receipt.Customer_PK AS CUST_PK, Receipt.Calcu_Type, "
        "Customer.sn, Customer.name, Customer.ssn1, Customer.ssn2, "
        "Customer.insu_symbol, Customer.insu_name, Customer.insu_no, Customer.insu_owner, "
        "Customer.insu_new, Customer.insu_type, Customer.insu_boho_type "
        "FROM Receipt INNER JOIN Customer ON Receipt.Customer_PK=Customer.Customer_PK ");
    QVariantList binds;
    if (strCustomerCondition.isEmpty()) {
        sql += QStringLiteral("WHERE (Receipt.TxDate BETWEEN ? AND ?) AND "
                              "(Receipt.Calcu_Type IN (?, ?, ?, ?)) ");
        binds << sqlDateText(dStartDate) << sqlDateText(dEndDate) << asBinds(EW_CalcuTypeGroup());
    } else {
        sql += QStringLiteral("WHERE (") + EW_SelectedVisitsSql(strCustomerCondition) +
               QStringLiteral(") ");
    }
    sql += QStringLiteral("ORDER BY Receipt.Customer_PK, Receipt.Calcu_Type");
    const int rowCount = EW_CountRows(modGlobal::cnMaster, sql, binds);
    QSqlQuery source(modGlobal::cnMaster);
    if (rowCount < 0 || !SqlUtil::select(source, sql, binds)) {
        ShowConnectFailure();
        return false;
    }
    // A patient table that cannot be written loses every patient of the claim: say so.
    const QString insertColumns = QStringLiteral(
        "INSERT INTO T_Master (Customer_PK, sn, name, ssn1, ssn2, insu_symbol, insu_name, "
        "insu_no, insu_owner, insu_new, insu_type, insu_boho_type");
    QSqlQuery insert(m_cnEDI);
    QSqlQuery insertDefaultKey(m_cnEDI); // a patient of no known payer category
    if (!m_cnEDI.isValid() || !m_cnEDI.isOpen() ||
        !insert.prepare(insertColumns + QStringLiteral(", EDI_OrderKey) VALUES (?, ?, ?, ?, ?, "
                                                       "?, ?, ?, ?, ?, ?, ?, ?)")) ||
        !insertDefaultKey.prepare(insertColumns + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, "
                                                                 "?, ?, ?, ?, ?)"))) {
        ShowConnectFailure();
        return false;
    }

    SqlTransaction transaction(m_cnEDI);
    auto save = [&](const MasterRow& m) {
        QSqlQuery& q = m.orderKey ? insert : insertDefaultKey;
        int i = 0;
        q.bindValue(i++, m.customerPk);
        for (const QVariant& t : m.texts)
            q.bindValue(i++, t);
        q.bindValue(i++, m.insuNew);
        q.bindValue(i++, m.insuType);
        q.bindValue(i++, m.insuBohoType);
        if (m.orderKey)
            q.bindValue(i++, finalOrderKey(*m.orderKey));
        q.exec(); // a patient that cannot be saved is skipped
    };

    std::optional<MasterRow> current;
    QString previousCalcuType;
    static const char* const textColumns[] = {"sn",          "name",      "ssn1",    "ssn2",
                                              "insu_symbol", "insu_name", "insu_no", "insu_owner"};
    WalkWithProgress(source, rowCount, [&](QSqlQuery& row) {
        const qint32 pk = static_cast<qint32>(SqlUtil::number(row.value(0)));
        const QString calcuType = SqlUtil::text(row.value(1));
        if (!current || current->customerPk != pk) {
            if (current)
                save(*current);
            current.emplace();
            current->customerPk = pk;
            for (const char* column : textColumns)
                current->texts << nn(rtrimBlanks(
                    SqlUtil::text(SqlUtil::field(row, QString::fromLatin1(column)))));
            current->insuNew = SqlUtil::field(row, QStringLiteral("insu_new"));
            current->insuType = nn(
                rtrimBlanks(SqlUtil::text(SqlUtil::field(row, QStringLiteral("insu_type")))));
            current->insuBohoType = nn(rtrimBlanks(
                SqlUtil::text(SqlUtil::field(row, QStringLiteral("insu_boho_type")))));
            static const QHash<QString, int> firstKey = {
                {QStringLiteral("1"), 8},  {QStringLiteral("2"), 4},  {QStringLiteral("5"), 2},
                {QStringLiteral("6"), 1},  {QStringLiteral("3"), -4}, {QStringLiteral("4"), -3},
                {QStringLiteral("8"), -2}, {QStringLiteral("9"), -1}};
            if (const auto it = firstKey.constFind(calcuType); it != firstKey.constEnd())
                current->orderKey = *it;
        } else if (calcuType != previousCalcuType) {
            static const QHash<QString, int> addBit = {{QStringLiteral("1"), 8},
                                                       {QStringLiteral("2"), 4},
                                                       {QStringLiteral("5"), 2},
                                                       {QStringLiteral("6"), 1}};
            if (const auto it = addBit.constFind(calcuType); it != addBit.constEnd()) {
                current->orderKey = current->orderKey.value_or(0) + *it;
            } else if (calcuType == QLatin1String("3") || calcuType == QLatin1String("4") ||
                       calcuType == QLatin1String("8") || calcuType == QLatin1String("9")) {
                Services::messages().notice(
                    QStringLiteral("보험 청구 작업"),
                    {QStringLiteral("[") + current->texts.at(1).toString() +
                         QStringLiteral("] 환자가 의료급여 1종, 2종 정보를 모두 포함하고 "
                                        "있습니다."),
                     QStringLiteral("자격에 맞지 않는 환자 정보와 진료 내역은 수정한 후 보험 청구"),
                     QStringLiteral("작업을 실행하십시오. 자세한 내용은 개발사로 문의바랍니다.")},
                    MessageService::Icon::Information);
            }
        }
        previousCalcuType = calcuType;
    });
    if (current)
        save(*current);
    transaction.commit();
    return true;
}
