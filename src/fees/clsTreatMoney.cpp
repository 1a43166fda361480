/*
 * Works out how a visit's fee splits between patient share, claim and the other amounts, and
 * stores the result in the visit's Receipt row. TM_CalcuAndWrite runs the main path: CalcuDayMoney
 * reads the visit's Detail lines through readVisitLines, sorts each line into a part and prices
 * the parts with the fee base of the visit date and the patient's grade; WriteReceiptRow then
 * updates or inserts the Receipt row in one transaction. The TM_Force functions move the money of
 * an existing first row between shares, and the other TM_ functions read Receipt back for lists,
 * sums and periods. CalcuDayMoney, JunYongNotAdded and the recalculation pair use the global
 * connections in modGlobal rather than a connection passed in.
 */
#include "clsTreatMoney.h"

#include "platform/EdiError.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "records/clsCustData.h"
#include "reference/clsInsuJunYongData.h"
#include "reference/clsMoneyBaseInfo.h"
#include "reference/clsSocialWelfare.h"
#include "startup/clsUserSettingDB.h"
#include "startup/modGlobal.h"

#include <QList>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// TM_MarkRecalculated stamps this VERSION on a month's insured rows, and TM_IsRecalculated counts
// the rows that lack it.
constexpr int kRecalculatedVersion = 2;
// Every row WriteReceiptRow writes carries this VERSION. It differs from kRecalculatedVersion, so
// a row written again after a month was marked makes TM_IsRecalculated false until the month is
// marked again.
constexpr int kCalculatorVersion = 1;

// The payer categories the recalculation mark covers. Rows of category 0, A, B, C or an empty
// category are neither stamped nor counted.
const QString kInsuredCategories =
    QStringLiteral("(Calcu_Type='1' OR Calcu_Type='2' OR Calcu_Type='3' OR Calcu_Type='4' OR "
                   "Calcu_Type='5' OR Calcu_Type='6' OR Calcu_Type='8' OR Calcu_Type='9')");

// One visit's receipt rows; the first row is the one with the smallest key.
const QString kReceiptRowQuery =
    QStringLiteral("SELECT * FROM Receipt WHERE Customer_PK=? AND TxDate=? ORDER BY Receipt_PK");

// One visit's treatment lines, in the order they were written.
const QString kVisitLinesQuery =
    QStringLiteral("SELECT * FROM Detail WHERE Customer_PK=? AND TxDate=? ORDER BY Detail_PK");

// Default category of DayMoney and its parts. CalcuDayMoney compares against it to decide which
// part's category the whole row takes.
const QString kZeroCategory = QStringLiteral("0");

// A date as the clinic databases store it; a date that is not valid binds as Null and so
// matches no row.
QVariant sqlDate(const QDate& d) {
    // Stored as text in this zero-padded form, so BETWEEN on two such texts orders them the way
    // the dates are ordered.
    return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

// Money is carried as float, which holds every whole won exactly only up to 16,777,216.
float single(const QVariant& v) {
    return static_cast<float>(SqlUtil::real(v));
}

qint32 longOf(const QVariant& v) {
    return static_cast<qint32>(SqlUtil::number(v));
}

// An amount bound into a money column: whole amounts are stored as integers by the column's
// affinity; the value itself is written as computed.
QVariant amount(float v) {
    return QVariant(static_cast<double>(v));
}

// One treatment line as the fee calculation reads it.
struct VisitLine {
    std::optional<bool> insuYes; // Null: neither insured nor uninsured
    int boninPercent = 0;        // Null counts as 0
    // Only the value 1 marks a drug line; every other value is treated as not a drug.
    int isDrug = 0;
    // Only TM_CalcuDetail reads this: a drug line with a count above 1 sets the visit's treatment
    // count.
    int txCount = 0;
    QString pxCode;    // Null reads as the empty text
    float txMoney = 0; // Null counts as 0
};

// Reads the visit's lines on the connection; false when the query cannot run or breaks off.
bool readVisitLines(QSqlDatabase cn, qint32 lngCustomer_PK, const QDate& dTxDate,
                    QList<VisitLine>& lines) {
    // Cleared first, so an early false leaves the list empty. A result that breaks off returns
    // false but keeps the lines read so far.
    lines.clear();
    if (!cn.isValid() || !cn.isOpen())
        return false;
    QSqlQuery q(cn);
    if (!SqlUtil::select(q, kVisitLinesQuery, {lngCustomer_PK, sqlDate(dTxDate)}))
        return false;
    while (q.next()) {
        const QSqlRecord r = q.record();
        VisitLine line;
        const QVariant insu = SqlUtil::field(r, QStringLiteral("InsuYes"));
        if (!SqlUtil::isNull(insu))
            line.insuYes = SqlUtil::flag(insu);
        line.boninPercent =
            static_cast<int>(SqlUtil::number(SqlUtil::field(r, QStringLiteral("BoninPercent"))));
        line.isDrug =
            static_cast<int>(SqlUtil::number(SqlUtil::field(r, QStringLiteral("IsDrug"))));
        line.txCount =
            static_cast<int>(SqlUtil::number(SqlUtil::field(r, QStringLiteral("TxCount"))));
        line.pxCode = SqlUtil::text(SqlUtil::field(r, QStringLiteral("PxCode")));
        line.txMoney = single(SqlUtil::field(r, QStringLiteral("TxMoney")));
        lines << line;
    }
    // A result that broke off half-way would give a visit without some of its lines.
    return !q.lastError().isValid();
}

// The welfare visit fee of the date, when the clinic is a welfare clinic and the fee schedule
// prices it. A clinic whose flag cannot be read counts as not welfare (the settings routine has
// warned); a fee that the schedule lacks leaves the visit priced by its own lines.
std::optional<float> welfareVisitFee(QSqlDatabase cnSettings, const QDate& dTxDate, bool bBohum) {
    if (!clsUserSettingDB().IsWelfare(cnSettings))
        return std::nullopt;
    QString code;
    float fee = -1;
    // The fee starts at -1, so a call that reports success without setting a fee still counts as
    // no fee.
    if (!clsSocialWelfare().GetSocialWelfareTxMoney(dTxDate, bBohum, code, fee) || fee < 0)
        return std::nullopt;
    return fee;
}

// Medical-aid grade of the patient: 0 health insurance (also when it cannot be read), 1 to 4.
int bohoGrade(QSqlDatabase cn, qint32 lngCustomer_PK) {
    int grade = 0;
    // Any non-zero return resets the grade to 0, whatever the call left in it.
    if (clsCustData::GetCustBohoInfoByPk(cn, lngCustomer_PK, grade) != 0)
        grade = 0;
    return grade;
}

// The add ratio of the grade as the factor an added amount is multiplied by.
float addFactor(const clsMoneyBaseInfo::BaseInfo& base, int intBohoInfo) {
    // Grade 0 takes the health-insurance ratio and every other grade the medical-aid ratio. For
    // example, a ratio of 0.2 gives a factor of 1.2, which turns a 1000 won added amount into
    // 1200.
    const float ratio = intBohoInfo == 0 ? base.sglAddRatioBohum : base.sglAddRatioBoho;
    return 1.0f + ratio;
}

// Label of a payer category in the day summary.
QString calcuTypeLabel(const QString& code) {
    // Both an empty code and "0" get the same label. Any code that is not in the table gets the
    // fallback label at the end.
    static const QList<QPair<QString, QString>> labels = {
        {QString(), QStringLiteral("일반")},
        {QStringLiteral("0"), QStringLiteral("일반")},
        {QStringLiteral("1"), QStringLiteral("정률")},
        {QStringLiteral("2"), QStringLiteral("정액")},
        {QStringLiteral("3"), QStringLiteral("1종")},
        {QStringLiteral("4"), QStringLiteral("2종")},
        {QStringLiteral("5"), QStringLiteral("경로우대")},
        {QStringLiteral("6"), QStringLiteral("공상")},
        {QStringLiteral("8"), QStringLiteral("2종장애")},
        {QStringLiteral("9"), QStringLiteral("행려")},
        {QStringLiteral("A"), QStringLiteral("비청구")},
        {QStringLiteral("B"), QStringLiteral("자보")},
        {QStringLiteral("C"), QStringLiteral("산재")},
    };
    for (const auto& [key, label] : labels)
        if (key == code)
            return label;
    return QStringLiteral("확인요망");
}

// The codes these kinds write: General "0", CarBohum "B", NotCheonggu "A" and GongSang "6", the
// last only on a part that has money.
enum class ForcedKind { General, GongSang, CarBohum, NotCheonggu };

// Moves the money of the visit's first receipt row between patient share, claim and fund share
// as the forced payer kind wants, and writes the totals anew from the parts. The read and the
// update run in one transaction, so a row changed by someone else in between is not overwritten
// with stale amounts.
bool forceReceiptKind(QSqlDatabase cn, qint32 lngCustomer_PK, const QDate& dTxDate,
                      ForcedKind kind) {
    // Every return before the commit leaves the transaction uncommitted.
    SqlTransaction tr(cn);
    if (!tr.active())
        return false;
    QSqlQuery q(cn);
    if (!SqlUtil::select(q, kReceiptRowQuery, {lngCustomer_PK, sqlDate(dTxDate)}))
        return false;
    // No row for the visit: there is nothing to move, and the result is true unless the read
    // itself failed.
    if (!q.next())
        return !q.lastError().isValid();
    const QSqlRecord r = q.record();
    const QVariant key = SqlUtil::field(r, QStringLiteral("Receipt_PK"));
    const float vBoninRead = single(SqlUtil::field(r, QStringLiteral("v_Bonin")));
    const float vCheongGuRead = single(SqlUtil::field(r, QStringLiteral("v_CheongGu")));
    const float vHandicapRead = single(SqlUtil::field(r, QStringLiteral("v_Handicap")));
    const float iBoninRead = single(SqlUtil::field(r, QStringLiteral("i_Bonin")));
    const float iCheongGuRead = single(SqlUtil::field(r, QStringLiteral("i_CheongGu")));
    const float iHandicapRead = single(SqlUtil::field(r, QStringLiteral("i_Handicap")));
    // Releases the result before the UPDATE runs on the same connection.
    q.finish();
    // Each part's whole money, with the handicap amount folded in. Example: v_Bonin 1500,
    // v_CheongGu 6000 and v_Handicap 0 give V = 7500.
    const float V = vBoninRead + vCheongGuRead + vHandicapRead;
    const float I = iBoninRead + iCheongGuRead + iHandicapRead;

    float vBonin = 0, vCheongGu = 0, iBonin = 0, iCheongGu = 0;
    QString vType, iType, type;
    switch (kind) {
    case ForcedKind::General:
    case ForcedKind::CarBohum: {
        // The patient pays everything: the whole of each part goes to the patient share.
        vBonin = V;
        iBonin = I;
        const QString code = kind == ForcedKind::General ? kZeroCategory : QStringLiteral("B");
        vType = iType = type = code;
        break;
    }
    case ForcedKind::NotCheonggu:
        // Only the patient share as read is kept; the claim and handicap amounts are dropped, so
        // the row's total shrinks. Example: v 1500/6000 is written as v_Bonin 1500 and v_CheongGu
        // 0.
        vBonin = vBoninRead;
        iBonin = iBoninRead;
        vType = iType = type = QStringLiteral("A");
        break;
    case ForcedKind::GongSang: {
        // Everything goes to the claim. With V = 7500 and I = 0 this gives vType "6", iType "0"
        // and type "6".
        vCheongGu = V;
        iCheongGu = I;
        const QString gongSang = QStringLiteral("6");
        vType = V != 0.0f ? gongSang : kZeroCategory;
        iType = I != 0.0f ? gongSang : kZeroCategory;
        type = V + I != 0.0f ? gongSang : kZeroCategory;
        break;
    }
    }

    // The handicap amounts are always written as 0, and the totals are rebuilt from the parts, so
    // Bonin_Money = vBonin + iBonin. The row is matched by the key read above.
    const bool written = SqlUtil::exec(
        cn,
        QStringLiteral("UPDATE Receipt SET v_Bonin=?, v_CheongGu=?, v_Handicap=?, v_CalcuType=?, "
                       "i_Bonin=?, i_CheongGu=?, i_Handicap=?, i_CalcuType=?, Bonin_Money=?, "
                       "CheongGu_Money=?, Handicap_Money=?, Calcu_Type=? WHERE Receipt_PK=?"),
        {amount(vBonin), amount(vCheongGu), amount(0), vType, amount(iBonin), amount(iCheongGu),
         amount(0), iType, amount(vBonin + iBonin), amount(vCheongGu + iCheongGu), amount(0), type,
         key});
    return written && tr.commit();
}

} // namespace

// The seventeen values of a visit that the day calculation yields.
struct clsTreatMoney::DayMoney {
    // The money of one of the two parts, v or i, as CalcuDayMoney fills it in.
    struct Part {
        float bonin = 0;
        float cheongGu = 0;
        float handicap = 0;
        float notAdd = 0;
        float add = 0;
        QString calcuType = kZeroCategory;
    };
    // The sums of the same fields over both parts; general is computed separately from both.
    float bonin = 0;
    float cheongGu = 0;
    float handicap = 0;
    float general = 0;
    QString calcuType = kZeroCategory;
    Part v;
    Part i;
};

bool clsTreatMoney::TM_CalcuAndWrite(QSqlDatabase cnConMaster, QSqlDatabase /*cnConInsuPx*/,
                                     QSqlDatabase /*cnConInsuUsPx*/, qint32 lngCustomer_PK,
                                     const QDate& dTxDate) {
    // A receipt without a valid visit date could never be found again.
    if (!dTxDate.isValid())
        return false;
    DayMoney money;
    // A failed read stops here, before anything is written, so the stored row stays as it was.
    if (!CalcuDayMoney(lngCustomer_PK, dTxDate, money))
        return false;
    return WriteReceiptRow(cnConMaster, lngCustomer_PK, dTxDate, money);
}

// Reports failure by throwing DatabaseError rather than by returning false; WriteReceiptRow
// catches it. Only the first row by Receipt_PK is looked at.
bool clsTreatMoney::TM_ExistReceipt(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate,
                                    QString& strInsuType) {
    if (!cnCon.isValid() || !cnCon.isOpen())
        throw DatabaseError(QStringLiteral("The connection to the main database is not open."));
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q, kReceiptRowQuery, {lngCustomer_PK, sqlDate(dTxDate)}))
        throw DatabaseError(SqlUtil::driverText(q.lastError()));
    if (!q.next()) {
        if (q.lastError().isValid())
            throw DatabaseError(SqlUtil::driverText(q.lastError()));
        strInsuType.clear();
        return false;
    }
    // A Null Calcu_Type reads as the empty text.
    strInsuType = SqlUtil::text(SqlUtil::field(q, QStringLiteral("Calcu_Type")));
    return true;
}

bool clsTreatMoney::CalcuDayMoney(qint32 lngCustomer_PK, const QDate& dTxDate, DayMoney& result) {
    // Always reads from the global connection, while WriteReceiptRow writes on the connection the
    // caller passes in.
    QSqlDatabase cnMaster = modGlobal::cnMaster;
    const clsMoneyBaseInfo::BaseInfo base = clsMoneyBaseInfo::BaseInfoOn(dTxDate);
    const int intBohoInfo = bohoGrade(cnMaster, lngCustomer_PK);
    const float factor = addFactor(base, intBohoInfo);

    // Reset first, so an early return, whether true or false, leaves every value at zero and every
    // category at "0".
    result = DayMoney();
    QList<VisitLine> lines;
    if (!readVisitLines(cnMaster, lngCustomer_PK, dTxDate, lines))
        return false;
    // A visit with no lines prices as all zeros, and TM_CalcuAndWrite still writes that row.
    if (lines.isEmpty())
        return true;

    // Every line joins at most one part; a line that meets no test counts nowhere.
    float vNotAdd = 0, vAdd = 0, iNotAdd = 0, iAdd = 0;
    float fullNotAdd = 0, fullAdd = 0, uninsured = 0;
    for (const VisitLine& line : lines) {
        const bool insured = line.insuYes.has_value() && *line.insuYes;
        const bool uninsuredLine = line.insuYes.has_value() && !*line.insuYes;
        // Insured lines at 0 percent go to the v part and insured lines at 20 percent to the i
        // part. Lines at 100 percent count as full pay whatever InsuYes says, and uninsured lines
        // at 0 percent count as general. Anything else, such as an insured line at 30 percent or a
        // Null InsuYes at 0 percent, counts nowhere.
        if (insured && line.boninPercent == 0) {
            bool notAdded = false;
            // Drug lines and codes starting with 1 or K are not added to; for J codes
            // JunYongNotAdded decides. Every other code is added to.
            if (line.isDrug == 1)
                notAdded = true;
            else if (line.pxCode.startsWith(QLatin1Char('1')) ||
                     line.pxCode.startsWith(QLatin1Char('K')))
                notAdded = true;
            else if (line.pxCode.startsWith(QLatin1Char('J')))
                notAdded = JunYongNotAdded(line.pxCode);
            (notAdded ? vNotAdd : vAdd) += line.txMoney;
        } else if (line.boninPercent == 20 && insured) {
            (line.pxCode.startsWith(QLatin1String("13")) ? iNotAdd : iAdd) += line.txMoney;
        } else if (line.boninPercent == 100) {
            (line.pxCode.startsWith(QLatin1String("13")) ? fullNotAdd : fullAdd) += line.txMoney;
        } else if (uninsuredLine && line.boninPercent == 0) {
            uninsured += line.txMoney;
        }
    }

    // Only the added full-pay money takes the factor. Example: uninsured 3000 + fullNotAdd 1000 +
    // fullAdd 1235 × 1.2 (1482) make 5482, which rounds to 5480.
    fullAdd = RoundWon(fullAdd * factor);
    result.general = RoundWon10(uninsured + fullNotAdd + fullAdd);
    // No insured money: only the general amount is set, and both parts stay at zero with category
    // "0".
    if (vNotAdd + vAdd + iNotAdd + iAdd == 0.0f)
        return true;

    if (vNotAdd + vAdd != 0.0f) {
        // A welfare fee replaces all of the v money with one amount that is not added to.
        if (const std::optional<float> fee = welfareVisitFee(cnMaster, dTxDate, intBohoInfo == 0)) {
            vNotAdd = *fee;
            vAdd = 0;
        }
        // The added part is scaled and rounded to whole won, then the total is cut down to tens.
        // Example: vAdd 10000 × 1.2 + vNotAdd 3456 = 15456, which becomes 15450.
        const float total = CutWon10(RoundWon(vAdd * factor) + vNotAdd);
        DayMoney::Part& v = result.v;
        if (intBohoInfo == 0) {
            // Above the base money the patient pays a rate, otherwise a flat amount. Example with
            // a base of 15000 and a rate of 0.3: a total of 15450 gives a share of 4635 cut to
            // 4630, and a claim of 10820.
            if (total > static_cast<float>(base.lngBaseMoney)) {
                v.bonin = CutWon10(total * base.sglBohumBonin);
                v.calcuType = QStringLiteral("1");
            } else {
                // A birth date that cannot be read gives no claim to the elderly rate.
                QDate birth;
                // Elderly when the birthday plus intOldMan years falls on or before the visit
                // date.
                const bool elderly =
                    clsCustData::GetCustBirthByPK(cnMaster, lngCustomer_PK, birth) &&
                    birth.isValid() && birth.addYears(base.intOldMan) <= dTxDate;
                v.bonin = static_cast<float>(elderly ? base.lngBohumBoninOld : base.lngBohumBonin);
                v.calcuType = elderly ? QStringLiteral("5") : QStringLiteral("2");
            }
            v.cheongGu = RoundWon(total - v.bonin);
        } else {
            // Grade 3 splits the grade-2 amount between the patient and handicap; grade 4 and any
            // other grade pay the grade-1 amount under category 9.
            switch (intBohoInfo) {
            case 1:
                v.bonin = static_cast<float>(base.lngBoho1Money);
                v.calcuType = QStringLiteral("3");
                break;
            case 2:
                v.bonin = static_cast<float>(base.lngBoho2Money);
                v.calcuType = QStringLiteral("4");
                break;
            case 3:
                v.bonin = static_cast<float>(base.lngBoho2Money - base.lngHandicapMoney);
                v.handicap = static_cast<float>(base.lngHandicapMoney);
                v.calcuType = QStringLiteral("8");
                break;
            default:
                v.bonin = static_cast<float>(base.lngBoho1Money);
                v.calcuType = QStringLiteral("9");
                break;
            }
            v.cheongGu = RoundWon(total - v.bonin - v.handicap);
        }
    }

    // The i part has no welfare replacement and no base-money threshold. Grade 1 and unknown
    // grades leave the patient share at 0, and grade 3 books the share as handicap.
    if (iNotAdd + iAdd != 0.0f) {
        const float total = CutWon10(RoundWon(iAdd * factor) + iNotAdd);
        DayMoney::Part& i = result.i;
        switch (intBohoInfo) {
        case 0:
            i.bonin = CutWon10(total * base.sglIpwonBoninBohum);
            i.calcuType = QStringLiteral("1");
            break;
        case 1:
            i.calcuType = QStringLiteral("3");
            break;
        case 2:
            i.bonin = CutWon10(total * base.sglIpwonBohoBonin);
            i.calcuType = QStringLiteral("4");
            break;
        case 3:
            i.handicap = CutWon10(total * base.sglIpwonBohoBonin);
            i.calcuType = QStringLiteral("8");
            break;
        default:
            i.calcuType = QStringLiteral("9");
            break;
        }
        i.cheongGu = RoundWon(total - i.bonin - i.handicap);
    }

    // Stored unscaled, after any welfare replacement.
    result.v.notAdd = vNotAdd;
    result.v.add = vAdd;
    result.i.notAdd = iNotAdd;
    result.i.add = iAdd;
    result.bonin = result.v.bonin + result.i.bonin;
    result.cheongGu = result.v.cheongGu + result.i.cheongGu;
    result.handicap = result.v.handicap + result.i.handicap;
    // The v part's category wins unless it is "0". For example, an empty v part with an i part of
    // "1" gives "1".
    result.calcuType =
        result.v.calcuType == kZeroCategory ? result.i.calcuType : result.v.calcuType;
    return true;
}

// The existence check and the write share one transaction on cnCon. If any row exists for the
// visit it is updated; otherwise one row is inserted.
bool clsTreatMoney::WriteReceiptRow(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate,
                                    const DayMoney& m) {
    SqlTransaction tr(cnCon);
    if (!tr.active())
        return false;
    bool exists = false;
    try {
        QString existingType;
        exists = TM_ExistReceipt(cnCon, lngCustomer_PK, dTxDate, existingType);
    } catch (const DatabaseError&) {
        // A failed check writes nothing.
        return false;
    }

    // The order of these values must match the column order of the UPDATE and the INSERT below.
    // Calcu_NotAdd and Calcu_Add are the sums over both parts.
    const QVariantList money = {amount(m.bonin),
                                amount(m.cheongGu),
                                amount(m.handicap),
                                amount(m.general),
                                amount(m.i.notAdd + m.v.notAdd),
                                amount(m.i.add + m.v.add),
                                m.calcuType};
    const QVariantList parts = {amount(m.v.bonin),  amount(m.v.cheongGu), amount(m.v.handicap),
                                amount(m.v.notAdd), amount(m.v.add),      m.v.calcuType,
                                amount(m.i.bonin),  amount(m.i.cheongGu), amount(m.i.handicap),
                                amount(m.i.notAdd), amount(m.i.add),      m.i.calcuType};
    bool written = false;
    if (exists) {
        // 7 money values, 12 part values, VERSION, customer and date fill the 22 placeholders.
        QVariantList binds = money + parts;
        binds << kCalculatorVersion << lngCustomer_PK << sqlDate(dTxDate);
        // Matches by customer and date, so every Receipt row of the visit gets the same values,
        // not only the first.
        written = SqlUtil::exec(
            cnCon,
            QStringLiteral(
                "UPDATE Receipt SET Bonin_Money=?, CheongGu_Money=?, Handicap_Money=?, "
                "General_Money=?, Calcu_NotAdd=?, Calcu_Add=?, Calcu_Type=?, v_Bonin=?, "
                "v_CheongGu=?, v_Handicap=?, v_NotAdd=?, v_Add=?, v_CalcuType=?, i_Bonin=?, "
                "i_CheongGu=?, i_Handicap=?, i_NotAdd=?, i_Add=?, i_CalcuType=?, VERSION=? "
                "WHERE Customer_PK=? AND TxDate=?"),
            binds);
    } else {
        QString chartNumber;
        QString name;
        // The result is not checked; a failed lookup leaves the name and chart number empty.
        clsCustData::GetCustCodeNameBySerial(cnCon, lngCustomer_PK, chartNumber, name);
        QVariantList binds = {lngCustomer_PK, SqlUtil::textOrEmpty(name), sqlDate(dTxDate)};
        // HandWrite gets 0, and SN takes the chart number; in all, 25 values for 25 columns.
        binds << money << 0 << SqlUtil::textOrEmpty(chartNumber) << parts << kCalculatorVersion;
        written = SqlUtil::exec(
            cnCon,
            QStringLiteral(
                "INSERT INTO Receipt (Customer_PK, Customer_Name, TxDate, Bonin_Money, "
                "CheongGu_Money, Handicap_Money, General_Money, Calcu_NotAdd, Calcu_Add, "
                "Calcu_Type, HandWrite, SN, v_Bonin, v_CheongGu, v_Handicap, v_NotAdd, v_Add, "
                "v_CalcuType, i_Bonin, i_CheongGu, i_Handicap, i_NotAdd, i_Add, i_CalcuType, "
                "VERSION) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, "
                "?, ?, ?)"),
            binds);
    }
    return written && tr.commit();
}

// Takes the digits that follow the first character as the serial. Example: "J123X" gives serial
// 123, and a code with no digit after its first character gives serial 0. The line is not added to
// only when the lookup on the global connection succeeds and its group is "1"; a parse failure or
// a serial above the qint32 range counts as added.
bool clsTreatMoney::JunYongNotAdded(const QString& strPxCode) {
    int digits = 0;
    while (digits + 1 < strPxCode.size() && strPxCode.at(digits + 1) >= QLatin1Char('0') &&
           strPxCode.at(digits + 1) <= QLatin1Char('9'))
        ++digits;
    qint64 serial = 0;
    if (digits > 0) {
        bool ok = false;
        serial = strPxCode.mid(1, digits).toLongLong(&ok);
        if (!ok || serial > std::numeric_limits<qint32>::max())
            return false;
    }
    QString name, sanchul, gubun12, hang, mok;
    qint32 danga = 0;
    bool invisible = false;
    if (clsInsuJunYongData().GetJunYongInfo(modGlobal::cnInsuUsPx, static_cast<qint32>(serial),
                                            name, sanchul, gubun12, hang, mok, danga,
                                            invisible) != 1)
        return false;
    return gubun12 == QLatin1String("1");
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
float clsTreatMoney::RoundWon(float sglValue) {
    return std::round(sglValue);
}

// Cuts toward zero: 15459 gives 15450 and -15 gives -10.
float clsTreatMoney::CutWon10(float sglValue) {
    return std::trunc(sglValue / 10.0f) * 10.0f;
}

// Rounds to tens, halves up in size: 5485 gives 5490 and 5484 gives 5480.
float clsTreatMoney::RoundWon10(float sglValue) {
    return RoundWon(sglValue / 10.0f) * 10.0f;
}

bool clsTreatMoney::TM_ForceGeneral(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                    const QDate& dTxDate) {
    return forceReceiptKind(cnCon, lngCustomer_PK, dTxDate, ForcedKind::General);
}

bool clsTreatMoney::TM_ForceGongSang(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                     const QDate& dTxDate) {
    return forceReceiptKind(cnCon, lngCustomer_PK, dTxDate, ForcedKind::GongSang);
}

bool clsTreatMoney::TM_ForceCarBohum(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                     const QDate& dTxDate) {
    return forceReceiptKind(cnCon, lngCustomer_PK, dTxDate, ForcedKind::CarBohum);
}

bool clsTreatMoney::TM_ForceNotCheonggu(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                        const QDate& dTxDate) {
    return forceReceiptKind(cnCon, lngCustomer_PK, dTxDate, ForcedKind::NotCheonggu);
}

// Breaks a visit down by code family. The patient, claim and handicap outputs are read from the
// stored receipt row, not computed here, and the three pointer outputs are optional.
bool clsTreatMoney::TM_CalcuDetail(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate,
                                   float& sglInsuJinChal, float& sglInsuDrug, float& sglInsuTreat,
                                   float& sglInsuTest, float& sglInsuEtc, float& sglGenDrug,
                                   float& sglGenEtc, float& sglJiJinchal, float& sglJiTreat,
                                   float& sglJiTest, float& sglJiETC, float& sglBonIn,
                                   float& sglCheongGu, float& sglHandicap, float& sglGeneral,
                                   int* intTreatCount, int* intYaganHuil, float* sglBonin100) {
    int treatCountLocal = 0;
    int yaganLocal = 0;
    float bonin100Local = 0;
    // A null pointer binds to a local, so the body can write every output without checking.
    int& treatCount = intTreatCount ? *intTreatCount : treatCountLocal;
    int& yagan = intYaganHuil ? *intYaganHuil : yaganLocal;
    float& bonin100 = sglBonin100 ? *sglBonin100 : bonin100Local;

    const clsMoneyBaseInfo::BaseInfo base = clsMoneyBaseInfo::BaseInfoOn(dTxDate);
    const int intBohoInfo = bohoGrade(cnCon, lngCustomer_PK);
    const float factor = addFactor(base, intBohoInfo);

    QList<VisitLine> lines;
    if (!readVisitLines(cnCon, lngCustomer_PK, dTxDate, lines))
        return false;

    // Reset only after the lines were read, so a false return leaves every output as the caller
    // had it.
    sglInsuJinChal = sglInsuDrug = sglInsuTreat = sglInsuTest = sglInsuEtc = 0;
    sglGenDrug = sglGenEtc = sglGeneral = 0;
    sglJiJinchal = sglJiTreat = sglJiTest = sglJiETC = 0;
    bonin100 = 0;
    // Any visit with lines counts as one treatment unless a drug line has a higher count.
    treatCount = lines.isEmpty() ? 0 : 1;
    yagan = 0;

    if (!lines.isEmpty()) {
        float herbs = 0, family3 = 0, junYongNotAdd = 0, junYongAdd = 0;
        float fullNotAdd = 0, fullAdd = 0;
        for (const VisitLine& line : lines) {
            const bool insured = line.insuYes.has_value() && *line.insuYes;
            // Insured drug lines go to herbs whatever their code.
            if (insured) {
                if (line.isDrug == 1) {
                    herbs += line.txMoney;
                    if (line.txCount > 1)
                        treatCount = line.txCount;
                    continue;
                }
                // A line without a code still carries insured money: it counts as "other".
                const QChar family = line.pxCode.isEmpty() ? QChar() : line.pxCode.at(0);
                // Codes of other families count in none of the totals.
                if (line.pxCode.isEmpty() || family == QLatin1Char('K'))
                    sglInsuEtc += line.txMoney;
                else if (family == QLatin1Char('1'))
                    sglInsuJinChal += line.txMoney;
                else if (family == QLatin1Char('2'))
                    sglInsuTest += line.txMoney;
                else if (family == QLatin1Char('3'))
                    family3 += line.txMoney;
                else if (family == QLatin1Char('4'))
                    sglInsuTreat += line.txMoney;
                else if (family == QLatin1Char('J'))
                    (JunYongNotAdded(line.pxCode) ? junYongNotAdd : junYongAdd) += line.txMoney;
                // In an 8-character code of family 1 or 4, a seventh character of '1' gives 1 and
                // of '5' gives 2; a later line overwrites an earlier one.
                if ((family == QLatin1Char('1') || family == QLatin1Char('4')) &&
                    line.pxCode.size() == 8) {
                    if (line.pxCode.at(6) == QLatin1Char('1'))
                        yagan = 1;
                    else if (line.pxCode.at(6) == QLatin1Char('5'))
                        yagan = 2;
                }
            } else if (line.boninPercent == 100) {
                // A full-pay line without a code counts outside the add ratio.
                const bool notAdded =
                    line.pxCode.isEmpty() || line.pxCode.startsWith(QLatin1String("13"));
                (notAdded ? fullNotAdd : fullAdd) += line.txMoney;
            } else if (line.isDrug == 1) {
                sglGenDrug += line.txMoney;
            } else {
                sglGenEtc += line.txMoney;
            }
        }

        // Example: 1000 not added plus 1.2 × 1235 makes 2482, which rounds to 2480.
        bonin100 = RoundWon10(fullNotAdd + factor * fullAdd);
        const float insuredTotal = herbs + sglInsuJinChal + family3 + sglInsuTest + sglInsuTreat +
                                   sglInsuEtc + junYongNotAdd + junYongAdd;
        // Without insured money the general amount is rounded to tens, and the insured totals stay
        // as summed.
        if (insuredTotal == 0.0f) {
            sglGeneral = RoundWon10(sglGenDrug + sglGenEtc);
        } else {
            // A welfare fee replaces all insured money with one consultation amount and resets the
            // count to 1 and yagan to 0.
            if (const std::optional<float> fee =
                    welfareVisitFee(cnCon, dTxDate, intBohoInfo == 0)) {
                treatCount = 1;
                yagan = 0;
                sglInsuJinChal = *fee;
                herbs = family3 = sglInsuTest = sglInsuTreat = sglInsuEtc = 0;
                junYongNotAdd = junYongAdd = 0;
            }
            // The consultation amount is not scaled. Not-added J money joins "other" unscaled, and
            // added J money is scaled.
            sglInsuTest = RoundWon(sglInsuTest * factor);
            family3 = RoundWon(family3 * factor);
            sglInsuTreat = RoundWon(sglInsuTreat * factor);
            sglInsuEtc = RoundWon(sglInsuEtc + junYongNotAdd) + RoundWon(factor * junYongAdd);
            sglInsuDrug = herbs + family3;
            // Here the general amount is rounded to whole won, not to tens: 1234 stays 1234, where
            // the uninsured-only case gives 1230.
            sglGeneral = RoundWon(sglGenDrug + sglGenEtc);
        }
    }

    float stored[3] = {0, 0, 0};
    float general = 0, notAdd = 0, add = 0;
    bool handWrite = false;
    QString calcuType;
    // A missing or unreadable row gives zero shares; the result stays true.
    if (!TM_GetInfo(cnCon, lngCustomer_PK, dTxDate, stored[0], stored[1], stored[2], general,
                    handWrite, notAdd, add, calcuType))
        stored[0] = stored[1] = stored[2] = 0;
    sglBonIn = stored[0];
    sglCheongGu = stored[1];
    sglHandicap = stored[2];
    return true;
}

// Lists each receipt row of the period that has money, with six columns: the date, the visit
// label, the total C+B+G, the claim C, and B+G twice. The four sums follow the same columns.
// Example: C 6000, B 1500 and G 2000 give 9500, 6000, 3500 and 3500.
int clsTreatMoney::TM_CalcuPeriod(QSqlDatabase cnCon, qint32 lngCustPK, const QDate& dTxDateStart,
                                  const QDate& dTxDateEnd, GridArray& xTarget, qint32& lngSumTotal,
                                  qint32& lngSumBohumja, qint32& lngSumBonin,
                                  qint32& lngSumGongJae) {
    xTarget.redim(0, 6);
    // The sums are reset before any check, so -1 never hands back an earlier call's sums.
    lngSumTotal = lngSumBohumja = lngSumBonin = lngSumGongJae = 0;
    if (!cnCon.isValid() || !cnCon.isOpen())
        return -1;
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT * FROM Receipt WHERE Customer_PK=? AND (TxDate "
                                        "BETWEEN ? AND ?) AND (Bonin_Money <> 0 OR "
                                        "CheongGu_Money <> 0 OR General_Money <> 0) ORDER BY "
                                        "TxDate, Receipt_PK"),
                         {lngCustPK, sqlDate(dTxDateStart), sqlDate(dTxDateEnd)}))
        return -1;
    while (q.next()) {
        const QSqlRecord r = q.record();
        const qint32 C = longOf(SqlUtil::field(r, QStringLiteral("CheongGu_Money")));
        const qint32 B = longOf(SqlUtil::field(r, QStringLiteral("Bonin_Money")));
        const qint32 G = longOf(SqlUtil::field(r, QStringLiteral("General_Money")));
        const QVariant stored = SqlUtil::field(r, QStringLiteral("TxDate"));
        const QDate date = SqlUtil::readPaddedDate(stored);
        const int row = xTarget.appendRow();
        // A date that cannot be read is shown as stored.
        xTarget.setValue(row, 0, date.isValid() ? QVariant(date) : stored);
        xTarget.setValue(row, 1, QStringLiteral("외래"));
        xTarget.setValue(row, 2, C + B + G);
        xTarget.setValue(row, 3, C);
        xTarget.setValue(row, 4, B + G);
        xTarget.setValue(row, 5, B + G);
        lngSumTotal += C + B + G;
        lngSumBohumja += C;
        lngSumBonin += B + G;
        lngSumGongJae += B + G;
    }
    // A result that broke off: the rows read so far stay, the caller learns of the failure.
    return q.lastError().isValid() ? -1 : 0;
}

// Returns 1 with both dates set, 0 when there is no row with money (both dates are then left
// untouched), and -1 on failure.
int clsTreatMoney::TM_GetVisitedPeriod(QSqlDatabase cnCon, qint32 lngCustPK,
                                       const QDate& dTxDateStart, const QDate& dTxDateEnd,
                                       QDate& dMinDate, QDate& dMaxDate) {
    if (!cnCon.isValid() || !cnCon.isOpen())
        return -1;
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT Min(TxDate) AS FirstDate, Max(TxDate) AS LastDate "
                                        "FROM Receipt WHERE Customer_PK=? AND (TxDate BETWEEN ? "
                                        "AND ?) AND (Bonin_Money <> 0 OR CheongGu_Money <> 0 OR "
                                        "General_Money <> 0)"),
                         {lngCustPK, sqlDate(dTxDateStart), sqlDate(dTxDateEnd)}))
        return -1;
    if (!q.next())
        return q.lastError().isValid() ? -1 : 0;
    const QDate first = SqlUtil::readPaddedDate(SqlUtil::field(q, QStringLiteral("FirstDate")));
    const QDate last = SqlUtil::readPaddedDate(SqlUtil::field(q, QStringLiteral("LastDate")));
    // MIN and MAX over no row give Null, which reads as an invalid date.
    if (!first.isValid() || !last.isValid())
        return 0;
    dMinDate = first;
    dMaxDate = last;
    return 1;
}

// Reads the visit's first row. It is false both when there is no row and when the read fails; the
// outputs are then left untouched.
bool clsTreatMoney::TM_GetInfo(QSqlDatabase cnCon, qint32 lngCustomer_PK, const QDate& dTxDate,
                               float& sglBonIn, float& sglCheongGu, float& sglHandicap,
                               float& sglGeneral, bool& lHandWrite, float& sglCalcuNotAdd,
                               float& sglCalcuAdd, QString& strCalcuType) {
    if (!cnCon.isValid() || !cnCon.isOpen())
        return false;
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q, kReceiptRowQuery, {lngCustomer_PK, sqlDate(dTxDate)}))
        return false;
    if (!q.next())
        return false;
    const QSqlRecord r = q.record();
    sglBonIn = single(SqlUtil::field(r, QStringLiteral("Bonin_Money")));
    sglCheongGu = single(SqlUtil::field(r, QStringLiteral("CheongGu_Money")));
    sglHandicap = single(SqlUtil::field(r, QStringLiteral("Handicap_Money")));
    sglGeneral = single(SqlUtil::field(r, QStringLiteral("General_Money")));
    const QVariant handWrite = SqlUtil::field(r, QStringLiteral("HandWrite"));
    // A Null HandWrite leaves the caller's value unchanged.
    if (!SqlUtil::isNull(handWrite))
        lHandWrite = SqlUtil::flag(handWrite);
    sglCalcuNotAdd = single(SqlUtil::field(r, QStringLiteral("Calcu_NotAdd")));
    sglCalcuAdd = single(SqlUtil::field(r, QStringLiteral("Calcu_Add")));
    strCalcuType = SqlUtil::text(SqlUtil::field(r, QStringLiteral("Calcu_Type")));
    return true;
}

// Returns 0 with the key of the first row, -1 when there is no row and -2 on failure; the key is 0
// unless a row was found.
int clsTreatMoney::TM_GetReceiptPKByCustAndTxDate(QSqlDatabase cnCon, qint32 lngCustomer_PK,
                                                  const QDate& dTxDate, qint32& lngReceipt_PK) {
    lngReceipt_PK = 0;
    if (!cnCon.isValid() || !cnCon.isOpen())
        return -2;
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q, kReceiptRowQuery, {lngCustomer_PK, sqlDate(dTxDate)}))
        return -2;
    if (!q.next())
        return q.lastError().isValid() ? -2 : -1;
    lngReceipt_PK = longOf(SqlUtil::field(q, QStringLiteral("Receipt_PK")));
    return 0;
}

// One grid row per receipt row, so a customer with two rows appears twice. Rows with only an
// outstanding amount are included.
bool clsTreatMoney::TM_GetTreatMoneySummaryByDate(QSqlDatabase cnCon, const QDate& dTxDate,
                                                  GridArray& xResult) {
    if (!cnCon.isValid() || !cnCon.isOpen())
        return false;
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT Customer_PK, Calcu_Type, Bonin_Money, "
                                        "CheongGu_Money, General_Money, MisuMoney FROM Receipt "
                                        "WHERE TxDate=? AND (Bonin_Money<>0 OR CheongGu_Money<>0 "
                                        "OR General_Money<>0 OR MisuMoney<>0) ORDER BY "
                                        "Customer_PK, Receipt_PK"),
                         {sqlDate(dTxDate)}))
        return false;
    // Reset only after the query ran, so a failed query leaves the earlier grid in place.
    xResult.redim(0, 6);
    while (q.next()) {
        const int row = xResult.appendRow();
        // The indexes follow the SELECT order: 0 customer, 1 category, 2 patient, 3 claim, 4
        // general and 5 outstanding.
        xResult.setValue(row, 0, q.value(0));
        xResult.setValue(row, 1, q.value(2));
        xResult.setValue(row, 2, q.value(3));
        xResult.setValue(row, 3, q.value(4));
        xResult.setValue(row, 4, calcuTypeLabel(SqlUtil::text(q.value(1))));
        xResult.setValue(row, 5, SqlUtil::number(q.value(5)));
    }
    return !q.lastError().isValid();
}

int clsTreatMoney::TM_GetFirstVisited(QSqlDatabase cnCon, qint32 lngCustomer_PK, int intLastCount,
                                      QDate& dTxDateStart, QDate& dTxDateEnd) {
    if (!cnCon.isValid() || !cnCon.isOpen() || intLastCount < 0)
        return -2;
    // Counts only positive amounts, unlike the <>0 tests of the other queries.
    QString sql = QStringLiteral(
        "SELECT TxDate FROM Receipt WHERE ((Bonin_Money>0) OR (CheongGu_Money>0) OR "
        "(General_Money>0)) AND (Customer_PK=?) ORDER BY TxDate DESC, Receipt_PK DESC");
    QVariantList binds = {lngCustomer_PK};
    // A count of 0 means every visit. Example: a count of 3 over five visit dates gives the newest
    // date as the end and the third newest as the start.
    if (intLastCount != 0) {
        sql += QStringLiteral(" LIMIT ?");
        binds << intLastCount;
    }
    QSqlQuery q(cnCon);
    if (!SqlUtil::select(q, sql, binds))
        return -2;
    QVariant newest;
    QVariant oldest;
    while (q.next()) {
        if (!newest.isValid())
            newest = q.value(0);
        oldest = q.value(0);
    }
    if (q.lastError().isValid())
        return -2;
    // -1 when the customer has no visit with money.
    if (!newest.isValid())
        return -1;
    dTxDateEnd = SqlUtil::readPaddedDate(newest);
    dTxDateStart = SqlUtil::readPaddedDate(oldest);
    return 0;
}

int clsTreatMoney::TM_GetMaxCount(QSqlDatabase cnCon, qint32& lngMaxCount) {
    bool ok = false;
    const QVariant max = SqlUtil::scalar(
        cnCon, QStringLiteral("SELECT MAX(Receipt_PK) AS MaxReceipt FROM Receipt"), {}, &ok);
    if (!ok) {
        lngMaxCount = 0;
        return -1;
    }
    lngMaxCount = longOf(max);
    return 0;
}

namespace {

// First and last day of the month as 'YYYY-MM-DD'; false when year and month form no date.
bool monthWindow(int year, int month, QString& first, QString& last) {
    // A month outside 1 to 12 gives no valid date. The last day follows the calendar, so February
    // 2024 ends on 2024-02-29.
    const QDate start(year, month, 1);
    if (!start.isValid())
        return false;
    first = start.toString(QStringLiteral("yyyy-MM-dd"));
    last = start.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    return true;
}

} // namespace

// Stamps the month's insured rows in one transaction; a failed update commits nothing.
bool clsTreatMoney::TM_MarkRecalculated(int intYear, int intMonth) {
    QString first;
    QString last;
    if (!monthWindow(intYear, intMonth, first, last))
        return false;
    QSqlDatabase cn = modGlobal::cnMaster;
    SqlTransaction tr(cn);
    if (!tr.active())
        return false;
    if (!SqlUtil::exec(cn,
                       QStringLiteral("UPDATE Receipt SET VERSION=? WHERE (TxDate BETWEEN ? AND "
                                      "?) AND ") +
                           kInsuredCategories,
                       {kRecalculatedVersion, first, last}))
        return false;
    return tr.commit();
}

// True when no insured row of the month lacks the mark, so a month without insured rows also
// counts as recalculated. It is false for an invalid month or a failed query.
bool clsTreatMoney::TM_IsRecalculated(int intYear, const int& intMonth) {
    QString first;
    QString last;
    if (!monthWindow(intYear, intMonth, first, last))
        return false;
    QSqlQuery q(modGlobal::cnMaster);
    if (!SqlUtil::select(q,
                         QStringLiteral("SELECT COUNT(*) AS Result FROM Receipt WHERE (TxDate "
                                        "BETWEEN ? AND ?) AND ") +
                             kInsuredCategories +
                             QStringLiteral(" AND (VERSION<>? OR VERSION IS NULL)"),
                         {first, last, kRecalculatedVersion}))
        return false;
    // COUNT always yields one row; a missing row counts as nothing left unmarked.
    if (!q.next())
        return true;
    const QVariant result = q.value(0);
    return SqlUtil::isNull(result) || SqlUtil::number(result) == 0;
}
