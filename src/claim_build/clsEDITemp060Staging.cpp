// Claim staging, first group: visits (T_Alpha), treatment lines (T_Gamma), diagnoses (T_Beta) and
// patients (T_Master).
//
// Every step reads the clinic's databases through the module-wide connections and writes only
// the temporary claim database, all of its rows in one transaction (the database is made afresh
// from the template at every build). Rows saved before a step stops early are kept, as they
// would be when saved one by one. Lookups that run once per row use statements prepared once per
// step.
//
// A step that cannot do its work records why (EW_Fail: the step, the database file and the
// driver's words) and returns False; it shows no message, its caller tells the clerk. A source or
// lookup that cannot be read as a whole is such a failure, never "no rows": a locked or damaged
// database would otherwise make a smaller claim that looks complete. A row the temporary claim
// database refuses is skipped, the walk goes on, and the step then fails with that row's cause.
#include "clsEDITemp060.h"

#include "clsRowAppender.h"
#include "platform/Services.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "platform/TextUtil.h"
#include "records/clsProgressData.h"
#include "reference/clsInsuPxData.h"
#include "startup/modGlobal.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Blanks (spaces) at the end removed, as the clinic's padded text columns are read.
QString rtrimBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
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

// A visit date as the clinic's writers store it: 'YYYY-MM-DD' naming a real day, a time of day
// after it (after a blank or 'T') allowed. Anything else cannot be placed on the claim's day map;
// unlike a field typed by hand it is not read past blanks in front of it, since the staged rows
// and the period check take the stored text as it stands.
bool isVisitDate(const QVariant& v) {
    const QString text = SqlUtil::text(v);
    if (text.isEmpty() || text.front().isSpace() ||
        (text.size() > 10 && text.at(10) != QLatin1Char(' ') && text.at(10) != QLatin1Char('T')))
        return false;
    return SqlUtil::parseDate(text).isValid();
}

bool inGroup(const QString& calcuType, const QStringList& group) {
    return group.contains(calcuType, Qt::CaseInsensitive);
}

// No payer category: Null, empty or blanks only.
bool isBlank(const QVariant& v) {
    return SqlUtil::text(v).trimmed().isEmpty();
}

const QString kNoVisitDate = QStringLiteral("진료일자가 올바른 날짜가 아닙니다.");
const QString kNoPayerCategory = QStringLiteral("보험 구분이 없습니다.");
const QString kNoPatient = QStringLiteral("환자 정보가 없습니다.");
const QString kPayerCategoryOfOtherKind =
    QStringLiteral("보험 구분이 청구하는 보험 종류와 맞지 않습니다.");

// The names of the patients of passed-over visits, for the clerk's list; a name that cannot be
// read stays empty (the visit is reported all the same).
QHash<qint32, QString> patientNames(const QList<qint32>& keys) {
    QHash<qint32, QString> names;
    if (keys.isEmpty())
        return names;
    QStringList list;
    for (const qint32 pk : keys)
        list << QString::number(pk);
    QSqlQuery q(modGlobal::cnMaster);
    if (!SqlUtil::select(q, QStringLiteral("SELECT Customer_PK, name FROM Customer WHERE "
                                           "Customer_PK IN (") +
                                list.join(QLatin1Char(',')) + QLatin1Char(')')))
        return names;
    while (q.next())
        names.insert(static_cast<qint32>(SqlUtil::number(q.value(0))),
                     TextUtil::trimBlanks(SqlUtil::text(q.value(1))));
    return names;
}

// The passed-over visits of a step that are not listed yet (one entry per patient and day),
// with their patients' names.
QList<clsEDITemp060::SkippedVisit>
newSkippedVisits(const QList<clsEDITemp060::SkippedVisit>& found,
                 const QList<clsEDITemp060::SkippedVisit>& listed) {
    QSet<QString> seen;
    for (const auto& v : listed)
        seen.insert(QString::number(v.lngCustomerPK) + QLatin1Char('\x02') + v.strTxDate);
    QList<clsEDITemp060::SkippedVisit> out;
    QList<qint32> keys;
    for (const auto& v : found) {
        const QString key = QString::number(v.lngCustomerPK) + QLatin1Char('\x02') + v.strTxDate;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out << v;
        keys << v.lngCustomerPK;
    }
    const QHash<qint32, QString> names = patientNames(keys);
    for (auto& v : out)
        v.strName = names.value(v.lngCustomerPK);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Visits (T_Alpha)

namespace {

// Columns of the visit source: one row per receipt with both rate parts.
enum AlphaColumn {
    aCustomerPk,
    aTxDate,
    aVMoney, // five columns: Bonin, CheongGu, Handicap, NotAdd, Add
    aVCalcuType = aVMoney + 5,
    aIMoney, // the same five of the inpatient-rate part
    aICalcuType = aIMoney + 5,
    aVTime,
    aVCount,
    aVLines,
    aITime,
    aICount,
    aILines,
    aReceiptPk,
    aCalcuType // the receipt's own payer category
};

// One staged visit row of a rate part.
struct AlphaRow {
    qint64 customerPk = 0;
    QVariant txDate;
    QString calcuType;
    QVariant money[5];
    QVariant maxTime;
    QVariant maxCount;
    qint64 firstReceiptPk = 0;
};

QString groupKeyPart(const QVariant& v) {
    return SqlUtil::isNull(v) ? QStringLiteral("\x01") : v.toString();
}

// The later of two times (text order), an empty value giving way to any other.
QVariant maxText(const QVariant& a, const QVariant& b) {
    if (SqlUtil::isNull(a))
        return b;
    if (SqlUtil::isNull(b))
        return a;
    return b.toString() > a.toString() ? b : a;
}

QVariant maxNumber(const QVariant& a, const QVariant& b) {
    if (SqlUtil::isNull(a))
        return b;
    if (SqlUtil::isNull(b))
        return a;
    return SqlUtil::real(b) > SqlUtil::real(a) ? b : a;
}

} // namespace

// The visit and line sources walk the receipts in the order they were written (CROSS JOIN, and
// the period tested on each receipt rather than used as an index range) and find each visit's
// lines by patient and day. Left to itself the engine carries the period over to the lines and
// reads every line of the patient's month for each visit, several times slower on a large month.
bool clsEDITemp060::ET_OpenAlphaParts(QList<QVariantList>& rows, const QString& strCondition) {
    // Per receipt, the largest time and count and the number of qualifying lines of each rate
    // part: an empty share counts as share 0; the conditions on Detail make the join an inner
    // one.
    QString sql = QStringLiteral(
        "SELECT Receipt.Customer_PK, Receipt.TxDate, "
        "Receipt.v_Bonin, Receipt.v_CheongGu, Receipt.v_Handicap, Receipt.v_NotAdd, "
        "Receipt.v_Add, Receipt.v_CalcuType, "
        "Receipt.i_Bonin, Receipt.i_CheongGu, Receipt.i_Handicap, Receipt.i_NotAdd, "
        "Receipt.i_Add, Receipt.i_CalcuType, "
        "MAX(CASE WHEN COALESCE(Detail.BoninPercent, 0) <> 20 THEN Detail.TxTime END), "
        "MAX(CASE WHEN COALESCE(Detail.BoninPercent, 0) <> 20 THEN Detail.TxCount END), "
        "SUM(CASE WHEN COALESCE(Detail.BoninPercent, 0) <> 20 THEN 1 ELSE 0 END), "
        "MAX(CASE WHEN Detail.BoninPercent = 20 THEN Detail.TxTime END), "
        "MAX(CASE WHEN Detail.BoninPercent = 20 THEN Detail.TxCount END), "
        "SUM(CASE WHEN Detail.BoninPercent = 20 THEN 1 ELSE 0 END), "
        "Receipt.Receipt_PK, Receipt.Calcu_Type "
        "FROM Receipt CROSS JOIN Detail "
        "ON (Detail.Customer_PK=Receipt.Customer_PK) AND (Detail.TxDate=Receipt.TxDate) "
        "WHERE (Detail.InsuYes <> 0) AND ");
    QVariantList binds;
    if (strCondition.isEmpty()) {
        // Receipts of the claim month whose date is no date, and claimed receipts whose part
        // lacks its payer category, are read too: the step lists them as passed over.
        sql += QStringLiteral("((+Receipt.TxDate BETWEEN ? AND ?) OR (Receipt.TxDate LIKE ?)) AND "
                              "((Receipt.v_CalcuType IN (?, ?, ?, ?)) OR "
                              "(Receipt.i_CalcuType IN (?, ?, ?, ?)) OR "
                              "(Receipt.Calcu_Type IN (?, ?, ?, ?))) ");
        binds << SqlUtil::dateText(dStartDate) << SqlUtil::dateText(dEndDate)
              << SqlUtil::dateText(dStartDate).left(8) + QLatin1Char('%')
              << asBinds(EW_CalcuTypeGroup()) << asBinds(EW_CalcuTypeGroup())
              << asBinds(EW_CalcuTypeGroup());
    } else {
        sql += QLatin1Char('(') + EW_SelectedVisitsSql(strCondition) + QStringLiteral(") ");
    }
    sql += QStringLiteral("GROUP BY Receipt.Receipt_PK");
    QString cause;
    if (!EW_ReadRows(modGlobal::cnMaster, sql, binds, rows, &cause))
        return EW_Fail(QStringLiteral("ET_MakeAlpha"), cause);
    return true;
}

bool clsEDITemp060::ET_MakeAlpha(const QString& strCustomerCondition) {
    clsRowAppender insert(m_cnEDI, QStringLiteral("T_Alpha"),
                          {QStringLiteral("Customer_PK"), QStringLiteral("Calcu_Type"),
                           QStringLiteral("TxDate"), QStringLiteral("Treat_Type"),
                           QStringLiteral("Bonin_Money"), QStringLiteral("CheongGu_Money"),
                           QStringLiteral("Handicap_Money"), QStringLiteral("Calcu_NotAdd"),
                           QStringLiteral("Calcu_Add"), QStringLiteral("TxCount"),
                           QStringLiteral("TxTime")});
    static const QString step = QStringLiteral("ET_MakeAlpha");
    if (!insert.prepare())
        return EW_Fail(step, insert.failure());
    QList<QVariantList> receipts;
    if (!ET_OpenAlphaParts(receipts, strCustomerCondition))
        return false;

    // One row per rate part of a visit that has qualifying lines and whose payer category of
    // that part belongs to the claim (or that a customer condition names). Receipts of one
    // patient and day with the same money and category of a part make one row, as grouping by
    // those values does.
    const QStringList group = EW_CalcuTypeGroup();
    const bool byCondition = !strCustomerCondition.isEmpty();

    // Visits that cannot be read are passed over and listed for the clerk: a date that is no
    // date (it cannot be placed on the claim's day map), or a rate part with qualifying lines
    // but no payer category of its own on a receipt that belongs to the claim (that part is
    // left out; the treatment-line staging leaves out its lines alike).
    QList<SkippedVisit> skipped;
    QList<QVariantList> readable;
    readable.reserve(receipts.size());
    for (QVariantList& r : receipts) {
        const bool claimed = byCondition || inGroup(SqlUtil::text(r[aVCalcuType]), group) ||
                             inGroup(SqlUtil::text(r[aICalcuType]), group) ||
                             inGroup(SqlUtil::text(r[aCalcuType]), group);
        SkippedVisit visit;
        visit.lngCustomerPK = static_cast<qint32>(SqlUtil::number(r[aCustomerPk]));
        visit.strTxDate = SqlUtil::text(r[aTxDate]);
        if (!isVisitDate(r[aTxDate])) {
            if (claimed) {
                visit.strReason = kNoVisitDate;
                skipped << visit;
            }
            continue;
        }
        if (!byCondition) {
            // Read for the month's bad dates only: a real day outside the period is no visit
            // of this claim.
            const QDate day = SqlUtil::readDate(r[aTxDate]);
            if (day < dStartDate || day > dEndDate)
                continue;
        }
        if (claimed && ((SqlUtil::number(r[aVLines]) > 0 && isBlank(r[aVCalcuType])) ||
                        (SqlUtil::number(r[aILines]) > 0 && isBlank(r[aICalcuType])))) {
            visit.strReason = kNoPayerCategory;
            skipped << visit;
        }
        readable << std::move(r);
    }
    receipts = std::move(readable);

    QList<AlphaRow> parts[2];
    for (int treatType = 0; treatType < 2; ++treatType) {
        const int money = treatType == 0 ? aVMoney : aIMoney;
        const int type = treatType == 0 ? aVCalcuType : aICalcuType;
        const int time = treatType == 0 ? aVTime : aITime;
        const int count = treatType == 0 ? aVCount : aICount;
        const int linesColumn = treatType == 0 ? aVLines : aILines;
        QHash<QString, qsizetype> byKey;
        for (const QVariantList& r : receipts) {
            const QString calcuType = SqlUtil::text(r[type]);
            if (SqlUtil::number(r[linesColumn]) <= 0 || isBlank(r[type]) ||
                !(byCondition || inGroup(calcuType, group)))
                continue;
            QString key = groupKeyPart(r[aCustomerPk]) + QLatin1Char('\x02') +
                          groupKeyPart(r[aTxDate]) + QLatin1Char('\x02') + calcuType.toUpper();
            for (int m = 0; m < 5; ++m)
                key += QLatin1Char('\x02') + groupKeyPart(r[money + m]);
            const qint64 receiptPk = SqlUtil::number(r[aReceiptPk]);
            if (const auto it = byKey.constFind(key); it != byKey.constEnd()) {
                AlphaRow& row = parts[treatType][*it];
                row.maxTime = maxText(row.maxTime, r[time]);
                row.maxCount = maxNumber(row.maxCount, r[count]);
                row.firstReceiptPk = std::min(row.firstReceiptPk, receiptPk);
                continue;
            }
            AlphaRow row;
            row.customerPk = SqlUtil::number(r[aCustomerPk]);
            row.txDate = r[aTxDate];
            row.calcuType = calcuType;
            for (int m = 0; m < 5; ++m)
                row.money[m] = r[money + m];
            row.maxTime = r[time];
            row.maxCount = r[count];
            row.firstReceiptPk = receiptPk;
            byKey.insert(key, parts[treatType].size());
            parts[treatType] << row;
        }
        // By statement (patient, payer category), then by day and receipt.
        std::sort(parts[treatType].begin(), parts[treatType].end(),
                  [](const AlphaRow& a, const AlphaRow& b) {
                      if (a.customerPk != b.customerPk)
                          return a.customerPk < b.customerPk;
                      if (const int c = a.calcuType.compare(b.calcuType, Qt::CaseInsensitive))
                          return c < 0;
                      if (const int c = a.txDate.toString().compare(b.txDate.toString()))
                          return c < 0;
                      return a.firstReceiptPk < b.firstReceiptPk;
                  });
    }

    for (const SkippedVisit& visit : newSkippedVisits(skipped, EW_SkippedVisits()))
        EW_AddSkippedVisit(visit);

    SqlTransaction transaction(m_cnEDI);
    for (int treatType = 0; treatType < 2; ++treatType) {
        const QList<AlphaRow>& rows = parts[treatType];
        if (!rows.isEmpty())
            emit MaxInfo(static_cast<int>(rows.size()));
        int position = 0;
        for (const AlphaRow& row : rows) {
            emit CurrentInfo(++position);
            QVariantList values = {row.customerPk, SqlUtil::emptyIfNull(row.calcuType), row.txDate,
                                   treatType};
            for (int m = 0; m < 5; ++m) // the five money columns, 0 for an empty one
                values << SqlUtil::number(row.money[m]);
            values << SqlUtil::number(row.maxCount)
                   << (SqlUtil::isNull(row.maxTime) ? QStringLiteral("12:00")
                                                    : SqlUtil::emptyIfNull(row.maxTime.toString()));
            insert.add(values); // a refused row is reported below, once the walk is done
        }
    }
    const FileCause::Cause written = clsRowAppender::finish(transaction, {&insert});
    return written.isEmpty() || EW_Fail(step, written);
}

bool clsEDITemp060::ET_RemakeAlphaForSocialWelfare() {
    QString error;
    if (!SqlUtil::exec(m_cnEDI,
                       QStringLiteral("UPDATE T_Alpha SET TxCount=1 WHERE TxCount IS NOT 1"), {},
                       &error))
        return EW_Fail(QStringLiteral("ET_RemakeAlphaForSocialWelfare"),
                       SqlUtil::driverFailure(m_cnEDI, error));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Treatment lines (T_Gamma)

bool clsEDITemp060::EW_GetHangMokByInsuCode(const QString& strInsuCode,
                                            clsInsuJunYongData::JunYongReader& junYong,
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
        // A serial without a row gives empty texts; a read that fails is no answer at all.
        strCodeGubun = QStringLiteral("B");
        clsInsuJunYongData::JunYongInfo info;
        const int found =
            junYong.Read(TextUtil::leadingNumber(QStringView(strInsuCode).mid(1)), info);
        str12Gubun = info.gubun12;
        strHang = info.hang;
        strMok = info.mok;
        if (found < 0)
            return false;
    }
    return true;
}

namespace {

// Columns of the treatment-line source.
enum GammaColumn {
    gCustomerPk,
    gVCalcuType,
    gICalcuType,
    gDetailPk,
    gTxDate,
    gDxName,
    gInsuCode,
    gPxName,
    gTxCount,
    gIsDrug,
    gTxMoney,
    gDayTu,
    gInsuYes,
    gTxTime,
    gBoninPercent,
    gReceiptPk
};

// The lines of each rate part: the outpatient-rate part takes the insured lines of any share but
// 20 (an empty share counts as 0) of visits whose v_CalcuType belongs to the claim, the
// inpatient-rate part the insured lines of share 20 of visits whose i_CalcuType does; lines paid
// in full belong to both. A customer condition chooses the visits by itself. Visits that the
// visit staging passes over (a date that is no date, a part without its payer category) give no
// lines either.
//
// The lines are joined to their receipts by patient and day, so a day with two receipts brings
// each of its lines twice: a line is staged once per part, under the first receipt (in key
// order) that takes it.
void chooseGammaParts(const QList<QVariantList>& lines, const QStringList& group, bool byCondition,
                      QList<qsizetype> parts[2]) {
    QHash<qint64, qsizetype> firstReceipt[2]; // Detail_PK -> index of its line
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QVariantList& l = lines[i];
        if (!isVisitDate(l[gTxDate]))
            continue;
        const qint64 share = SqlUtil::number(l[gBoninPercent]);
        const bool insured = SqlUtil::flag(l[gInsuYes]);
        const bool takes[2] = {
            ((insured && share != 20) || share == 100) && !isBlank(l[gVCalcuType]) &&
                (byCondition || inGroup(SqlUtil::text(l[gVCalcuType]), group)),
            ((insured && share == 20) || share == 100) && !isBlank(l[gICalcuType]) &&
                (byCondition || inGroup(SqlUtil::text(l[gICalcuType]), group))};
        const qint64 detailPk = SqlUtil::number(l[gDetailPk]);
        for (int part = 0; part < 2; ++part) {
            if (!takes[part])
                continue;
            auto it = firstReceipt[part].find(detailPk);
            if (it == firstReceipt[part].end())
                firstReceipt[part].insert(detailPk, i);
            else if (SqlUtil::number(l[gReceiptPk]) < SqlUtil::number(lines[*it][gReceiptPk]))
                *it = i;
        }
    }
    for (int part = 0; part < 2; ++part) {
        parts[part].reserve(firstReceipt[part].size());
        for (const qsizetype i : std::as_const(firstReceipt[part]))
            parts[part] << i;
    }
}

// The payer-category column of a rate part's lines.
int calcuTypeColumn(int treatType) {
    return treatType == 0 ? gVCalcuType : gICalcuType;
}

// A rate part's lines by statement (patient, payer category of the part), then by line and
// receipt.
void sortByStatement(const QList<QVariantList>& lines, int treatType, QList<qsizetype>& part) {
    struct SortKey {
        qint64 customerPk;
        QString calcuType;
        qint64 detailPk;
        qint64 receiptPk;
        qsizetype index;
    };
    const int typeColumn = calcuTypeColumn(treatType);
    std::vector<SortKey> keys;
    keys.reserve(part.size());
    for (const qsizetype i : part)
        keys.push_back(
            {SqlUtil::number(lines[i][gCustomerPk]), SqlUtil::text(lines[i][typeColumn]).toUpper(),
             SqlUtil::number(lines[i][gDetailPk]), SqlUtil::number(lines[i][gReceiptPk]), i});
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.customerPk != b.customerPk)
            return a.customerPk < b.customerPk;
        if (const int c = a.calcuType.compare(b.calcuType); c != 0)
            return c < 0;
        if (a.detailPk != b.detailPk)
            return a.detailPk < b.detailPk;
        if (a.receiptPk != b.receiptPk)
            return a.receiptPk < b.receiptPk;
        return a.index < b.index;
    });
    for (qsizetype k = 0; k < qsizetype(keys.size()); ++k)
        part[k] = keys[k].index;
}

// A point-acupuncture record's points (at least one), sorted by name, as the point-list text.
QString pointListText(const QStringList& names) {
    GridArray subDetail(static_cast<int>(names.size()), 6);
    for (int r = 0; r < names.size(); ++r)
        subDetail.setValue(r, 4, names[r]);
    subDetail.sort({GridArray::SortKey{4, true, false, Qt::CaseSensitive}});
    QString text;
    clsProgressData::XPointSubDetail2String(subDetail, text);
    return text;
}

// What a treatment line gets from the fee schedule and its point records.
struct GammaCodes {
    QString hang, mok, codeGubun, gubun12;
    QString contentsName, contentsCode;
};

// The T_Gamma row of a line in a rate part, in the order of the staging's columns.
QVariantList gammaRow(const QVariantList& l, int treatType, const GammaCodes& codes) {
    const int isDrug = static_cast<int>(SqlUtil::number(l[gIsDrug]));
    // Every value of a line is read afresh: an empty field gives its empty value, never the value
    // of the line before.
    return {SqlUtil::number(l[gCustomerPk]),
            SqlUtil::emptyIfNull(SqlUtil::text(l[calcuTypeColumn(treatType)])),
            l[gTxDate],
            static_cast<qint32>(SqlUtil::number(l[gDetailPk])),
            SqlUtil::flag(l[gInsuYes]) ? 1 : 0,
            SqlUtil::emptyIfNull(SqlUtil::text(l[gInsuCode])),
            SqlUtil::emptyIfNull(SqlUtil::text(l[gDxName])),
            SqlUtil::emptyIfNull(SqlUtil::text(l[gPxName])),
            isDrug == 1 ? SqlUtil::number(l[gTxCount]) : qint64(1),
            SqlUtil::real(l[gDayTu]),
            isDrug,
            SqlUtil::number(l[gTxMoney]),
            SqlUtil::emptyIfNull(codes.contentsName),
            SqlUtil::emptyIfNull(codes.contentsCode),
            SqlUtil::emptyIfNull(codes.hang),
            SqlUtil::emptyIfNull(codes.mok),
            SqlUtil::emptyIfNull(codes.codeGubun),
            SqlUtil::emptyIfNull(codes.gubun12),
            SqlUtil::emptyIfNull(SqlUtil::text(l[gTxTime])),
            static_cast<int>(SqlUtil::number(l[gBoninPercent])),
            treatType};
}

} // namespace

bool clsEDITemp060::ET_OpenGammaLines(QList<QVariantList>& rows, const QString& strCondition) {
    QString sql = QStringLiteral(
        "SELECT Receipt.Customer_PK, Receipt.v_CalcuType, Receipt.i_CalcuType, "
        "Detail.Detail_PK, Detail.TxDate, Detail.DxName, Detail.InsuCode, Detail.PxName, "
        "Detail.TxCount, Detail.IsDrug, Detail.TxMoney, Detail.DAYTU, Detail.InsuYes, "
        "Detail.TxTime, Detail.BoninPercent, Receipt.Receipt_PK "
        "FROM Receipt CROSS JOIN Detail ON (Receipt.Customer_PK=Detail.Customer_PK) AND "
        "(Receipt.TxDate=Detail.TxDate) "
        "WHERE ((Detail.InsuYes <> 0) OR (Detail.BoninPercent = 100)) AND ");
    QVariantList binds;
    if (strCondition.isEmpty()) {
        // The period on the receipt is the period on its lines (joined by day).
        sql += QStringLiteral("(+Receipt.TxDate BETWEEN ? AND ?) AND "
                              "((Receipt.v_CalcuType IN (?, ?, ?, ?)) OR "
                              "(Receipt.i_CalcuType IN (?, ?, ?, ?)))");
        binds << SqlUtil::dateText(dStartDate) << SqlUtil::dateText(dEndDate)
              << asBinds(EW_CalcuTypeGroup()) << asBinds(EW_CalcuTypeGroup());
    } else {
        sql += QLatin1Char('(') + EW_SelectedVisitsSql(strCondition) + QLatin1Char(')');
    }
    QString cause;
    if (!EW_ReadRows(modGlobal::cnMaster, sql, binds, rows, &cause))
        return EW_Fail(QStringLiteral("ET_MakeGamma"), cause);
    return true;
}

bool clsEDITemp060::ET_ReadPointNames(const QList<QVariantList>& lines,
                                      const QList<qsizetype> parts[2],
                                      QHash<qint32, QStringList>& pointNames) {
    QList<qint32> keys;
    QSet<qint32> seen;
    for (int treatType = 0; treatType < 2; ++treatType)
        for (const qsizetype index : parts[treatType]) {
            const QVariantList& l = lines[index];
            const qint32 detailPk = static_cast<qint32>(SqlUtil::number(l[gDetailPk]));
            if (isPointAcupunctureCode(SqlUtil::text(l[gInsuCode])) && !seen.contains(detailPk)) {
                seen.insert(detailPk);
                keys << detailPk;
            }
        }
    std::sort(keys.begin(), keys.end());
    // The keys are whole numbers read from the database; a few thousand per statement.
    constexpr qsizetype chunk = 5000;
    for (qsizetype from = 0; from < keys.size(); from += chunk) {
        QStringList list;
        for (qsizetype i = from; i < std::min(keys.size(), from + chunk); ++i)
            list << QString::number(keys[i]);
        QList<QVariantList> rows;
        QString cause;
        if (!EW_ReadRows(modGlobal::cnMaster,
                         QStringLiteral("SELECT Detail_PK, PointName FROM SubDetail WHERE "
                                        "Detail_PK IN (") +
                             list.join(QLatin1Char(',')) +
                             QStringLiteral(") ORDER BY Detail_PK, SubDetail_PK"),
                         {}, rows, &cause))
            return EW_Fail(QStringLiteral("ET_MakeGamma"), cause);
        for (const QVariantList& row : rows)
            pointNames[static_cast<qint32>(SqlUtil::number(row[0]))]
                << SqlUtil::emptyIfNull(SqlUtil::text(row[1]));
    }
    return true;
}

bool clsEDITemp060::ET_MakeGamma(const QString& strCustomerCondition) {
    clsRowAppender insert(m_cnEDI, QStringLiteral("T_Gamma"),
                          {QStringLiteral("Customer_PK"),  QStringLiteral("Calcu_Type"),
                           QStringLiteral("TxDate"),       QStringLiteral("Detail_PK"),
                           QStringLiteral("InsuYes"),      QStringLiteral("InsuCode"),
                           QStringLiteral("DxName"),       QStringLiteral("PxName"),
                           QStringLiteral("TxCount"),      QStringLiteral("DAYTU"),
                           QStringLiteral("IsDrug"),       QStringLiteral("TxMoney"),
                           QStringLiteral("ContentsName"), QStringLiteral("ContentsCode"),
                           QStringLiteral("항번호"),       QStringLiteral("목번호"),
                           QStringLiteral("코드구분"),     QStringLiteral("타입12구분"),
                           QStringLiteral("TxTime"),       QStringLiteral("BoninPercent"),
                           QStringLiteral("Treat_Type")});
    static const QString step = QStringLiteral("ET_MakeGamma");
    if (!insert.prepare())
        return EW_Fail(step, insert.failure());
    QList<QVariantList> lines;
    if (!ET_OpenGammaLines(lines, strCustomerCondition))
        return false;

    QList<qsizetype> parts[2];
    chooseGammaParts(lines, EW_CalcuTypeGroup(), !strCustomerCondition.isEmpty(), parts);
    for (int treatType = 0; treatType < 2; ++treatType)
        sortByStatement(lines, treatType, parts[treatType]);

    // A reader that cannot be prepared fails the step at the first analogous code.
    clsInsuJunYongData::JunYongReader junYong(modGlobal::cnInsuUsPx);
    clsInsuPxData::PointCodeReader points(modGlobal::cnInsuPx);
    // The point names of every point-acupuncture line of the claim, read at once.
    QHash<qint32, QStringList> pointNames;
    if (!ET_ReadPointNames(lines, parts, pointNames))
        return false;
    QSet<qint32> paidInFull; // Detail_PK of the lines paid in full staged by the first pass

    SqlTransaction transaction(m_cnEDI);
    for (int treatType = 0; treatType < 2; ++treatType) {
        const QList<qsizetype>& part = parts[treatType];
        if (!part.isEmpty())
            emit MaxInfo(static_cast<int>(part.size()));
        int position = 0;
        for (const qsizetype index : part) {
            emit CurrentInfo(++position);
            const QVariantList& l = lines[index];
            const qint32 detailPk = static_cast<qint32>(SqlUtil::number(l[gDetailPk]));
            const int boninPercent = static_cast<int>(SqlUtil::number(l[gBoninPercent]));
            if (treatType == 1 && boninPercent == 100 && paidInFull.contains(detailPk))
                continue; // already staged with the outpatient-rate part
            const QString insuCode = SqlUtil::text(l[gInsuCode]);

            GammaCodes codes;
            if (!EW_GetHangMokByInsuCode(insuCode, junYong, codes.hang, codes.mok, codes.codeGubun,
                                         codes.gubun12)) {
                transaction.commit();
                return EW_Fail(step, junYong.failure());
            }
            if (isPointAcupunctureCode(insuCode)) {
                // The record's points as the point-list text and their codes.
                const QStringList names = pointNames.value(detailPk);
                if (!names.isEmpty()) {
                    codes.contentsName = pointListText(names);
                    if (points.CodeSerialOf(codes.contentsName, codes.contentsCode) ==
                        clsInsuPxData::DbError) {
                        transaction.commit();
                        return EW_Fail(step, points.failure());
                    }
                }
            }
            insert.add(gammaRow(l, treatType, codes)); // a refused line is reported below

            if (treatType == 0 && boninPercent == 100)
                paidInFull.insert(detailPk);
        }
    }
    const FileCause::Cause written = clsRowAppender::finish(transaction, {&insert});
    return written.isEmpty() || EW_Fail(step, written);
}

// ---------------------------------------------------------------------------------------------
// Diagnoses (T_Beta)

bool clsEDITemp060::ET_MakeBeta() {
    // One row per statement, visit date and diagnosis; equal statements keep the order in which
    // their lines were staged.
    const QString sourceSql =
        QStringLiteral("SELECT Customer_PK, Calcu_Type, TxDate, DxName, Treat_Type FROM T_Gamma "
                       "GROUP BY Customer_PK, Calcu_Type, TxDate, DxName, Treat_Type "
                       "ORDER BY Customer_PK, Calcu_Type, Treat_Type, MIN(rowid)");
    static const QString step = QStringLiteral("ET_MakeBeta");
    QList<QVariantList> source;
    QString cause;
    if (!EW_ReadRows(m_cnEDI, sourceSql, {}, source, &cause))
        return EW_Fail(step, cause);
    clsRowAppender insert(m_cnEDI, QStringLiteral("T_Beta"),
                          {QStringLiteral("Customer_PK"), QStringLiteral("Calcu_Type"),
                           QStringLiteral("TxDate"), QStringLiteral("Treat_Type"),
                           QStringLiteral("DxName"), QStringLiteral("DxCode"),
                           QStringLiteral("JinRyoKwaMok")});
    if (!insert.prepare())
        return EW_Fail(step, insert.failure());

    clsInsuPxData::DiseaseCodeReader diseases(modGlobal::cnInsuPx);
    SqlTransaction transaction(m_cnEDI);
    if (!source.isEmpty())
        emit MaxInfo(static_cast<int>(source.size()));
    int position = 0;
    for (const QVariantList& row : source) {
        emit CurrentInfo(++position);
        const QString dxName = SqlUtil::text(row[3]);
        QString dxCode, kwaMok;
        if (diseases.CodeOf(dxName, dxCode, kwaMok) == clsInsuPxData::DbError) {
            transaction.commit();
            return EW_Fail(step, diseases.failure());
        }
        insert.add({row[0], SqlUtil::emptyIfNull(SqlUtil::text(row[1])), row[2],
                    SqlUtil::number(row[4]), SqlUtil::emptyIfNull(dxName),
                    SqlUtil::emptyIfNull(dxCode),
                    SqlUtil::emptyIfNull(kwaMok)}); // a refused row is reported below
    }
    const FileCause::Cause written = clsRowAppender::finish(transaction, {&insert});
    return written.isEmpty() || EW_Fail(step, written);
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

// Columns of the patients' source, in the order the statement selects them.
enum MasterColumn {
    mCustomerPk,
    mCalcuType,
    mSn,
    mName,
    mSsn1,
    mSsn2,
    mInsuSymbol,
    mInsuName,
    mInsuNo,
    mInsuOwner,
    mInsuNew,
    mInsuType,
    mInsuBohoType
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
        binds << SqlUtil::dateText(dStartDate) << SqlUtil::dateText(dEndDate)
              << asBinds(EW_CalcuTypeGroup());
    } else {
        sql += QStringLiteral("WHERE (") + EW_SelectedVisitsSql(strCustomerCondition) +
               QStringLiteral(") ");
    }
    sql += QStringLiteral("ORDER BY Receipt.Customer_PK, Receipt.Calcu_Type");
    static const QString step = QStringLiteral("ET_MakeMaster");
    QList<QVariantList> source;
    QString cause;
    if (!EW_ReadRows(modGlobal::cnMaster, sql, binds, source, &cause))
        return EW_Fail(step, cause);
    // A patient table that cannot be written loses every patient of the claim: say so.
    QStringList columns = {QStringLiteral("Customer_PK"), QStringLiteral("sn"),
                           QStringLiteral("name"),        QStringLiteral("ssn1"),
                           QStringLiteral("ssn2"),        QStringLiteral("insu_symbol"),
                           QStringLiteral("insu_name"),   QStringLiteral("insu_no"),
                           QStringLiteral("insu_owner"),  QStringLiteral("insu_new"),
                           QStringLiteral("insu_type"),   QStringLiteral("insu_boho_type")};
    // A patient of no known payer category keeps the template's sort key.
    clsRowAppender insertDefaultKey(m_cnEDI, QStringLiteral("T_Master"), columns);
    clsRowAppender insert(m_cnEDI, QStringLiteral("T_Master"),
                          columns << QStringLiteral("EDI_OrderKey"));
    if (!insert.prepare())
        return EW_Fail(step, insert.failure());
    if (!insertDefaultKey.prepare())
        return EW_Fail(step, insertDefaultKey.failure());

    SqlTransaction transaction(m_cnEDI);
    auto save = [&](const MasterRow& m) {
        QVariantList values = {m.customerPk};
        values << m.texts << m.insuNew << m.insuType << m.insuBohoType;
        if (m.orderKey) {
            values << finalOrderKey(*m.orderKey);
            insert.add(values); // a patient that cannot be saved is skipped
        } else {
            insertDefaultKey.add(values);
        }
    };

    std::optional<MasterRow> current;
    QString previousCalcuType;
    if (!source.isEmpty())
        emit MaxInfo(static_cast<int>(source.size()));
    int position = 0;
    for (const QVariantList& row : source) {
        emit CurrentInfo(++position);
        const qint32 pk = static_cast<qint32>(SqlUtil::number(row[mCustomerPk]));
        const QString calcuType = SqlUtil::text(row[mCalcuType]);
        if (!current || current->customerPk != pk) {
            if (current)
                save(*current);
            current.emplace();
            current->customerPk = pk;
            for (int c = mSn; c <= mInsuOwner; ++c)
                current->texts << SqlUtil::emptyIfNull(rtrimBlanks(SqlUtil::text(row[c])));
            current->insuNew = row[mInsuNew];
            current->insuType = SqlUtil::emptyIfNull(rtrimBlanks(SqlUtil::text(row[mInsuType])));
            current->insuBohoType =
                SqlUtil::emptyIfNull(rtrimBlanks(SqlUtil::text(row[mInsuBohoType])));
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
    }
    if (current)
        save(*current);
    if (const FileCause::Cause written =
            clsRowAppender::finish(transaction, {&insert, &insertDefaultKey});
        !written.isEmpty())
        return EW_Fail(step, written);
    if (!strCustomerCondition.isEmpty())
        return true;

    // A staged visit whose patient got no patient row makes no statement: its receipt has no
    // payer category of its own (or one of the other insurance kind), or the patient record is
    // missing. Such visits are listed for the clerk.
    QSet<qint32> patients;
    for (const QVariantList& row : source)
        patients.insert(static_cast<qint32>(SqlUtil::number(row[mCustomerPk])));
    QList<QVariantList> visits;
    if (!EW_ReadRows(m_cnEDI,
                     QStringLiteral("SELECT Customer_PK, TxDate FROM T_Alpha "
                                    "GROUP BY Customer_PK, TxDate ORDER BY Customer_PK, TxDate"),
                     {}, visits, &cause))
        return EW_Fail(step, cause);
    QList<QVariantList> orphans;
    QSet<qint32> orphanPatients;
    for (QVariantList& visit : visits) {
        const qint32 pk = static_cast<qint32>(SqlUtil::number(visit[0]));
        if (patients.contains(pk))
            continue;
        orphanPatients.insert(pk);
        orphans << std::move(visit);
    }
    if (orphans.isEmpty())
        return true;
    QStringList keys;
    for (const qint32 pk : std::as_const(orphanPatients))
        keys << QString::number(pk);
    QList<QVariantList> receipts;
    if (!EW_ReadRows(
            modGlobal::cnMaster,
            QStringLiteral("SELECT Receipt.Customer_PK, Receipt.TxDate, "
                           "Receipt.Calcu_Type, Customer.Customer_PK FROM Receipt "
                           "LEFT JOIN Customer ON Receipt.Customer_PK=Customer.Customer_PK "
                           "WHERE Receipt.Customer_PK IN (") +
                keys.join(QLatin1Char(',')) +
                QStringLiteral(") AND (Receipt.TxDate BETWEEN ? AND ?) "
                               "ORDER BY Receipt.Receipt_PK"),
            {SqlUtil::dateText(dStartDate), SqlUtil::dateText(dEndDate)}, receipts, &cause))
        return EW_Fail(step, cause);
    QHash<QString, QString> reasons; // patient and day -> why the visit has no statement
    for (const QVariantList& r : receipts) {
        const QString key = SqlUtil::text(r[0]) + QLatin1Char('\x02') + SqlUtil::text(r[1]);
        if (reasons.contains(key))
            continue;
        reasons.insert(key, SqlUtil::isNull(r[3]) ? kNoPatient
                            : isBlank(r[2])       ? kNoPayerCategory
                                                  : kPayerCategoryOfOtherKind);
    }
    QList<SkippedVisit> skipped;
    for (const QVariantList& visit : orphans) {
        SkippedVisit v;
        v.lngCustomerPK = static_cast<qint32>(SqlUtil::number(visit[0]));
        v.strTxDate = SqlUtil::text(visit[1]);
        v.strReason = reasons.value(SqlUtil::text(visit[0]) + QLatin1Char('\x02') + v.strTxDate,
                                    kNoPayerCategory);
        skipped << v;
    }
    for (const SkippedVisit& visit : newSkippedVisits(skipped, EW_SkippedVisits()))
        EW_AddSkippedVisit(visit);
    return true;
}
