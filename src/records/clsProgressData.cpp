/*
 * Writes, reads and deletes treatment records: a Detail row per treatment item, with its herb or
 * acupoint rows in SubDetail. It also reads visit dates from the Receipt table. Both add methods
 * build the 16 shared Detail values with sharedDetailValues, append their own extra columns and
 * pass everything to writeRecord. writeRecord inserts the Detail row, fetches its key with
 * GetInsertedDetailPK and inserts the sub rows, all inside the caller's transaction. Deletes go
 * through deleteRecords, which selects the matching Detail keys, removes their sub rows first and
 * then the Detail rows; sub rows travel in a 6-column GridArray.
 */
#include "clsProgressData.h"

#include "platform/EdiError.h"
#include "platform/Services.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <functional>

namespace {

const QString kDefaultTitle = QStringLiteral("prjZelEDI060");
const QString kConnectionTrouble =
    QStringLiteral("데이터베이스 접속에 문제가 생겼습니다. 네트워크를 확인하세요.");

// First and last day of a calendar month; ArgumentError when they do not form a date.
std::pair<QDate, QDate> monthWindow(int year, int month) {
    // The last day comes from stepping to the first of the next month and back one day, so month 2
    // of a leap year ends on the 29th. A month of 0 or 13 makes the date invalid and throws before
    // any query runs.
    const QDate first(year, month, 1);
    if (!first.isValid())
        throw ArgumentError(QStringLiteral("%1-%2 is not a month").arg(year).arg(month));
    return {first, first.addMonths(1).addDays(-1)};
}

QString queryError(const QSqlQuery& q) {
    return SqlUtil::driverText(q.lastError());
}

// Digits with a comma every three digits; 0 gives an empty text.
QString thousands(qint64 amount) {
    if (amount == 0)
        return QString();
    const bool negative = amount < 0;
    QString digits = QString::number(negative ? -amount : amount);
    // Example: 1234567 gives "1234567", and inserting at 4 and then at 1 yields "1,234,567". The
    // sign is removed first so the commas count digits only, then restored, so -1234 gives
    // "-1,234".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

// A weight as the drug summary writes it: no leading zero before the decimal point.
QString weightText(double weight) {
    // Up to 15 significant digits keep a stored weight such as 2.5 as "2.5"; 0.5 becomes ".5" and
    // -0.5 becomes "-.5".
    QString s = QString::number(weight, 'g', 15);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

// The Detail columns both writers share, in the order of their INSERT.
QString sharedDetailColumns() {
    // Sixteen columns, matching sharedDetailValues value for value; an added column must be added
    // to both in the same place.
    return QStringLiteral("Customer_PK, SN, TxDate, TxTime, TxItem, DxName, PxCode, PxName, "
                          "TxCount, InsuYes, InsuDone, TxDoctor, InsuCode, IsDrug, TxMoney, DayTu");
}

QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Inserts a Detail row, reads its key on the same connection and writes the sub rows. Throws
// EdiError on any failure; the caller's transaction undoes what was written.
qint32 writeRecord(QSqlDatabase cn, const QString& columns, const QVariantList& values,
                   qint32 customerPK, const GridArray& subDetail,
                   const std::function<qint32()>& insertedKey) {
    QString error;
    const QString insert = QStringLiteral("INSERT INTO Detail (%1) VALUES (%2)")
                               .arg(columns, placeholders(static_cast<int>(values.size())));
    if (!SqlUtil::exec(cn, insert, values, &error))
        throw DatabaseError(error);
    // insertedKey must read the key of the row just inserted on the same connection, which is why
    // it runs right after the insert and before any sub row is written. A negative key stops the
    // write.
    const qint32 key = insertedKey();
    if (key < 0)
        throw DatabaseError(QStringLiteral("the new treatment record's key cannot be read"));
    for (int r = 0; r < subDetail.rowCount(); ++r) {
        bool ok = false;
        // A leading "0" is added before parsing, so an empty quantity reads as 0, "2.5" as 2.5,
        // and the "02.5" that GetProgress produces parses back to 2.5.
        const double weight = (QLatin1Char('0') + subDetail.text(r, 1)).toDouble(&ok);
        if (!ok)
            throw ConversionError(
                QStringLiteral("herb quantity '%1' is not a number").arg(subDetail.text(r, 1)));
        // Sub-row columns 0 to 5 map to DrugName, DrugWeight, DrugUnit, DrugHand, PointName and
        // PointBosa, with the new Detail key and the customer in front.
        const QVariantList sub{key,
                               customerPK,
                               SqlUtil::textOrEmpty(subDetail.text(r, 0)),
                               weight,
                               SqlUtil::textOrEmpty(subDetail.text(r, 2)),
                               SqlUtil::textOrEmpty(subDetail.text(r, 3)),
                               SqlUtil::textOrEmpty(subDetail.text(r, 4)),
                               SqlUtil::textOrEmpty(subDetail.text(r, 5))};
        if (!SqlUtil::exec(cn,
                           QStringLiteral("INSERT INTO SubDetail (Detail_PK, Customer_PK, "
                                          "DrugName, DrugWeight, DrugUnit, DrugHand, PointName, "
                                          "PointBosa) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                           sub, &error))
            throw DatabaseError(error);
    }
    return key;
}

QVariantList sharedDetailValues(qint32 customerPK, const QString& sn, const QDate& txDate,
                                const QString& txTime, const QString& txItem, const QString& dxName,
                                const QString& pxCode, const QString& pxName, int txCount,
                                bool insuYes, bool insuDone, const QString& txDoctor,
                                const QString& insuCode, int isDrug, qint32 money, float dayTu) {
    // Both flags are stored as 1 or 0, and the day count as a double.
    return {customerPK,
            SqlUtil::textOrEmpty(sn),
            SqlUtil::dateText(txDate),
            SqlUtil::textOrEmpty(txTime),
            SqlUtil::textOrEmpty(txItem),
            SqlUtil::textOrEmpty(dxName),
            SqlUtil::textOrEmpty(pxCode),
            SqlUtil::textOrEmpty(pxName),
            txCount,
            insuYes ? 1 : 0,
            insuDone ? 1 : 0,
            SqlUtil::textOrEmpty(txDoctor),
            SqlUtil::textOrEmpty(insuCode),
            isDrug,
            money,
            static_cast<double>(dayTu)};
}

// SelectFailed is reported only when reading the keys fails. A transaction that cannot begin, a
// failed sub-row or Detail delete, and a failed commit all give DeleteFailed.
enum class DeleteOutcome { Done, SelectFailed, DeleteFailed };

// Deletes the treatment records that meet the condition: the sub rows of every selected Detail
// row, then the Detail rows, all in one transaction so that a failure leaves every row in place.
DeleteOutcome deleteRecords(QSqlDatabase cn, const QString& condition, const QVariantList& binds,
                            QString& error) {
    SqlTransaction tr(cn);
    if (!tr.active()) {
        error = SqlUtil::driverText(tr.lastError());
        return DeleteOutcome::DeleteFailed;
    }
    // Keys are collected inside a scope, so the select query object is destroyed before any delete
    // runs on the same connection.
    QList<qint32> keys;
    {
        QSqlQuery q(cn);
        if (!SqlUtil::select(q,
                             QStringLiteral("SELECT Detail_PK FROM Detail WHERE %1 ORDER BY "
                                            "Detail_PK")
                                 .arg(condition),
                             binds)) {
            error = queryError(q);
            return DeleteOutcome::SelectFailed;
        }
        while (q.next())
            keys << static_cast<qint32>(q.value(0).toLongLong());
    }
    // No matching record counts as success, and no delete or commit is run.
    if (keys.isEmpty())
        return DeleteOutcome::Done;
    // DeleteProgressDetail reports failure by throwing, so its EdiError is caught and turned into
    // an outcome carrying its description.
    try {
        for (qint32 key : keys)
            clsProgressData::DeleteProgressDetail(cn, key);
    } catch (const EdiError& e) {
        error = e.description();
        return DeleteOutcome::DeleteFailed;
    }
    // The same condition and binds are used to select and to delete, so the Detail rows removed
    // are the ones whose sub rows were just removed, within the same transaction.
    if (!SqlUtil::exec(cn, QStringLiteral("DELETE FROM Detail WHERE %1").arg(condition), binds,
                       &error))
        return DeleteOutcome::DeleteFailed;
    if (!tr.commit()) {
        error = SqlUtil::driverText(tr.lastError());
        return DeleteOutcome::DeleteFailed;
    }
    return DeleteOutcome::Done;
}

// Any outcome other than Done becomes a DatabaseError carrying the collected text, so this either
// returns true or throws.
bool deleteOrThrow(QSqlDatabase cn, const QString& condition, const QVariantList& binds) {
    QString error;
    if (deleteRecords(cn, condition, binds, error) != DeleteOutcome::Done)
        throw DatabaseError(error);
    return true;
}

// The column name is placed into the SQL text, and only the fixed names passed by
// UsedDrugInProgress and UsedPointInProgress reach it. Returns 1 when the record has a sub row
// with that name, 0 when not, and -1 when the query fails.
int subDetailHas(QSqlDatabase cn, const QString& column, const QString& name, qint32 detailPK) {
    QSqlQuery q(cn);
    if (!SqlUtil::select(
            q, QStringLiteral("SELECT %1 FROM SubDetail WHERE Detail_PK=? AND %1=?").arg(column),
            {detailPK, name}))
        return -1;
    return q.next() ? 1 : 0;
}

} // namespace

bool clsProgressData::AddProgress(QSqlDatabase cnCon, qint32 lngfCustomer_PK, const QString& strfSN,
                                  const QDate& dfTxDate, const QString& strfTxTime,
                                  const QString& strfTxItem, const QString& strfDxName,
                                  const QString& strfPxCode, const QString& strfPxName,
                                  int intfTxCount, bool bfInsuYes, bool bfInsuDone,
                                  const QString& strfTxDoctor, const QString& strfInsuCode,
                                  int intfIsDrug, qint32 lngfMoney, const GridArray& xSubDetail,
                                  float sglDayTu, int intChimETCTag, int intBoninPercent,
                                  bool bIsYakChimDrug) {
    QVariantList values =
        sharedDetailValues(lngfCustomer_PK, strfSN, dfTxDate, strfTxTime, strfTxItem, strfDxName,
                           strfPxCode, strfPxName, intfTxCount, bfInsuYes, bfInsuDone, strfTxDoctor,
                           strfInsuCode, intfIsDrug, lngfMoney, sglDayTu);
    // Three extra values for ChimETCTag, BoninPercent and IsYakChim, in the order the column list
    // below adds them.
    values << intChimETCTag << intBoninPercent << (bIsYakChimDrug ? 1 : 0);
    const QString columns = sharedDetailColumns() + QStringLiteral(", ChimETCTag, BoninPercent, "
                                                                   "IsYakChim");
    SqlTransaction tr(cnCon);
    if (!tr.active())
        return false;
    // Any EdiError from writeRecord, including a herb quantity that is no number, returns false
    // without committing.
    try {
        writeRecord(cnCon, columns, values, lngfCustomer_PK, xSubDetail,
                    [&] { return GetInsertedDetailPK(cnCon); });
    } catch (const EdiError&) {
        return false;
    }
    return tr.commit();
}

qint32 clsProgressData::AddProgressNewVersion(
    QSqlDatabase cnCon, qint32 lngfCustomer_PK, const QString& strfSN, const QDate& dfTxDate,
    const QString& strfTxTime, const QString& strfTxItem, const QString& strfDxName,
    const QString& strfPxCode, const QString& strfPxName, int intfTxCount, bool bfInsuYes,
    bool bfInsuDone, const QString& strfTxDoctor, const QString& strfInsuCode, int intfIsDrug,
    qint32 lngfMoney, const GridArray& xSubDetail, float sglDayTu, int intChupSu, int intPakSu,
    int intWeight, const QString& strETCNote, const QString& strEatDirection,
    const QString& strNote1, const QString& strNote2) {
    QVariantList values =
        sharedDetailValues(lngfCustomer_PK, strfSN, dfTxDate, strfTxTime, strfTxItem, strfDxName,
                           strfPxCode, strfPxName, intfTxCount, bfInsuYes, bfInsuDone, strfTxDoctor,
                           strfInsuCode, intfIsDrug, lngfMoney, sglDayTu);
    values << intChupSu << intPakSu << intWeight << SqlUtil::textOrEmpty(strETCNote)
           << SqlUtil::textOrEmpty(strEatDirection) << SqlUtil::textOrEmpty(strNote1)
           << SqlUtil::textOrEmpty(strNote2);
    const QString columns =
        sharedDetailColumns() +
        QStringLiteral(", ChupSu, PakSu, Weight, ETCNote, EatDirection, PrintNote1, PrintNote2");
    // A record is written whole or not at all: a half-written prescription would show up in the
    // chart without its herbs.
    SqlTransaction tr(cnCon);
    if (!tr.active())
        return -1;
    // The key is returned only after the commit succeeds. -1 covers a transaction that cannot
    // begin, a failed write and a failed commit.
    qint32 key = -1;
    try {
        key = writeRecord(cnCon, columns, values, lngfCustomer_PK, xSubDetail,
                          [&] { return GetInsertedDetailPK(cnCon); });
    } catch (const EdiError&) {
        return -1;
    }
    return tr.commit() ? key : -1;
}

qint32 clsProgressData::GetInsertedDetailPK(QSqlDatabase cnCon) {
    QSqlQuery q(cnCon);
    // last_insert_rowid() is SQLite's key of the latest insert on this connection, so this must
    // run on the connection that did the insert. On failure it shows a connection notice and
    // returns -1.
    if (!SqlUtil::select(q, QStringLiteral("SELECT last_insert_rowid() AS Result")) || !q.next()) {
        Services::messages().notice(kDefaultTitle, {kConnectionTrouble});
        return -1;
    }
    return static_cast<qint32>(q.value(0).toLongLong());
}

bool clsProgressData::GetDrugProgress2String(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                             const QDate& dTxDate, QString& strDrug,
                                             QString& strDrugDoctor) {
    strDrug.clear();
    QList<qint32> keys;
    {
        QSqlQuery q(cnCon);
        // Only the day's drug records (IsDrug=1) are read, in key order; a failed query throws
        // instead of returning false.
        if (!SqlUtil::select(q,
                             QStringLiteral("SELECT Detail_PK FROM Detail WHERE Customer_PK=? AND "
                                            "TxDate=? AND IsDrug=1 ORDER BY Detail_PK"),
                             {lngCustomer_PK, SqlUtil::dateText(dTxDate)}))
            throw DatabaseError(queryError(q));
        while (q.next())
            keys << static_cast<qint32>(q.value(0).toLongLong());
    }
    // With no drug record, strDrug is empty, true is returned and strDrugDoctor keeps whatever the
    // caller passed.
    if (keys.isEmpty())
        return true;

    const QString crlf = QStringLiteral("\r\n");
    QString text;
    for (qint32 key : keys) {
        QString txItem, dxName, pxCode, pxName, doctor;
        int txCount = 0;
        float dayTu = 0;
        bool insuYes = false;
        int isDrug = 0;
        qint32 money = 0;
        GridArray herbs;
        GetProgress(cnCon, key, txItem, dxName, pxCode, pxName, txCount, dayTu, insuYes, isDrug,
                    money, doctor, herbs);
        // Each record overwrites strDrugDoctor, so it ends as the doctor of the last record read.
        strDrugDoctor = doctor;
        // An insurance record gives one line with its name and day count; any other record also
        // adds its amount and then its herbs.
        if (insuYes) {
            text += QStringLiteral("보험처방 : ") + pxName + QLatin1Char('(') +
                    QString::number(txCount) + QStringLiteral("일분)") + crlf;
            continue;
        }
        text += QStringLiteral("일반진료 : ") + pxName + QLatin1Char('(') +
                QString::number(txCount) + QStringLiteral("일분/") + thousands(money) +
                QStringLiteral("원)") + crlf;
        const int count = herbs.rowCount();
        // Herbs are written as tab-led "(name:weight unit)" items, four to a line. For example, 6
        // herbs give a line break after the fourth and the sixth, and 8 herbs give breaks after
        // the fourth and eighth only.
        for (int r = 0; r < count; ++r) {
            // The weight text from GetProgress starts with "0", as in "02.5", which parses to 2.5
            // before weightText formats it.
            const double weight = herbs.text(r, 1).toDouble();
            text += QStringLiteral("\t(") + herbs.text(r, 0) + QLatin1Char(':') +
                    weightText(weight) + herbs.text(r, 2) + QLatin1Char(')');
            if ((r + 1) % 4 == 0)
                text += crlf;
        }
        if (count % 4 != 0)
            text += crlf;
    }
    strDrug = text;
    return true;
}

bool clsProgressData::GetProgress(QSqlDatabase cnCon, qint32 lngDetail_PK, QString& strTxItem,
                                  QString& strDxName, QString& strPxCode, QString& strPxName,
                                  int& intTxCount, float& sglTxDayTu, bool& bInsuYes,
                                  int& intIsDrug, qint32& lngMoney, QString& strTxDoctor,
                                  GridArray& xSubDetail, int* intChimETCTag, int* intBoninBudam,
                                  bool* bYakChimDrug) {
    // A missing record, or a Null InsuYes or TxMoney, throws DatabaseError; other Null columns are
    // read through SqlUtil. Each of the three trailing pointers is written only when it is not
    // null.
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT TxItem, DxName, PxCode, PxName, TxCount, DayTu, "
                                        "InsuYes, IsDrug, TxMoney, TxDoctor, ChimETCTag, "
                                        "BoninPercent, IsYakChim FROM Detail WHERE Detail_PK=?"),
                         {lngDetail_PK}))
        throw DatabaseError(queryError(q));
    if (!q.next())
        throw DatabaseError(QStringLiteral("no treatment record %1").arg(lngDetail_PK));

    strTxItem = SqlUtil::text(q.value(0));
    strDxName = SqlUtil::text(q.value(1));
    strPxCode = SqlUtil::text(q.value(2));
    strPxName = SqlUtil::text(q.value(3));
    intTxCount = static_cast<int>(SqlUtil::number(q.value(4)));
    sglTxDayTu = static_cast<float>(SqlUtil::real(q.value(5)));
    if (SqlUtil::isNull(q.value(6)))
        throw DatabaseError(QStringLiteral("treatment record %1 has no InsuYes").arg(lngDetail_PK));
    bInsuYes = SqlUtil::flag(q.value(6));
    intIsDrug = static_cast<int>(SqlUtil::number(q.value(7)));
    if (SqlUtil::isNull(q.value(8)))
        throw DatabaseError(QStringLiteral("treatment record %1 has no TxMoney").arg(lngDetail_PK));
    lngMoney = static_cast<qint32>(SqlUtil::number(q.value(8)));
    strTxDoctor = SqlUtil::text(q.value(9));
    if (intChimETCTag)
        *intChimETCTag = static_cast<int>(SqlUtil::number(q.value(10)));
    // An item written before the patient-share column existed has it empty: an ordinary item.
    if (intBoninBudam)
        *intBoninBudam = static_cast<int>(SqlUtil::number(q.value(11)));
    if (bYakChimDrug)
        *bYakChimDrug = SqlUtil::flag(q.value(12));
    // The Detail query is finished before the sub-row query starts on the same connection.
    q.finish();

    xSubDetail.redim(0, 6);
    QSqlQuery s(cnCon);
    // Sub rows come heaviest first, with ties in insertion order.
    if (!SqlUtil::select(s,
                         QStringLiteral("SELECT DrugName, DrugWeight, DrugUnit, DrugHand, "
                                        "PointName, PointBosa FROM SubDetail WHERE Detail_PK=? "
                                        "ORDER BY DrugWeight DESC, SubDetail_PK"),
                         {lngDetail_PK}))
        throw DatabaseError(queryError(s));
    while (s.next()) {
        const int r = xSubDetail.appendRow();
        xSubDetail.setValue(r, 0, SqlUtil::text(s.value(0)));
        // Column 1 holds text: "0" followed by the weight with up to 7 significant digits, so 2.5
        // gives "02.5" and a Null weight gives "0". writeRecord parses this form back.
        QString weight = QStringLiteral("0");
        if (!SqlUtil::isNull(s.value(1)))
            weight += QString::number(static_cast<double>(s.value(1).toFloat()), 'g', 7);
        xSubDetail.setValue(r, 1, weight);
        xSubDetail.setValue(r, 2, SqlUtil::text(s.value(2)));
        xSubDetail.setValue(r, 3, SqlUtil::text(s.value(3)));
        xSubDetail.setValue(r, 4, SqlUtil::text(s.value(4)));
        xSubDetail.setValue(r, 5, SqlUtil::text(s.value(5)));
    }
    return true;
}

int clsProgressData::ExistProgress(QSqlDatabase cnCon, qint32 lngCustomerPK, const QDate& dTxDate) {
    bool ok = false;
    const QVariant v = SqlUtil::scalar(
        cnCon,
        QStringLiteral("SELECT COUNT(*) AS Result FROM Detail WHERE Customer_PK=? AND TxDate=?"),
        {lngCustomerPK, SqlUtil::dateText(dTxDate)}, &ok);
    // A failed count reads as 0, the same as a day without records.
    return ok ? static_cast<int>(SqlUtil::number(v)) : 0;
}

QString clsProgressData::GetSummaryTreatInfo(QSqlDatabase cnCon, const QString& strCustSN,
                                             const QString& strDxName) {
    QSqlQuery q(cnCon);
    // An aggregate without GROUP BY always yields one row. When nothing matches, MIN and MAX are
    // Null, the dates are invalid and the result is empty text.
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT MIN(TxDate) AS MinTxDate, MAX(TxDate) AS "
                                        "MaxTxDate, COUNT(DISTINCT TxDate) AS CountTx FROM Detail "
                                        "WHERE Sn=? AND DxName=?"),
                         {strCustSN, strDxName}) ||
        !q.next())
        return QString();
    const QDate first = SqlUtil::readDate(q.value(0));
    const QDate last = SqlUtil::readDate(q.value(1));
    if (!first.isValid() || !last.isValid())
        return QString();
    // The first and last dates, then the count right-justified to five characters and followed by
    // its unit suffix; a count of 12 appears as "   12".
    return first.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" / ") +
           last.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" / ") +
           QString::number(SqlUtil::number(q.value(2))).rightJustified(5, QLatin1Char(' ')) +
           QStringLiteral("회");
}

bool clsProgressData::GetInsuVisited(QSqlDatabase cnCon, qint32 CustSerial, int YearNum,
                                     int MonthNum, GridArray& xVisitedDate) {
    // An invalid month throws ArgumentError before the output is cleared, so the caller's list
    // keeps its rows.
    const auto [first, last] = monthWindow(YearNum, MonthNum);
    xVisitedDate.redim(0, 2);
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT TxDate, Calcu_Type FROM Receipt WHERE (TxDate "
                                        "BETWEEN ? AND ?) AND Customer_PK=? AND (Bonin_Money>0 "
                                        "OR CheongGu_Money>0) ORDER BY TxDate, Receipt_PK"),
                         {SqlUtil::dateText(first), SqlUtil::dateText(last), CustSerial})) {
        Services::messages().notice(QStringLiteral("데이터베이스 접속 오류"), {kConnectionTrouble},
                                    MessageService::Icon::Information);
        return false;
    }
    // One entry per receipt row, with the day of month in column 0 and Calcu_Type in column 1, so
    // a day with two receipts appears twice; unreadable dates are skipped.
    while (q.next()) {
        const QDate d = SqlUtil::readDate(q.value(0));
        if (!d.isValid())
            continue;
        const int r = xVisitedDate.appendRow();
        xVisitedDate.setValue(r, 0, d.day());
        xVisitedDate.setValue(r, 1, SqlUtil::text(q.value(1)));
    }
    return true;
}

bool clsProgressData::GetGeneralVisited(QSqlDatabase cnCon, qint32 CustSerial, int YearNum,
                                        int MonthNum, QList<int>& VisitedDate) {
    const auto [first, last] = monthWindow(YearNum, MonthNum);
    VisitedDate.clear();
    QSqlQuery q(cnCon);
    // DISTINCT gives each day with a general amount once, in date order.
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT DISTINCT TxDate FROM Receipt WHERE (TxDate "
                                        "BETWEEN ? AND ?) AND Customer_PK=? AND General_Money>0 "
                                        "ORDER BY TxDate"),
                         {SqlUtil::dateText(first), SqlUtil::dateText(last), CustSerial})) {
        Services::messages().notice(QStringLiteral("데이터베이스 접속 오류"), {kConnectionTrouble},
                                    MessageService::Icon::Information);
        return false;
    }
    while (q.next()) {
        const QDate d = SqlUtil::readDate(q.value(0));
        if (d.isValid())
            VisitedDate << d.day();
    }
    return true;
}

int clsProgressData::GetFirstAndLastTreatDate(QSqlDatabase cnCon, qint32 lngCustPK,
                                              QDate& dFirstTreat, QDate& dLastTreat) {
    // Both outputs hold this same fixed date unless both dates are found.
    dFirstTreat = QDate(1899, 12, 30);
    dLastTreat = QDate(1899, 12, 30);
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT Max(TxDate) AS RecentDate, Min(TxDate) AS "
                                        "FirstDate FROM Receipt WHERE Customer_PK=? AND "
                                        "(Bonin_Money<>0 OR CheongGu_Money<>0 OR "
                                        "General_Money<>0)"),
                         {lngCustPK}))
        return -1;
    // With no matching receipt, the aggregate row carries Null dates, which read as invalid and
    // give 0.
    if (!q.next())
        return 0;
    const QDate recent = SqlUtil::readDate(SqlUtil::field(q, QStringLiteral("RecentDate")));
    const QDate firstDate = SqlUtil::readDate(SqlUtil::field(q, QStringLiteral("FirstDate")));
    if (!recent.isValid() || !firstDate.isValid())
        return 0;
    dFirstTreat = firstDate;
    dLastTreat = recent;
    return 1;
}

int clsProgressData::GetRecentInsuVisit(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                        const QDate& dTxDate, QDate& dLastTxDate) {
    QSqlQuery q(cnCon);
    // Looks strictly before dTxDate, latest first. Returns -2 for a failed query, -1 for none and
    // 0 when found.
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT TxDate FROM Receipt WHERE Customer_PK=? AND "
                                        "TxDate<? AND (Calcu_NotAdd>0 OR Calcu_Add>0) ORDER BY "
                                        "TxDate DESC, Receipt_PK DESC"),
                         {lngCustomerPK, SqlUtil::dateText(dTxDate)}))
        return -2;
    if (!q.next())
        return -1;
    // An unreadable date still returns 0 but leaves dLastTxDate as the caller set it.
    const QDate d = SqlUtil::readDate(q.value(0));
    if (d.isValid())
        dLastTxDate = d;
    return 0;
}

// Removes only the record's sub rows, and deleteRecords removes the Detail row itself. A failure
// throws, which deleteRecords turns into DeleteFailed.
bool clsProgressData::DeleteProgressDetail(QSqlDatabase cnCon, qint32 lngDetailPK) {
    QString error;
    if (!SqlUtil::exec(cnCon, QStringLiteral("DELETE FROM SubDetail WHERE Detail_PK=?"),
                       {lngDetailPK}, &error))
        throw DatabaseError(error);
    return true;
}

bool clsProgressData::DeleteProgressDate(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                         const QDate& dfTxDate) {
    // Every record of the patient on that day.
    return deleteOrThrow(cnCon, QStringLiteral("Customer_PK=? AND TxDate=?"),
                         {lngCustomerPK, SqlUtil::dateText(dfTxDate)});
}

bool clsProgressData::DeleteProgressInsu(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                         const QDate& dfTxDate) {
    // InsuYes<>0 selects insurance records, and DeleteProgressGen takes the InsuYes=0 rest; a
    // record with a Null InsuYes matches neither.
    return deleteOrThrow(cnCon, QStringLiteral("Customer_PK=? AND TxDate=? AND InsuYes<>0"),
                         {lngCustomerPK, SqlUtil::dateText(dfTxDate)});
}

bool clsProgressData::DeleteProgressGen(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                        const QDate& dfTxDate) {
    return deleteOrThrow(cnCon, QStringLiteral("Customer_PK=? AND TxDate=? AND InsuYes=0"),
                         {lngCustomerPK, SqlUtil::dateText(dfTxDate)});
}

bool clsProgressData::DeleteProgressInsuDrug(QSqlDatabase cnCon, qint32 lngCustPK,
                                             const QDate& dTxDate) {
    QString error;
    // The day's insurance records that are drugs or whose InsuCode starts with "30".
    const DeleteOutcome outcome = deleteRecords(
        cnCon,
        QStringLiteral("Customer_PK=? AND TxDate=? AND InsuYes<>0 AND (IsDrug=1 OR InsuCode "
                       "LIKE '30%')"),
        {lngCustPK, SqlUtil::dateText(dTxDate)}, error);
    // Only a failed key read shows a notice; other failures just return false, and success returns
    // true.
    if (outcome == DeleteOutcome::SelectFailed) {
        Services::messages().notice(
            kDefaultTitle,
            {QStringLiteral("데이터베이스 접속에 오류가 생겼습니다. 네트워크를 확인하세요.")});
        return false;
    }
    return outcome == DeleteOutcome::Done;
}

int clsProgressData::UsedDrugInProgress(QSqlDatabase cnCon, const QString& strDrugName,
                                        qint32 lngDetailPK) {
    return subDetailHas(cnCon, QStringLiteral("DrugName"), strDrugName, lngDetailPK);
}

int clsProgressData::UsedPointInProgress(QSqlDatabase cnCon, const QString& strPointName,
                                         qint32 lngDetailPK) {
    return subDetailHas(cnCon, QStringLiteral("PointName"), strPointName, lngDetailPK);
}

int clsProgressData::GetInsuDxName(QSqlDatabase cnCon, qint32 lngCustomerPK,
                                   const QDate& dTxDateStart, const QDate& dTxDateEnd,
                                   GridArray& XDxName) {
    // Distinct diagnosis names of insurance records in the range, ordered by the first record that
    // used each. Returns -2 for a failed query, -1 for none and 0 when some are found.
    XDxName.redim(0, 1);
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(
            q,
            QStringLiteral("SELECT DxName FROM Detail WHERE Customer_PK=? AND "
                           "(TxDate BETWEEN ? AND ?) AND InsuYes<>0 GROUP BY DxName "
                           "ORDER BY MIN(Detail_PK)"),
            {lngCustomerPK, SqlUtil::dateText(dTxDateStart), SqlUtil::dateText(dTxDateEnd)}))
        return -2;
    while (q.next()) {
        const int r = XDxName.appendRow();
        XDxName.setValue(r, 0, SqlUtil::text(q.value(0)));
    }
    return XDxName.isEmpty() ? -1 : 0;
}

bool clsProgressData::GetTreatedCustomer(QSqlDatabase cnCon, const QDate& dStart, const QDate& dEnd,
                                         QList<qint32>& lngTreatedPK) {
    lngTreatedPK.clear();
    QSqlQuery q(cnCon);
    // Each customer with any record in the range appears once, in ascending order.
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT DISTINCT Customer_PK FROM DETAIL WHERE (TxDate "
                                        "BETWEEN ? AND ?) ORDER BY Customer_PK"),
                         {SqlUtil::dateText(dStart), SqlUtil::dateText(dEnd)}))
        return false;
    while (q.next())
        lngTreatedPK << static_cast<qint32>(q.value(0).toLongLong());
    return true;
}

bool clsProgressData::GetAllCustomerPK(QSqlDatabase cnCon, QList<qint32>& lngCustPK) {
    lngCustPK.clear();
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q, QStringLiteral("SELECT Customer_PK FROM Customer ORDER BY "
                                           "Customer_PK")))
        return false;
    while (q.next())
        lngCustPK << static_cast<qint32>(q.value(0).toLongLong());
    return true;
}

int clsProgressData::GetInsuPointByDxNameCatagory(QSqlDatabase cnCon, const QString& strDxName,
                                                  const QString& strChimCatagory,
                                                  QString& strAutoPoint) {
    strAutoPoint.clear();
    QSqlQuery q(cnCon);
    // The subquery picks the latest insurance record with that diagnosis and PxName, and its point
    // names are joined by commas without blanks, as in "A,B". Returns 1 when found, 0 for none and
    // -1 when the query fails.
    if (!SqlUtil::select(
            q,
            QStringLiteral("SELECT SubDetail.PointName FROM SubDetail WHERE SubDetail.Detail_PK = "
                           "(SELECT Detail.Detail_PK AS Result FROM Detail WHERE "
                           "Detail.InsuYes<>0 AND Detail.DxName=? AND Detail.PxName=? ORDER BY "
                           "Detail.Detail_PK DESC LIMIT 1) ORDER BY SubDetail.SubDetail_PK"),
            {strDxName, strChimCatagory}))
        return -1;
    QStringList names;
    while (q.next())
        names << SqlUtil::text(q.value(0));
    if (names.isEmpty())
        return 0;
    strAutoPoint = names.join(QLatin1Char(','));
    return 1;
}

qint32 clsProgressData::XPointSubDetail2String(const GridArray& xSubDetail, QString& strTarget) {
    strTarget.clear();
    QString text;
    const int rows = xSubDetail.rowCount();
    // Joins column 4 with commas and returns the row count; no rows give empty text and 0.
    for (int r = 0; r < rows; ++r) {
        text += xSubDetail.text(r, 4);
        if (r < rows - 1)
            text += QLatin1Char(',');
    }
    strTarget = text;
    return rows;
}

qint32 clsProgressData::String2XPointSubDetail(const QString& strSource, GridArray& xSubDetail) {
    xSubDetail.redim(0, 6);
    const QString source = TextUtil::trimBlanks(strSource);
    if (source.isEmpty())
        return 0;
    // Splits on commas and trims each piece, so "a, b" gives rows "a" and "b", and an empty piece
    // between two commas stays as an empty row.
    const QStringList pieces = source.split(QLatin1Char(','));
    xSubDetail.redim(static_cast<int>(pieces.size()), 6);
    for (int r = 0; r < pieces.size(); ++r) {
        xSubDetail.setValue(r, 0, QStringLiteral(""));
        // The weight is the number 0 here, unlike the text form GetProgress writes.
        xSubDetail.setValue(r, 1, 0);
        xSubDetail.setValue(r, 2, QStringLiteral(""));
        xSubDetail.setValue(r, 3, QStringLiteral(""));
        xSubDetail.setValue(r, 4, TextUtil::trimBlanks(pieces.at(r)));
        xSubDetail.setValue(r, 5, QStringLiteral(""));
    }
    return static_cast<qint32>(pieces.size());
}

int clsProgressData::EditSubDetailPoint(QSqlDatabase cnCon, qint32 lngDetail_PK,
                                        const QString& strPointName) {
    QString error;
    // Sets the same point name on every sub row of the record, then returns 0; a failure throws
    // instead.
    if (!SqlUtil::exec(cnCon, QStringLiteral("UPDATE SubDetail SET PointName=? WHERE Detail_PK=?"),
                       {SqlUtil::textOrEmpty(strPointName), lngDetail_PK}, &error))
        throw DatabaseError(error);
    return 0;
}
