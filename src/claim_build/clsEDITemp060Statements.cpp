// Claim staging, second group: statement heads (K0201), statement diagnoses (K0202) and raw
// treatment lines (K0203_C), all made from the staging tables of the temporary claim database.
//
// As in the first group, a step writes all of its rows in one transaction, lookups that run
// once per row use statements prepared once per step, and a step that cannot do its work records
// why and returns False without a message.
#include "clsEDITemp060.h"

#include "clsK010RowBuilder.h"
#include "clsRowAppender.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"
#include "records/clsEDINoteMgmt.h"
#include "records/clsPatientInsuDisease.h"
#include "reference/clsInsuPxData.h"
#include "reference/clsInsuUsPxData.h"
#include "reference/clsMoneyBaseInfo.h"
#include "startup/modGlobal.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

// Nearest whole number, halves away from zero, of a single-precision value.
double roundHalfAway(float value) {
    return static_cast<double>(std::lround(value));
}

bool isHealthInsurance(const QString& calcuType) {
    return calcuType == QLatin1String("1") || calcuType == QLatin1String("2") ||
           calcuType == QLatin1String("5") || calcuType == QLatin1String("6");
}

// The three payer-code columns of a head by Calcu_Type; false for a code outside the eight.
bool payerCodes(const QString& calcuType, QString& boho, QString& gongSang, QString& jeongAek) {
    struct Codes {
        const char* boho;
        const char* gongSang;
        const char* jeongAek;
    };
    static const QHash<QString, Codes> table = {
        {QStringLiteral("1"), {" ", " ", "9"}}, {QStringLiteral("2"), {" ", " ", "0"}},
        {QStringLiteral("5"), {" ", " ", "0"}}, {QStringLiteral("6"), {" ", "1", "0"}},
        {QStringLiteral("3"), {"1", " ", " "}}, {QStringLiteral("4"), {"2", " ", " "}},
        {QStringLiteral("8"), {"8", " ", " "}}, {QStringLiteral("9"), {"4", " ", " "}}};
    const auto it = table.constFind(calcuType);
    if (it == table.constEnd())
        return false;
    boho = QString::fromLatin1(it->boho);
    gongSang = QString::fromLatin1(it->gongSang);
    jeongAek = QString::fromLatin1(it->jeongAek);
    return true;
}

// The columns of a new statement head in the order they are written; the three payer-code
// columns are 5 to 7.
const QStringList& k0201Columns() {
    static const QStringList columns = {QStringLiteral("청구번호"),
                                        QStringLiteral("명세서일련번호"),
                                        QStringLiteral("서식번호"),
                                        QStringLiteral("요양기관기호"),
                                        QStringLiteral("사업장기호"),
                                        QStringLiteral("의료보호종별구분"),
                                        QStringLiteral("공상등구분"),
                                        QStringLiteral("정액정율구분"),
                                        QStringLiteral("청구구분코드"),
                                        QStringLiteral("청구구분접수번호"),
                                        QStringLiteral("청구구분명세서일련번호"),
                                        QStringLiteral("청구구분사유코드"),
                                        QStringLiteral("청구구분입원개시일"),
                                        QStringLiteral("세대주성명"),
                                        QStringLiteral("증번호"),
                                        QStringLiteral("수진자성명"),
                                        QStringLiteral("의료보호기관승인번호"),
                                        QStringLiteral("수진자주민등록번호"),
                                        QStringLiteral("당월요양일수"),
                                        QStringLiteral("입원일수"),
                                        QStringLiteral("총내원일수"),
                                        QStringLiteral("초진횟수"),
                                        QStringLiteral("재진횟수"),
                                        QStringLiteral("초진야간공휴횟수"),
                                        QStringLiteral("재진야간공휴횟수"),
                                        QStringLiteral("내원일"),
                                        QStringLiteral("진료결과"),
                                        QStringLiteral("기본진료약제소계"),
                                        QStringLiteral("진료행위소계"),
                                        QStringLiteral("가산금액"),
                                        QStringLiteral("요양급여비용총액"),
                                        QStringLiteral("본인일부부담금"),
                                        QStringLiteral("청구액"),
                                        QStringLiteral("대불신청금"),
                                        QStringLiteral("장애인의료비"),
                                        QStringLiteral("가산율"),
                                        QStringLiteral("참조란"),
                                        QStringLiteral("EDI_Order"),
                                        QStringLiteral("EDI_Customer_PK"),
                                        QStringLiteral("EDI_Calcu_Type"),
                                        QStringLiteral("EDI_Select"),
                                        QStringLiteral("Treat_Type")};
    return columns;
}

bool isPayerCodeColumn(int index) {
    return index >= 5 && index <= 7;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Statement heads (K0201)

qint16 clsEDITemp060::EW_GetVisitSummary(QSqlQuery& qAlpha, qint32 lngCustomerPK,
                                         const QString& strCalcuType, int intTreatType,
                                         int& intDays, int& intVisits, QString& strDayMap,
                                         QString& strSpecialTimes) {
    // The four outputs are reset before anything is read, so a failed or empty read leaves zero
    // days, zero visits, a map of 31 '0' characters and no special times.
    intDays = 0;
    intVisits = 0;
    strDayMap = QString(31, QLatin1Char('0'));
    strSpecialTimes.clear();
    // The query is prepared once by EW_MakeK0201 and reused for each identity, so all three
    // parameters are bound again on every call.
    qAlpha.bindValue(QStringLiteral(":pk"), lngCustomerPK);
    qAlpha.bindValue(QStringLiteral(":type"), strCalcuType);
    qAlpha.bindValue(QStringLiteral(":part"), intTreatType);
    // On -1 the caller takes the cause from this same query's lastError, so nothing may run on
    // qAlpha between the failure and the return.
    if (!qAlpha.exec())
        return -1;
    // A blank time is no time (the module's own writer stores a missing time as empty text).
    while (qAlpha.next()) {
        const QString txDate = SqlUtil::text(qAlpha.value(0));
        // Days add up TxCount while visits count rows: two staged rows with TxCount 1 and 2 give 3
        // days and 2 visits.
        intDays += static_cast<int>(SqlUtil::number(qAlpha.value(1)));
        ++intVisits;
        // QDate::day() is 0 for a date that does not parse, so such a row still counts as a visit
        // but marks no day; visits on days 3 and 17 set map positions 2 and 16.
        const int day = SqlUtil::parseDate(txDate).day();
        if (day >= 1 && day <= 31)
            strDayMap[day - 1] = QLatin1Char('1');
        const QString txTime = SqlUtil::text(qAlpha.value(2));
        // Only a time that is neither blank nor "12:00" is listed; rows at "12:00" and "19:30" on
        // one date add a single entry, the TxDate text, a slash and 19:30, joined to earlier
        // entries by ", ".
        if (!txTime.trimmed().isEmpty() && txTime != QLatin1String("12:00")) {
            if (!strSpecialTimes.isEmpty())
                strSpecialTimes += QStringLiteral(", ");
            strSpecialTimes += txDate + QLatin1Char('/') + txTime;
        }
    }
    // A failing next() also ends the loop, so the error is checked here to keep a partial read
    // from passing as complete.
    if (qAlpha.lastError().isValid())
        return -1;
    // finish() releases the result set so the same prepared query can be executed again for the
    // next identity.
    qAlpha.finish();
    // 1 when at least one row was read and 0 for none; the caller makes a head only for 1.
    return intVisits > 0 ? 1 : 0;
}

bool clsEDITemp060::EW_AppendK0201(clsRowAppender& qKnownCode, clsRowAppender& qOtherCode,
                                   qint32 lngCustomerPK, const QString& strCalcuType,
                                   int intTreatType, int intOrder, int intDays, int intVisits,
                                   const QString& strDayMap, const QString& strNote) {
    // The add ratios come from the base information in force on the claim's start date.
    const clsMoneyBaseInfo::BaseInfo base = clsMoneyBaseInfo::BaseInfoOn(dStartDate);
    const bool health = isHealthInsurance(strCalcuType);
    // The four health-insurance codes take the health ratio; every other code, including unknown
    // ones, takes the other ratio.
    const float ratio = health ? base.sglAddRatioBohum : base.sglAddRatioBoho;
    // The percentage of the single-precision ratio, without the float's last-digit noise
    // (0.15f * 100 is 15.0000006): 15 and 11.
    const double addPercent = std::round(static_cast<double>(ratio) * 100.0 * 10000.0) / 10000.0;

    QString boho, gongSang, jeongAek;
    // For a Calcu_Type outside the eight codes the three payer-code values stay empty, and the row
    // is written through the appender that has no payer-code columns.
    const bool knownCode = payerCodes(strCalcuType, boho, gongSang, jeongAek);
    // Only intCheongGuSelect 1 or 2 gives a claim kind digit; any other value writes a single
    // blank.
    QString claimKind = QStringLiteral(" ");
    if (intCheongGuSelect == 1)
        claimKind = QStringLiteral("1");
    else if (intCheongGuSelect == 2)
        claimKind = QStringLiteral("2");

    // The values follow k0201Columns position by position, so a column added or moved there must
    // be added or moved here too. The serial is intOrder padded to five digits (7 gives "00007"),
    // the fixed fields are blanks of width 7, 5, 2 and 8, and EDI_Select is always 1.
    const QVariantList values = {
        QString(),                                                   // 청구번호
        QStringLiteral("%1").arg(intOrder, 5, 10, QLatin1Char('0')), // 명세서일련번호
        health ? QStringLiteral("K021") : QStringLiteral("K031"),    // 서식번호
        QString(),                                                   // 요양기관기호
        QString(),                                                   // 사업장기호
        boho,
        gongSang,
        jeongAek,
        claimKind,
        QString(7, QLatin1Char(' ')),
        QString(5, QLatin1Char(' ')),
        QString(2, QLatin1Char(' ')),
        QString(8, QLatin1Char(' ')),
        QString(), // 세대주성명
        QString(), // 증번호
        QString(), // 수진자성명
        QString(), // 의료보호기관승인번호
        QString(), // 수진자주민등록번호
        intDays,
        0,
        intVisits,
        0,
        0,
        0,
        0,
        strDayMap,
        QStringLiteral("5"),
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        addPercent,
        strNote,
        intOrder,
        lngCustomerPK,
        strCalcuType,
        1,
        intTreatType};
    QVariantList written;
    // Skipping positions 5 to 7 for an unknown code keeps the written values aligned with the 39
    // columns that the other appender was prepared with.
    for (int i = 0; i < values.size(); ++i) {
        if (!knownCode && isPayerCodeColumn(i))
            continue;
        const QVariant& v = values.at(i);
        // Empty texts are written as empty texts, never as Null.
        written << (v.typeId() == QMetaType::QString && v.toString().isNull()
                        ? QVariant(QStringLiteral(""))
                        : v);
    }
    // The result of add is returned, but EW_MakeK0201 ignores it; refused rows are reported by
    // clsRowAppender::finish.
    return (knownCode ? qKnownCode : qOtherCode).add(written);
}

// Builds one statement head for each patient, payer category and rate part that has visits,
// numbering them from 1 in EDI_OrderKey order and writing them in one transaction through two
// appenders on K0201.
bool clsEDITemp060::EW_MakeK0201() {
    struct Identity {
        qint32 customerPk;
        QString calcuType;
        int treatType;
    };
    static const QString step = QStringLiteral("EW_MakeK0201");
    QList<Identity> identities;
    {
        // Statements of one sort key come by patient, payer category and rate part.
        QList<QVariantList> rows;
        QString cause;
        // DISTINCT over the four selected columns yields one identity for each combination, and
        // the ORDER BY fixes the order in which heads are numbered.
        if (!EW_ReadRows(m_cnEDI,
                         QStringLiteral("SELECT DISTINCT T_Alpha.Customer_PK, T_Alpha.Calcu_Type, "
                                        "T_Alpha.Treat_Type, T_Master.EDI_OrderKey "
                                        "FROM T_Master INNER JOIN T_Alpha ON T_Master.Customer_PK "
                                        "= T_Alpha.Customer_PK "
                                        "ORDER BY T_Master.EDI_OrderKey, T_Alpha.Customer_PK, "
                                        "T_Alpha.Calcu_Type, T_Alpha.Treat_Type"),
                         {}, rows, &cause))
            return EW_Fail(step, cause);
        for (const QVariantList& row : rows)
            identities.append({static_cast<qint32>(SqlUtil::number(row[0])), SqlUtil::text(row[1]),
                               static_cast<int>(SqlUtil::number(row[2]))});
    }
    // otherColumns is k0201Columns without positions 5 to 7, for heads whose Calcu_Type has no
    // payer codes.
    QStringList otherColumns;
    for (int i = 0; i < k0201Columns().size(); ++i)
        if (!isPayerCodeColumn(i))
            otherColumns << k0201Columns().at(i);
    // Both appenders are prepared before the transaction is opened, so a preparation failure ends
    // the step before any row is added.
    clsRowAppender knownCode(m_cnEDI, QStringLiteral("K0201"), k0201Columns());
    clsRowAppender otherCode(m_cnEDI, QStringLiteral("K0201"), otherColumns);
    if (!knownCode.prepare())
        return EW_Fail(step, knownCode.failure());
    if (!otherCode.prepare())
        return EW_Fail(step, otherCode.failure());
    // Forward-only is enough because each identity's visits are read once in TxDate order, with
    // rowid breaking ties.
    QSqlQuery alpha(m_cnEDI);
    alpha.setForwardOnly(true);
    if (!alpha.prepare(QStringLiteral("SELECT TxDate, TxCount, TxTime FROM T_Alpha WHERE "
                                      "Customer_PK=:pk AND Calcu_Type=:type AND Treat_Type=:part "
                                      "ORDER BY TxDate, rowid")))
        return EW_Fail(step, SqlUtil::failure(m_cnEDI, alpha.lastError()));

    // Notes are keyed by customer PK for the month of dStartDate; a note is appended directly
    // after the special-times text with no separator.
    QHash<qint32, QString> notes;
    QString cause;
    if (!clsEDINoteMgmt::GetMonthRecords(dStartDate.year(), dStartDate.month(), notes, cause))
        return EW_Fail(step, cause);

    // The visits of every identity are summed first: a statement head is made only for an
    // identity with visits, and the heads must be counted before any is written.
    struct Head {
        // Points into identities, which is not changed after it is read, so the pointer stays
        // valid through the writing loop.
        const Identity* id = nullptr;
        int days = 0;
        int visits = 0;
        QString dayMap;
        QString specialTimes;
    };
    QList<Head> heads;
    heads.reserve(identities.size());
    SqlTransaction transaction(m_cnEDI);
    // MaxInfo is sent only when there is work; CurrentInfo then counts from 1 up to the number of
    // identities.
    if (!identities.isEmpty())
        emit MaxInfo(static_cast<int>(identities.size()));
    int position = 0;
    for (const Identity& id : identities) {
        emit CurrentInfo(++position);
        Head head;
        head.id = &id;
        const qint16 summary =
            EW_GetVisitSummary(alpha, id.customerPk, id.calcuType, id.treatType, head.days,
                               head.visits, head.dayMap, head.specialTimes);
        // A negative summary is a query failure; the step fails with the cause from alpha.
        if (summary < 0)
            return EW_Fail(step, SqlUtil::failure(m_cnEDI, alpha.lastError()));
        if (summary > 0)
            heads.append(std::move(head)); // no visit: no head, and no number used
    }
    // The claim sheet counts its statements in 16 bits (so does the running number of the
    // heads): a claim with more is refused here, in the sheet's own words, before its heads and
    // everything hanging on them are written and priced.
    clsK010RowBuilder::Sums counted;
    // Only heads with visits are counted, because those are the heads that will be written.
    counted.count = heads.size();
    if (!clsK010RowBuilder::Fits(counted, &cause))
        return EW_Fail(step, cause);
    // Numbers run over written heads only, so they have no gaps: if the second of three identities
    // has no visits, the heads get 1 and 2.
    int order = 1;
    for (const Head& head : heads) {
        const Identity& id = *head.id;
        // A refused head is reported once the walk is done.
        EW_AppendK0201(knownCode, otherCode, id.customerPk, id.calcuType, id.treatType, order,
                       head.days, head.visits, head.dayMap,
                       head.specialTimes + notes.value(id.customerPk));
        ++order;
    }
    // finish reports the refusals of both appenders and ends the transaction; an empty cause means
    // every head was written, and otherwise the step's result is what EW_Fail returns.
    const FileCause::Cause written = clsRowAppender::finish(transaction, {&knownCode, &otherCode});
    return written.isEmpty() || EW_Fail(step, written);
}

// ---------------------------------------------------------------------------------------------
// Statement diagnoses (K0202)

bool clsEDITemp060::EW_MakeK0202List(QSqlQuery& qBeta, const GridArray& xStored,
                                     qint32 lngCustomerPK, const QString& strCalcuType,
                                     int intTreatType, GridArray& xList) {
    // Merges the patient's stored disease list for the claim month with the diagnoses staged for
    // one statement, then fills missing start dates and day counts and returns seven columns per
    // diagnosis in xList.
    const int year = dStartDate.year();
    const int month = dStartDate.month();
    GridArray stored = xStored;
    // A stored list of any other width is redimensioned to zero rows of
    // clsPatientInsuDisease::kColumns columns, so none of its rows are used.
    if (stored.colCount() != clsPatientInsuDisease::kColumns)
        stored.redim(0, clsPatientInsuDisease::kColumns);

    qBeta.bindValue(QStringLiteral(":pk"), lngCustomerPK);
    qBeta.bindValue(QStringLiteral(":type"), strCalcuType);
    qBeta.bindValue(QStringLiteral(":part"), intTreatType);
    if (!qBeta.exec())
        return EW_Fail(QStringLiteral("EW_MakeK0202"),
                       SqlUtil::failure(m_cnEDI, qBeta.lastError()));
    // The earliest date starts at the claim month's last day, one month after the first minus one
    // day, and any valid staged start date before it replaces it.
    QDate earliest = QDate(year, month, 1).addMonths(1).addDays(-1);
    // The largest staged treatment count of the statement, passed on with the earliest date when
    // the list is refilled.
    int largest = 0;
    while (qBeta.next()) {
        const QString dxCode = TextUtil::trimBlanks(SqlUtil::text(qBeta.value(0)));
        const QString dxName = TextUtil::trimBlanks(SqlUtil::text(qBeta.value(1)));
        const QString kwaMok = TextUtil::trimBlanks(SqlUtil::text(qBeta.value(2)));
        const QString startText = SqlUtil::text(qBeta.value(3));
        const QDate start = SqlUtil::parseDate(startText);
        const int count = static_cast<int>(SqlUtil::number(qBeta.value(4)));
        if (start.isValid() && start < earliest)
            earliest = start;
        if (count > largest)
            largest = count;
        // A start date that parses is passed as yyyy-MM-dd; one that does not is passed as its raw
        // text and is cleared below.
        clsPatientInsuDisease::InsertOrEditList(
            stored, dxName, dxCode, kwaMok,
            start.isValid() ? start.toString(QStringLiteral("yyyy-MM-dd")) : startText, count);
    }
    if (qBeta.lastError().isValid())
        return EW_Fail(QStringLiteral("EW_MakeK0202"),
                       SqlUtil::failure(m_cnEDI, qBeta.lastError()));
    qBeta.finish();
    // A stored start date that is no date is treated as missing: it takes the statement's
    // earliest staged start date like an empty one.
    for (int r = 0; r < stored.rowCount(); ++r)
        if (!SqlUtil::parseDate(stored.text(r, 9)).isValid())
            stored.setValue(r, 9, QString());
    // This runs after dates that do not parse are cleared, so those rows are handled the same way
    // as rows with no start date.
    clsPatientInsuDisease::RefillStartDateAndDateCount(
        stored, earliest.toString(QStringLiteral("yyyy-MM-dd")), largest);

    // The seven columns, in the order EW_MakeK0202 reads them: start date as a QDate from stored
    // column 9, then stored columns 4, 5, 6, 8 and 7, and the day count from column 10.
    xList.redim(stored.rowCount(), 7);
    for (int r = 0; r < stored.rowCount(); ++r) {
        xList.setValue(r, 0, SqlUtil::parseDate(stored.text(r, 9)));
        xList.setValue(r, 1, stored.value(r, 4));
        xList.setValue(r, 2, stored.value(r, 5));
        xList.setValue(r, 3, stored.value(r, 6));
        xList.setValue(r, 4, stored.value(r, 8));
        xList.setValue(r, 5, stored.value(r, 7));
        xList.setValue(r, 6, stored.value(r, 10));
    }
    return true;
}

namespace {

// A day count of the disease list as an Integer; false when the cell holds no number.
bool dayCount(const QVariant& cell, int& count) {
    // A Null cell has no count; whole-number text such as "12" is taken as it is.
    if (SqlUtil::isNull(cell))
        return false;
    bool ok = false;
    const QString text = cell.toString().trimmed();
    const int n = text.toInt(&ok);
    if (ok) {
        count = n;
        return true;
    }
    // Text that is not a whole number is read as a decimal and rounded with halves away from zero
    // ("12.5" gives 13, "-2.5" gives -3); a NaN, an infinity or a value beyond ±32767 is refused.
    const double d = text.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 32767.0)
        return false;
    count = static_cast<int>(std::lround(d));
    return true;
}

// A Null cell becomes an empty text, so Null is never written to K0202.
QString cellText(const GridArray& list, int row, int col) {
    const QVariant& v = list.value(row, col);
    return SqlUtil::isNull(v) ? QStringLiteral("") : SqlUtil::emptyIfNull(v.toString());
}

} // namespace

// Reads the heads that EW_MakeK0201 wrote to K0201 in serial order and writes one K0202 row for
// each diagnosis in the statement's merged list that has a numeric day count, all in one
// transaction.
bool clsEDITemp060::EW_MakeK0202() {
    struct Statement {
        QString serial;
        qint32 customerPk;
        QString calcuType;
        int treatType;
    };
    static const QString step = QStringLiteral("EW_MakeK0202");
    QList<Statement> statements;
    QString cause;
    {
        QList<QVariantList> rows;
        if (!EW_ReadRows(m_cnEDI,
                         QStringLiteral("SELECT 명세서일련번호, EDI_Customer_PK, EDI_Calcu_Type, "
                                        "Treat_Type FROM K0201 ORDER BY 명세서일련번호, rowid"),
                         {}, rows, &cause))
            return EW_Fail(step, cause);
        // Each statement keeps its serial as text so that the K0202 rows carry exactly the
        // five-digit value stored in the head.
        for (const QVariantList& row : rows)
            statements.append({SqlUtil::text(row[0]), static_cast<qint32>(SqlUtil::number(row[1])),
                               SqlUtil::text(row[2]), static_cast<int>(SqlUtil::number(row[3]))});
    }
    clsRowAppender insert(
        m_cnEDI, QStringLiteral("K0202"),
        {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호"),
         QStringLiteral("상병분류기호"), QStringLiteral("요양개시일"), QStringLiteral("상해외인"),
         QStringLiteral("특정기호"), QStringLiteral("진료과목"), QStringLiteral("요양일수"),
         QStringLiteral("DxName"), QStringLiteral("Calcu_Type"), QStringLiteral("Treat_Type")});
    if (!insert.prepare())
        return EW_Fail(step, insert.failure());
    // Staged diseases new to the stored list come in the order they were first staged.
    QSqlQuery beta(m_cnEDI);
    beta.setForwardOnly(true);
    // One row per code and name: the course is the largest JinRyoKwaMok, the start is the earliest
    // TxDate, and the count is the number of staged rows, so three T_Beta rows of one diagnosis
    // give 3.
    if (!beta.prepare(QStringLiteral(
            "SELECT DxCode, DxName, Max(JinRyoKwaMok) AS KwaMok, Min(TxDate) AS StartDate, "
            "Count(*) AS TreatCount FROM T_Beta "
            "WHERE Customer_PK=:pk AND Calcu_Type=:type AND Treat_Type=:part "
            "GROUP BY DxCode, DxName ORDER BY MIN(rowid)")))
        return EW_Fail(step, SqlUtil::failure(m_cnEDI, beta.lastError()));

    QHash<qint32, GridArray> storedLists;
    // Stored disease lists come from the master database, keyed by customer PK, for the claim's
    // year and month.
    if (!clsPatientInsuDisease::GetMonthIDXInfo(modGlobal::cnMaster, dStartDate.year(),
                                                dStartDate.month(), storedLists, cause))
        return EW_Fail(step, cause);
    // An empty list of the stored width, used for patients who have no stored list.
    const GridArray noList(0, clsPatientInsuDisease::kColumns);

    SqlTransaction transaction(m_cnEDI);
    if (!statements.isEmpty())
        emit MaxInfo(static_cast<int>(statements.size()));
    int position = 0;
    GridArray list;
    for (const Statement& st : statements) {
        emit CurrentInfo(++position);
        const auto stored = storedLists.constFind(st.customerPk);
        // The same list is reused for every statement; EW_MakeK0202List redimensions it each time
        // before filling it.
        if (!EW_MakeK0202List(beta, stored == storedLists.constEnd() ? noList : *stored,
                              st.customerPk, st.calcuType, st.treatType, list)) {
            // The cause has already been recorded by EW_MakeK0202List, so the transaction is
            // committed and false is returned without calling EW_Fail again.
            transaction.commit();
            return false; // the staged diagnoses could not be read (recorded there)
        }
        for (int r = 0; r < list.rowCount(); ++r) {
            int count = 0;
            if (!dayCount(list.value(r, 6), count))
                continue; // a day count that is no number: the diagnosis is skipped
            // Column 0 holds a QDate; it is written as yyyyMMdd, or as an empty text when it is
            // invalid.
            const QDate start = list.value(r, 0).toDate();
            insert.add(
                {QStringLiteral(""), SqlUtil::emptyIfNull(st.serial), cellText(list, r, 2),
                 start.isValid() ? start.toString(QStringLiteral("yyyyMMdd")) : QStringLiteral(""),
                 cellText(list, r, 4), cellText(list, r, 5), cellText(list, r, 3), count,
                 cellText(list, r, 1), SqlUtil::emptyIfNull(st.calcuType),
                 st.treatType}); // a refused row is reported below
        }
    }
    const FileCause::Cause written = clsRowAppender::finish(transaction, {&insert});
    return written.isEmpty() || EW_Fail(step, written);
}

// ---------------------------------------------------------------------------------------------
// Raw treatment lines (K0203_C)

namespace {

// Columns of the grouped treatment lines, in the order the statement selects them.
enum K0203GroupColumn {
    // Positions in each grouped row; they must follow the select list of groupedSql exactly,
    // column for column.
    kgSerial,
    kgCustomerPk,
    kgCalcuType,
    kgTreatType,
    kgHang,
    kgMok,
    kgCodeGubun,
    kgGubun12,
    kgInsuCode,
    kgDayTu,
    kgIsDrug,
    kgSumTxCount,
    kgSumTxMoney,
    kgContentsCode,
    kgPxName,
    kgContentsName
};

} // namespace

// Sums the insured T_Gamma treatment lines of each K0201 head by their coding keys, prices each
// group as a drug or as a procedure, numbers the lines within each statement and writes them to
// K0203_C in one transaction.
bool clsEDITemp060::EW_MakeK0203_C() {
    // Only lines with InsuYes other than 0 are used, and they reach a head only when customer,
    // payer category and rate part all match it; within a group TxCount and TxMoney are summed.
    const QString groupedSql = QStringLiteral(
        "SELECT K0201.명세서일련번호, K0201.EDI_Customer_PK, K0201.EDI_Calcu_Type, "
        "K0201.Treat_Type, T_Gamma.항번호, T_Gamma.목번호, "
        "T_Gamma.코드구분, T_Gamma.타입12구분, T_Gamma.InsuCode, T_Gamma.DAYTU, T_Gamma.IsDrug, "
        "Sum(T_Gamma.TxCount) AS SumTxCount, Sum(T_Gamma.TxMoney) AS SumTxMoney, "
        "T_Gamma.ContentsCode, T_Gamma.PxName, T_Gamma.ContentsName "
        "FROM K0201 INNER JOIN T_Gamma ON (K0201.EDI_Customer_PK=T_Gamma.Customer_PK) AND "
        "(K0201.EDI_Calcu_Type=T_Gamma.Calcu_Type) AND (K0201.Treat_Type=T_Gamma.Treat_Type) "
        "WHERE T_Gamma.InsuYes <> 0 "
        "GROUP BY K0201.명세서일련번호, K0201.EDI_Customer_PK, K0201.EDI_Calcu_Type, "
        "K0201.Treat_Type, T_Gamma.항번호, T_Gamma.목번호, "
        "T_Gamma.코드구분, T_Gamma.타입12구분, T_Gamma.InsuCode, T_Gamma.DAYTU, T_Gamma.IsDrug, "
        "T_Gamma.ContentsCode, T_Gamma.PxName, T_Gamma.ContentsName "
        // Groups equal in the claim's keys keep the order of their first treatment line.
        "ORDER BY K0201.명세서일련번호, T_Gamma.항번호, T_Gamma.목번호, T_Gamma.InsuCode, "
        "T_Gamma.ContentsCode, MIN(T_Gamma.Detail_PK), MIN(T_Gamma.rowid)");
    static const QString step = QStringLiteral("EW_MakeK0203_C");
    QList<QVariantList> groups;
    QString cause;
    if (!EW_ReadRows(m_cnEDI, groupedSql, {}, groups, &cause))
        return EW_Fail(step, cause);
    clsRowAppender insert(
        m_cnEDI, QStringLiteral("K0203_C"),
        {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호"), QStringLiteral("항번호"),
         QStringLiteral("목번호"), QStringLiteral("줄번호"), QStringLiteral("코드구분"),
         QStringLiteral("타입12구분"), QStringLiteral("코드"), QStringLiteral("준용명"),
         QStringLiteral("변경일자"), QStringLiteral("투여횟수"), QStringLiteral("실시횟수"),
         QStringLiteral("단가"), QStringLiteral("금액"), QStringLiteral("가감등구분"),
         QStringLiteral("확인코드"), QStringLiteral("PxName"), QStringLiteral("ContentsName"),
         QStringLiteral("Treat_Type")});
    if (!insert.prepare())
        return EW_Fail(step, insert.failure());

    // Prices of the national drug list on day 15 of the claim month, prices of the clinic's own
    // prescriptions, and analogous-code names.
    clsInsuPxData::DatedPriceReader drugPrice(modGlobal::cnInsuPx, clsInsuPxData::PriceList::Drug,
                                              QDate(dStartDate.year(), dStartDate.month(), 15));
    clsInsuUsPxData::PxBasicInfoReader prescription(modGlobal::cnInsuUsPx);
    // A reader that cannot be prepared fails the step at the first analogous code.
    clsInsuJunYongData::JunYongReader junYong(modGlobal::cnInsuUsPx);
    // The default name for a line whose code does not start with 'J'.
    const QString blanks140(140, QLatin1Char(' '));
    SqlTransaction transaction(m_cnEDI);
    // A price that cannot be looked up (the database locked, damaged or of another layout) ends
    // the step: a line priced at nothing would change the claim's total.
    const auto lookupFailed = [&](const QString& why) {
        transaction.commit();
        return EW_Fail(step, why);
    };
    QString previousSerial;
    int lineNumber = 0;
    if (!groups.isEmpty())
        emit MaxInfo(static_cast<int>(groups.size()));
    int position = 0;
    for (const QVariantList& g : groups) {
        emit CurrentInfo(++position);
        const QString serial = SqlUtil::text(g[kgSerial]);
        lineNumber = serial == previousSerial ? lineNumber + 1 : 1;
        previousSerial = serial;

        const QString code = SqlUtil::text(g[kgInsuCode]);
        const float dayTu = static_cast<float>(SqlUtil::real(g[kgDayTu]));
        // Only an IsDrug value of exactly 1 is priced as a drug; any other value goes through the
        // money-based branch.
        const bool drug = SqlUtil::number(g[kgIsDrug]) == 1;
        const float sumCount = static_cast<float>(SqlUtil::real(g[kgSumTxCount]));
        const qint64 sumMoney = SqlUtil::number(g[kgSumTxMoney]);

        // Every line's price starts from nothing: a price that is not there (or not a number) is
        // 0, never the previous line's price and never the lookup's -1.
        float unitPrice = 0.0f;
        qint64 amount = 0;
        if (drug) {
            if (code.startsWith(QLatin1Char('B'))) {
                float p = -1.0f;
                // Only DbError fails the step; a code that is not found leaves p negative, and the
                // price then becomes 0.
                if (drugPrice.PriceOf(code, p) == clsInsuPxData::DbError)
                    return lookupFailed(drugPrice.failure());
                unitPrice = p >= 0.0f ? p : 0.0f;
            } else {
                // "C" and the prescription's serial: at most four characters after the first.
                const qint32 serialNo = TextUtil::leadingNumber(QStringView(code).mid(1, 4));
                clsInsuUsPxData::PxBasicInfo px;
                // A negative result is a read failure; a prescription without a txMoney value gets
                // the price 0.
                if (prescription.Read(serialNo, px) < 0)
                    return lookupFailed(prescription.failure());
                unitPrice = static_cast<float>(px.txMoney.value_or(0));
            }
            // The amount is the product of price, daily quantity and summed count, multiplied in
            // that order in single precision and rounded with halves away from zero: 10.25 × 2 × 3
            // is 61.5, which gives 62.
            float product = unitPrice * dayTu;
            product = product * sumCount;
            amount = std::lround(product);
        } else {
            // Count or daily quantity 0: no quotient, the unit price is 0.
            if (sumCount != 0.0f && dayTu != 0.0f) {
                // The unit price is derived from the summed money: 9000 over a count of 3 and a
                // daily quantity of 1 gives 3000, while the amount stays the summed 9000.
                float quotient = static_cast<float>(sumMoney) / sumCount;
                quotient = quotient / dayTu;
                unitPrice = quotient;
            }
            amount = sumMoney;
        }

        QString junYongName = blanks140;
        // An analogous code is looked up by the number after its 'J', and the name from that
        // lookup replaces the 140 blanks.
        if (code.startsWith(QLatin1Char('J'))) {
            clsInsuJunYongData::JunYongInfo info;
            if (junYong.Read(TextUtil::leadingNumber(QStringView(code).mid(1)), info) < 0)
                return lookupFailed(junYong.failure());
            junYongName = info.sanchul;
        }

        // Quantity and price are written as hundredths, rounded with halves away from zero: a
        // daily quantity of 1.5 becomes 150 and a price of 3000 becomes 300000. The count is
        // written unscaled, and the change-date and adjustment fields are blanks of width 8 and 5.
        insert.add({QStringLiteral(""), SqlUtil::emptyIfNull(serial),
                    SqlUtil::emptyIfNull(SqlUtil::text(g[kgHang])),
                    SqlUtil::emptyIfNull(SqlUtil::text(g[kgMok])),
                    QStringLiteral("%1").arg(lineNumber, 4, 10, QLatin1Char('0')),
                    SqlUtil::emptyIfNull(SqlUtil::text(g[kgCodeGubun])),
                    SqlUtil::emptyIfNull(SqlUtil::text(g[kgGubun12])), SqlUtil::emptyIfNull(code),
                    SqlUtil::emptyIfNull(junYongName), QString(8, QLatin1Char(' ')),
                    roundHalfAway(dayTu * 100.0f), static_cast<double>(sumCount),
                    roundHalfAway(unitPrice * 100.0f), amount, QString(5, QLatin1Char(' ')),
                    SqlUtil::emptyIfNull(SqlUtil::text(g[kgContentsCode])),
                    SqlUtil::emptyIfNull(SqlUtil::text(g[kgPxName])),
                    SqlUtil::emptyIfNull(SqlUtil::text(g[kgContentsName])),
                    SqlUtil::number(g[kgTreatType])}); // a refused line is reported below
    }
    // An empty cause means every line was written; otherwise the refusals are recorded through
    // EW_Fail and its value is returned.
    const FileCause::Cause written = clsRowAppender::finish(transaction, {&insert});
    return written.isEmpty() || EW_Fail(step, written);
}
