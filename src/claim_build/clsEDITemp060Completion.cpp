// Statement completion, first group: final treatment lines, statement money, the claim sheet,
// consultation counts, insurance data, remarks and the visit-day check.
//
// Every step reads its source rows into memory before it writes, so that no update runs on a
// table that an open cursor is still walking, and writes inside one transaction on m_cnEDI. A
// step that cannot read, write or commit what it depends on rolls back, records its failure
// (EW_Fail) and returns its failure value: a statement left with part of its lines or with
// money of 0 won would be claimed wrong while the run went on as if it were done.
#include "clsEDITemp060.h"

#include "clsK010RowBuilder.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "reference/RefLookup.h"
#include "reference/clsInsuPxData.h"
#include "reference/clsInsuUsPxData.h"
#include "reference/clsMoneyBaseInfo.h"
#include "startup/modGlobal.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A whole count from a value that the tables hold as a single-precision number; halves go away
// from zero, as every rounding of the claim does.
qint16 toInt16(const QVariant& v) {
    const double d = std::round(SqlUtil::real(v));
    return static_cast<qint16>(std::clamp(d, double(std::numeric_limits<qint16>::min()),
                                          double(std::numeric_limits<qint16>::max())));
}

// Drops the remainder below 10 won, toward zero.
qint64 truncTo10(qint64 won) {
    return (won / 10) * 10;
}
qint64 truncTo10(double won) {
    return static_cast<qint64>(std::trunc(won / 10.0)) * 10;
}

bool isLineBreak(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Final treatment lines

namespace {

// Columns of K0203 and K0203_C, in the template's order.
enum K0203Col {
    kClaimNo,
    kMyeong,
    kHang,
    kMok,
    kLine,
    kCodeKind,
    kType12,
    kCode,
    kJunYongName,
    kChangeDate,
    kDailyDose,
    kTimes,
    kUnitPrice,
    kAmount,
    kGroupMark,
    kCheckCode,
    kPxName,
    kContentsName,
    kTreatType,
    kK0203ColCount
};

const char* const kK0203Columns[kK0203ColCount] = {
    "청구번호", "명세서일련번호", "항번호",       "목번호",    "줄번호",
    "코드구분", "타입12구분",     "코드",         "준용명",    "변경일자",
    "투여횟수", "실시횟수",       "단가",         "금액",      "가감등구분",
    "확인코드", "PxName",         "ContentsName", "Treat_Type"};

bool isNumericColumn(int col) {
    return col == kDailyDose || col == kTimes || col == kUnitPrice || col == kAmount ||
           col == kTreatType;
}

// Prices of the expansion are those of this fixed date.
const QDate kPriceDate(2001, 5, 12);

qint64 roundHalfAway(double v) {
    return static_cast<qint64>(std::round(v));
}
qint64 roundHalfAway(float v) {
    return static_cast<qint64>(std::round(v));
}

// One of the clinic's own prescriptions as the expansion needs it, read once per run.
struct Prescription {
    struct Component {
        QString exCode;
        QString exName; // the fee schedule's name of the extract
        float ilTu = 0;
        float price = 0; // 0 when the extract has no price
    };
    bool found = false;
    bool nationalBased = false; // Gubun "1"
    QString baseCode;
    QString baseName;
    float basePrice = 0; // 0 when the base prescription has no price on the price date
    QList<Component> components;
};

// A price as the fee schedule holds it; a missing or Null price counts as 0.
float priceOf(const QSqlRecord& row, SqlUtil::Outcome outcome, const QString& column) {
    float price = -1;
    if (outcome == SqlUtil::Outcome::Row)
        RefLookup::readSingle(SqlUtil::field(row, column), price);
    return price >= 0 ? price : 0.0f;
}

// The readers of a prescription's master row and of its base prescription's price, prepared
// once for the step at their first use and keeping their answers.
struct PrescriptionReaders {
    clsInsuUsPxData::PxBasicInfoReader master{modGlobal::cnInsuUsPx};
    clsInsuPxData::DatedPriceReader basePrice{modGlobal::cnInsuPx, clsInsuPxData::PriceList::Drug,
                                              kPriceDate};
};

// Reads prescription serial from the clinic's codes (cnInsuUsPx) with its names and prices from
// the fee schedule (cnInsuPx). The reads tell a prescription that is not there (its line is
// claimed as it stands, found false) from a database that cannot answer (false, with the cause):
// a locked or damaged file read as "no such prescription" would claim every prescription of the
// month unexpanded.
bool readPrescription(PrescriptionReaders& readers, qint32 serial, Prescription& px,
                      QString& cause) {
    px = Prescription();
    const QSqlDatabase usPx = modGlobal::cnInsuUsPx;
    const QSqlDatabase insuPx = modGlobal::cnInsuPx;
    clsInsuUsPxData::PxBasicInfo master;
    const int found = readers.master.Read(serial, master);
    if (found < 0) {
        cause = readers.master.failure();
        return false;
    }
    if (found != 0)
        return true;
    px.found = true;
    px.nationalBased = master.gubun == QLatin1String("1");
    px.baseCode = master.basePxCode;
    QSqlRecord row;
    SqlUtil::Outcome o = SqlUtil::Outcome::NoRow;
    if (!RefLookup::trimBlanks(px.baseCode).isEmpty()) {
        o = SqlUtil::first(
            insuPx, QStringLiteral("SELECT PxName FROM InsuPx WHERE PxCode = ? ORDER BY rowid"),
            {px.baseCode}, row, cause);
        if (o == SqlUtil::Outcome::Failed)
            return false;
        if (o == SqlUtil::Outcome::Row)
            px.baseName = SqlUtil::text(row.value(0));
    }
    if (px.nationalBased) {
        float price = -1;
        if (readers.basePrice.PriceOf(px.baseCode, price) == clsInsuPxData::DbError) {
            cause = readers.basePrice.failure();
            return false;
        }
        px.basePrice = price >= 0 ? price : 0.0f;
    }
    QList<QSqlRecord> lines;
    if (!SqlUtil::readAll(usPx,
                          QStringLiteral("SELECT ExCode, ILTu FROM UsPxDefi WHERE UsPxSerial = ? "
                                         "ORDER BY SortOrder, rowid"),
                          {serial}, lines, cause))
        return false;
    for (const QSqlRecord& line : lines) {
        Prescription::Component c;
        c.exCode = SqlUtil::text(line.value(0));
        c.ilTu = SqlUtil::isNull(line.value(1)) ? 0.0f : line.value(1).toFloat();
        o = SqlUtil::first(insuPx,
                           QStringLiteral("SELECT ExName, ExDanga FROM InsuYakEx WHERE ExCode = ? "
                                          "ORDER BY rowid"),
                           {c.exCode}, row, cause);
        if (o == SqlUtil::Outcome::Failed)
            return false;
        if (o == SqlUtil::Outcome::Row)
            c.exName = SqlUtil::text(row.value(0));
        c.price = priceOf(row, o, QStringLiteral("ExDanga"));
        px.components << c;
    }
    return true;
}

QString serialText(qint32 serial) {
    return QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}

} // namespace

QString clsEDITemp060::FirstK0203Line(const QString& strMyeong, const QString& strRawLine) const {
    return m_firstK0203Line.value(qMakePair(strMyeong, strRawLine));
}

bool clsEDITemp060::EW_MakeK0203FromK0203_C() {
    const QString step = QStringLiteral("EW_MakeK0203FromK0203_C");
    m_firstK0203Line.clear();
    QString cause;
    QList<QSqlRecord> raw;
    if (!SqlUtil::readAll(
            m_cnEDI, QStringLiteral("SELECT * FROM K0203_C ORDER BY 명세서일련번호, 줄번호, rowid"),
            {}, raw, cause))
        return EW_Fail(step, cause);

    QStringList names;
    QStringList marks;
    for (const char* column : kK0203Columns) {
        names << QString::fromUtf8(column);
        marks << QStringLiteral("?");
    }
    // All lines or none: a claim missing one line claims a wrong amount.
    SqlTransaction tx(m_cnEDI);
    if (!tx.active())
        return EW_Fail(step, SqlUtil::failure(m_cnEDI));
    QSqlQuery insert(m_cnEDI);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO K0203 (%1) VALUES (%2)")
                .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
        return EW_Fail(step, SqlUtil::failure(m_cnEDI, insert));

    QHash<qint32, Prescription> prescriptions;
    PrescriptionReaders readers;
    QHash<QPair<QString, QString>, QString> firstLines;
    int counter = 1;
    QString currentMyeong;
    QPair<QString, QString> rawKey;
    bool firstOfRaw = false;
    // Writes one final line under the next line number of the statement.
    const auto write = [&](QVariantList& values) {
        values[kLine] = QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
        for (const QVariant& v : values)
            insert.addBindValue(v);
        if (!insert.exec()) {
            cause = SqlUtil::cause(m_cnEDI, insert);
            return false;
        }
        if (firstOfRaw) {
            firstLines.insert(rawKey, values[kLine].toString());
            firstOfRaw = false;
        }
        ++counter;
        return true;
    };

    if (!raw.isEmpty())
        emit MaxInfo(static_cast<int>(raw.size()));
    int position = 0;
    for (const QSqlRecord& row : raw) {
        emit CurrentInfo(++position);
        QVariantList source;
        for (int col = 0; col < kK0203ColCount; ++col) {
            const QVariant v = SqlUtil::field(row, QString::fromUtf8(kK0203Columns[col]));
            source << (isNumericColumn(col) ? v : QVariant(SqlUtil::text(v)));
        }
        const QString myeong = source[kMyeong].toString();
        if (myeong != currentMyeong) {
            counter = 1;
            currentMyeong = myeong;
        }
        rawKey = qMakePair(myeong, source[kLine].toString());
        firstOfRaw = true;

        const QString code = source[kCode].toString();
        if (code.startsWith(QLatin1Char('J'))) {
            QVariantList line = source;
            line[kCode] = QStringLiteral("JJJJJJ");
            if (!write(line))
                return EW_Fail(step, cause);
            continue;
        }
        if (!code.startsWith(QLatin1Char('C'))) {
            QVariantList line = source;
            if (!write(line))
                return EW_Fail(step, cause);
            continue;
        }

        const qint32 serial = clsInsuUsPxData::SerialOfCode(code);
        auto cached = prescriptions.find(serial);
        if (cached == prescriptions.end()) {
            Prescription read;
            if (!readPrescription(readers, serial, read, cause))
                return EW_Fail(step, cause);
            cached = prescriptions.insert(serial, read);
        }
        const Prescription& px = *cached;
        if (!px.found) {
            // No such prescription: nothing to expand it with, so the line is claimed as it
            // stands.
            QVariantList line = source;
            if (!write(line))
                return EW_Fail(step, cause);
            continue;
        }

        const double dose = SqlUtil::real(source[kDailyDose]); // hundredths
        const float times = static_cast<float>(SqlUtil::real(source[kTimes]));
        QVariantList header = source;
        QString componentMark;
        if (px.nationalBased) {
            header[kCode] = px.baseCode;
            header[kJunYongName] = QStringLiteral("");
            header[kUnitPrice] = roundHalfAway(px.basePrice * 100.0f);
            header[kAmount] = roundHalfAway(dose / 100.0 * static_cast<double>(px.basePrice) *
                                            static_cast<double>(times));
            header[kGroupMark] = px.baseCode.left(5);
            header[kPxName] = px.baseName;
            componentMark = px.baseCode.mid(1, 4);
        } else {
            header[kCode] = QStringLiteral("C") + serialText(serial) + QStringLiteral("000");
            header[kJunYongName] = source[kPxName];
            header[kGroupMark] = QStringLiteral("H") + serialText(serial);
        }
        if (!write(header))
            return EW_Fail(step, cause);

        for (const Prescription::Component& c : px.components) {
            QVariantList line = source;
            line[kCode] = c.exCode;
            line[kJunYongName] = QStringLiteral("");
            line[kUnitPrice] = roundHalfAway(c.price * 100.0f);
            line[kPxName] = c.exName;
            if (px.nationalBased) {
                const double ilTu = static_cast<double>(c.ilTu);
                line[kDailyDose] = roundHalfAway(dose / 100.0 * std::fabs(ilTu) * 100.0);
                line[kAmount] = roundHalfAway(dose / 100.0 * ilTu * static_cast<double>(times) *
                                              static_cast<double>(c.price));
                line[kGroupMark] =
                    (c.ilTu > 0 ? QStringLiteral("A") : QStringLiteral("S")) + componentMark;
            } else {
                line[kDailyDose] = roundHalfAway(c.ilTu * 100.0f);
                line[kTimes] = 1;
                line[kAmount] = roundHalfAway(c.ilTu * c.price);
                line[kGroupMark] = header[kGroupMark];
            }
            if (!write(line))
                return EW_Fail(step, cause);
        }
    }
    insert.finish();
    if (!tx.commit())
        return EW_Fail(step, tx.failure());
    // Only lines that were kept are remembered for the night-time notes.
    m_firstK0203Line = firstLines;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Statement money

namespace {

struct StatementMoney {
    qint64 s1 = 0; // 기본진료약제소계
    qint64 s2 = 0; // 진료행위소계
    qint64 add = 0;
    qint64 total = 0;
    qint64 bonin = 0;
    qint64 handicap = 0;
    qint64 claim = 0;
};

// The surcharge, total, shares and claim of one statement from its two subtotals. The rates are
// single precision; each product is formed in double precision from them.
void computeMoney(StatementMoney& m, const QString& calcuType, int treatType, qint64 days,
                  const clsMoneyBaseInfo::BaseInfo& base) {
    const bool bohum = calcuType == QLatin1String("1") || calcuType == QLatin1String("2") ||
                       calcuType == QLatin1String("5") || calcuType == QLatin1String("6");
    const bool boho = calcuType == QLatin1String("3") || calcuType == QLatin1String("4") ||
                      calcuType == QLatin1String("8") || calcuType == QLatin1String("9");
    if (!bohum && !boho) {
        // An unknown payer category keeps its subtotals and claims nothing.
        m.add = m.total = m.bonin = m.handicap = m.claim = 0;
        return;
    }
    const float ratio = bohum ? base.sglAddRatioBohum : base.sglAddRatioBoho;
    m.add = static_cast<qint64>(std::round(static_cast<double>(m.s2) * static_cast<double>(ratio)));
    m.total = truncTo10(m.s1 + m.s2 + m.add);
    const bool inpatient = treatType != 0;
    const auto rateShare = [&](float rate) {
        return truncTo10(static_cast<double>(rate) * static_cast<double>(m.total));
    };

    m.bonin = 0;
    m.handicap = 0;
    if (calcuType == QLatin1String("1")) {
        m.bonin = rateShare(inpatient ? base.sglIpwonBoninBohum : base.sglBohumBonin);
    } else if (calcuType == QLatin1String("2")) {
        m.bonin = days * base.lngBohumBonin;
    } else if (calcuType == QLatin1String("5")) {
        m.bonin = days * base.lngBohumBoninOld;
    } else if (calcuType == QLatin1String("3") || calcuType == QLatin1String("9")) {
        m.bonin = base.lngBoho1Money;
    } else if (calcuType == QLatin1String("4")) {
        m.bonin = inpatient ? rateShare(base.sglIpwonBohoBonin) : days * base.lngBoho2Money;
    } else if (calcuType == QLatin1String("8")) {
        if (inpatient) {
            m.handicap = rateShare(base.sglIpwonBohoBonin);
        } else {
            m.bonin = days * (base.lngBoho2Money - base.lngHandicapMoney);
            m.handicap = days * base.lngHandicapMoney;
        }
    }
    // "6" pays nothing itself.
    m.claim = m.total - m.bonin - m.handicap;
}

} // namespace

bool clsEDITemp060::EW_RefillK0201MoneySum() {
    const QString step = QStringLiteral("EW_RefillK0201MoneySum");
    const clsMoneyBaseInfo::BaseInfo base =
        clsMoneyBaseInfo::BaseInfoOn(QDate(dStartDate.year(), dStartDate.month(), 15));

    FileCause::Cause cause;
    QList<QSqlRecord> heads;
    if (!SqlUtil::readAll(
            m_cnEDI,
            QStringLiteral("SELECT rowid AS RowKey, 명세서일련번호, EDI_Calcu_Type, Treat_Type, "
                           "총내원일수 FROM K0201 ORDER BY 명세서일련번호, rowid"),
            {}, heads, cause))
        return EW_Fail(step, cause);

    // Every statement's money or none: a statement left at 0 won would be claimed as free.
    SqlTransaction tx(m_cnEDI);
    if (!tx.active())
        return EW_Fail(step, SqlUtil::failure(m_cnEDI));
    QSqlQuery subtotals(m_cnEDI);
    subtotals.setForwardOnly(true);
    if (!subtotals.prepare(QStringLiteral("SELECT 타입12구분, SUM(금액) AS TotalMoney FROM K0203_C "
                                          "WHERE 명세서일련번호 = ? GROUP BY 타입12구분 "
                                          "ORDER BY 타입12구분")))
        return EW_Fail(step, SqlUtil::failure(m_cnEDI, subtotals));
    QSqlQuery update(m_cnEDI);
    if (!update.prepare(QStringLiteral("UPDATE K0201 SET 기본진료약제소계 = ?, 진료행위소계 = ?, "
                                       "가산금액 = ?, 요양급여비용총액 = ?, 본인일부부담금 = ?, "
                                       "청구액 = ?, 장애인의료비 = ? WHERE rowid = ?")))
        return EW_Fail(step, SqlUtil::failure(m_cnEDI, update));

    if (!heads.isEmpty())
        emit MaxInfo(static_cast<int>(heads.size()));
    int position = 0;
    for (const QSqlRecord& head : heads) {
        emit CurrentInfo(++position);
        const QString serial = SqlUtil::text(head.value(QStringLiteral("명세서일련번호")));
        StatementMoney m;
        subtotals.addBindValue(serial);
        if (!subtotals.exec())
            return EW_Fail(step, SqlUtil::failure(m_cnEDI, subtotals));
        while (subtotals.next()) {
            const qint64 sum = SqlUtil::number(subtotals.value(1));
            if (SqlUtil::text(subtotals.value(0)) == QLatin1String("1"))
                m.s1 = sum;
            else
                m.s2 = sum;
        }
        if (subtotals.lastError().isValid())
            return EW_Fail(step, SqlUtil::failure(m_cnEDI, subtotals));
        subtotals.finish();
        computeMoney(m, SqlUtil::text(head.value(QStringLiteral("EDI_Calcu_Type"))),
                     static_cast<int>(SqlUtil::number(head.value(QStringLiteral("Treat_Type")))),
                     SqlUtil::number(head.value(QStringLiteral("총내원일수"))), base);
        // The columns hold 32-bit won: a figure beyond them is refused, never wrapped.
        for (qint64 v : {m.s1, m.s2, m.add, m.total, m.bonin, m.claim, m.handicap}) {
            if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                return EW_Fail(step, QStringLiteral("명세서 %1의 금액(%2원)이 명세서에 적을 수 "
                                                    "있는 범위를 넘습니다.")
                                         .arg(serial, QLocale(QLocale::English).toString(v)));
            update.addBindValue(v);
        }
        update.addBindValue(head.value(QStringLiteral("RowKey")));
        if (!update.exec())
            return EW_Fail(step, SqlUtil::failure(m_cnEDI, update));
    }
    if (!tx.commit())
        return EW_Fail(step, tx.failure());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Claim sheet

bool clsEDITemp060::EW_MakeK010() {
    const clsK010RowBuilder builder(intInsuSelect, intCheongGuSelect, dStartDate.year(),
                                    dStartDate.month());
    QString cause;
    if (builder.Append(m_cnEDI, &cause) != clsK010RowBuilder::Result::Appended)
        return EW_Fail(QStringLiteral("EW_MakeK010"), cause);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Consultation counts

bool clsEDITemp060::EW_ReFillK0201JinchalCount() {
    const QString step = QStringLiteral("EW_ReFillK0201JinchalCount");
    FileCause::Cause cause;
    QList<QSqlRecord> heads;
    QList<QSqlRecord> lines;
    if (!SqlUtil::readAll(m_cnEDI,
                          QStringLiteral("SELECT rowid AS RowKey, 명세서일련번호 FROM K0201 "
                                         "ORDER BY 명세서일련번호, rowid"),
                          {}, heads, cause) ||
        !SqlUtil::readAll(m_cnEDI,
                          QStringLiteral("SELECT 명세서일련번호, 코드, 실시횟수 FROM K0203_C "
                                         "ORDER BY 명세서일련번호, 줄번호, rowid"),
                          {}, lines, cause))
        return EW_Fail(step, cause);

    struct Counts {
        qint64 chojin = 0, jejin = 0, chojinYagan = 0, jejinYagan = 0;
    };
    // Statement serial -> the rows of K0201 that carry it (one in a sound claim).
    QHash<QString, QList<int>> statementOf;
    for (int i = 0; i < heads.size(); ++i)
        statementOf[SqlUtil::text(heads[i].value(1))].append(i);
    QList<Counts> counts(heads.size());

    if (!lines.isEmpty())
        emit MaxInfo(static_cast<int>(lines.size()));
    int position = 0;
    for (const QSqlRecord& line : lines) {
        emit CurrentInfo(++position);
        const auto it = statementOf.constFind(SqlUtil::text(line.value(0)));
        if (it == statementOf.constEnd() || it->isEmpty())
            continue; // a line without its statement counts nowhere
        Counts& c = counts[it->first()];
        const QString code = SqlUtil::text(line.value(1));
        const qint64 n = toInt16(line.value(2));
        const bool night =
            code.size() >= 7 && (code.at(6) == QLatin1Char('1') || code.at(6) == QLatin1Char('5'));
        const QString head5 = code.left(5);
        if (head5 == QLatin1String("10100")) {
            c.chojin += n;
            if (night)
                c.chojinYagan += n;
        } else if (head5 == QLatin1String("10200")) {
            c.jejin += n;
            if (night)
                c.jejinYagan += n;
        } else if (head5 == QLatin1String("16300") || head5 == QLatin1String("16303")) {
            c.jejin += n;
        }
    }

    SqlTransaction tx(m_cnEDI);
    if (!tx.active())
        return EW_Fail(step, SqlUtil::failure(m_cnEDI));
    QSqlQuery update(m_cnEDI);
    if (!update.prepare(
            QStringLiteral("UPDATE K0201 SET 초진횟수 = ?, 재진횟수 = ?, "
                           "초진야간공휴횟수 = ?, 재진야간공휴횟수 = ? WHERE rowid = ?")))
        return EW_Fail(step, SqlUtil::failure(m_cnEDI, update));
    // Every statement is written, so counts are rebuilt from zero at each run.
    for (int i = 0; i < heads.size(); ++i) {
        const Counts& c = counts[i];
        for (qint64 v : {c.chojin, c.jejin, c.chojinYagan, c.jejinYagan})
            update.addBindValue(v);
        update.addBindValue(heads[i].value(0));
        if (!update.exec())
            return EW_Fail(step, SqlUtil::failure(m_cnEDI, update));
    }
    if (!tx.commit())
        return EW_Fail(step, tx.failure());
    return true;
}

int clsEDITemp060::EW_SetTugJungForNurse() {
    const auto fail = [this](const FileCause::Cause& cause) {
        EW_Fail(QStringLiteral("EW_SetTugJungForNurse"), cause);
        return -1;
    };
    FileCause::Cause cause;
    QList<QSqlRecord> rows;
    if (!SqlUtil::readAll(
            m_cnEDI,
            QStringLiteral("SELECT T_Gamma.DxName, K0201.명세서일련번호 FROM T_Gamma "
                           "INNER JOIN K0201 ON (T_Gamma.Customer_PK = K0201.EDI_Customer_PK) "
                           "AND (T_Gamma.Calcu_Type = K0201.EDI_Calcu_Type) "
                           "WHERE substr(T_Gamma.InsuCode, 1, 5) = '13100' "
                           "ORDER BY K0201.명세서일련번호, T_Gamma.rowid"),
            {}, rows, cause))
        return fail(cause);
    if (rows.isEmpty())
        return 0;

    // A diagnosis left without its symbol is claimed without the home-nursing mark.
    SqlTransaction tx(m_cnEDI);
    if (!tx.active())
        return fail(SqlUtil::failure(m_cnEDI));
    QSqlQuery update(m_cnEDI);
    if (!update.prepare(QStringLiteral(
            "UPDATE K0202 SET 특정기호 = ? WHERE 명세서일련번호 = ? AND DxName = ?")))
        return fail(SqlUtil::failure(m_cnEDI, update));
    for (const QSqlRecord& row : rows) {
        update.addBindValue(QStringLiteral("V008"));
        update.addBindValue(SqlUtil::text(row.value(1)));
        update.addBindValue(SqlUtil::text(row.value(0)));
        if (!update.exec())
            return fail(SqlUtil::failure(m_cnEDI, update));
    }
    if (!tx.commit())
        return fail(tx.failure());
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Insurance data

namespace {

const QString kInsuInfoUpdate =
    QStringLiteral("UPDATE K0201 SET 사업장기호 = ?, 세대주성명 = ?, 수진자성명 = ?, 증번호 = ?, "
                   "수진자주민등록번호 = ? WHERE EDI_Customer_PK = ?");

// Runs the prepared insurance update for one patient. False with the cause.
bool runInsuInfoUpdate(QSqlDatabase db, QSqlQuery& update, qint32 customerPk, const QString& name,
                       const QString& ssn1, const QString& ssn2, const QString& symbol,
                       const QString& number, const QString& owner, FileCause::Cause& cause) {
    // Text columns always receive text, never Null.
    const auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    update.addBindValue(text(symbol));
    update.addBindValue(text(owner));
    update.addBindValue(text(name));
    update.addBindValue(text(number));
    update.addBindValue(text(ssn1) + text(ssn2));
    update.addBindValue(customerPk);
    if (update.exec())
        return true;
    cause = SqlUtil::failure(db, update);
    return false;
}

} // namespace

bool clsEDITemp060::EW_ReFillK0201InsuInfo() {
    const QString step = QStringLiteral("EW_ReFillK0201InsuInfo");
    FileCause::Cause cause;
    QList<QSqlRecord> patients;
    if (!SqlUtil::readAll(m_cnEDI,
                          QStringLiteral("SELECT Customer_PK, name, ssn1, ssn2, insu_symbol, "
                                         "insu_name, insu_no, insu_owner FROM T_Master ORDER BY "
                                         "rowid"),
                          {}, patients, cause))
        return EW_Fail(step, cause);

    // Every patient's data or none: a statement without its patient's card number is refused.
    SqlTransaction tx(m_cnEDI);
    if (!tx.active())
        return EW_Fail(step, SqlUtil::failure(m_cnEDI));
    QSqlQuery update(m_cnEDI);
    if (!update.prepare(kInsuInfoUpdate))
        return EW_Fail(step, SqlUtil::failure(m_cnEDI, update));
    if (!patients.isEmpty())
        emit MaxInfo(static_cast<int>(patients.size()));
    int position = 0;
    for (const QSqlRecord& p : patients) {
        emit CurrentInfo(++position);
        const auto t = [&p](int i) { return SqlUtil::text(p.value(i)); };
        if (!runInsuInfoUpdate(m_cnEDI, update, static_cast<qint32>(SqlUtil::number(p.value(0))),
                               t(1), t(2), t(3), t(4), t(6), t(7), cause))
            return EW_Fail(step, cause);
    }
    if (!tx.commit())
        return EW_Fail(step, tx.failure());
    return true;
}

int clsEDITemp060::EW_SetK0201InsuInfo(qint32 lngfCustomer_PK, const QString& strfName,
                                       const QString& strfSSN1, const QString& strfSSN2,
                                       const QString& strfInsu_Symbol,
                                       const QString& /*strfInsu_Name: not a statement column*/,
                                       const QString& strfInsu_No, const QString& strfInsu_Owner) {
    const auto fail = [this](const FileCause::Cause& cause) {
        EW_Fail(QStringLiteral("EW_SetK0201InsuInfo"), cause);
        return -1;
    };
    if (!m_cnEDI.isValid() || !m_cnEDI.isOpen())
        return fail(SqlUtil::failure(m_cnEDI));
    QSqlQuery update(m_cnEDI);
    if (!update.prepare(kInsuInfoUpdate))
        return fail(SqlUtil::failure(m_cnEDI, update));
    FileCause::Cause cause;
    if (!runInsuInfoUpdate(m_cnEDI, update, lngfCustomer_PK, strfName, strfSSN1, strfSSN2,
                           strfInsu_Symbol, strfInsu_No, strfInsu_Owner, cause))
        return fail(cause);
    return 0;
}

int clsEDITemp060::EW_SetK0201TreatResult(qint32 lngfCustomer_PK, const QString& strfTreatResult) {
    const QString result = strfTreatResult.isNull() ? QStringLiteral("") : strfTreatResult;
    QString error;
    if (SqlUtil::exec(m_cnEDI,
                      QStringLiteral("UPDATE K0201 SET 진료결과 = ? WHERE EDI_Customer_PK = ?"),
                      {result, lngfCustomer_PK}, &error))
        return 0;
    EW_Fail(QStringLiteral("EW_SetK0201TreatResult"), SqlUtil::driverFailure(m_cnEDI, error));
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Remarks and the visit-day check

int clsEDITemp060::EW_TrimLeadingSpaceReturnOfK0201Note() {
    const auto fail = [this](const FileCause::Cause& cause) {
        EW_Fail(QStringLiteral("EW_TrimLeadingSpaceReturnOfK0201Note"), cause);
        return -1;
    };
    FileCause::Cause cause;
    QList<QSqlRecord> heads;
    if (!SqlUtil::readAll(
            m_cnEDI,
            QStringLiteral("SELECT rowid AS RowKey, 명세서일련번호, 참조란 FROM K0201 "
                           "ORDER BY 명세서일련번호, rowid"),
            {}, heads, cause))
        return fail(cause);

    // All remarks cleaned or none, like every other step.
    SqlTransaction tx(m_cnEDI);
    if (!tx.active())
        return fail(SqlUtil::failure(m_cnEDI));
    QSqlQuery update(m_cnEDI);
    if (!update.prepare(QStringLiteral("UPDATE K0201 SET 참조란 = ? WHERE rowid = ?")))
        return fail(SqlUtil::failure(m_cnEDI, update));
    int result = 0;
    if (!heads.isEmpty())
        emit MaxInfo(static_cast<int>(heads.size()));
    int position = 0;
    for (const QSqlRecord& head : heads) {
        emit CurrentInfo(++position);
        const QString stored = SqlUtil::text(head.value(2));
        // Every line break (CR LF, a lone LF, a lone CR) becomes one blank: typed text arrives
        // with any of them.
        QString cleaned;
        cleaned.reserve(stored.size());
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const QChar c = stored.at(i);
            if (c == QLatin1Char('\r') && i + 1 < stored.size() &&
                stored.at(i + 1) == QLatin1Char('\n'))
                ++i;
            cleaned += isLineBreak(c) ? QLatin1Char(' ') : c;
        }
        qsizetype lead = 0;
        while (lead < cleaned.size() && cleaned.at(lead) == QLatin1Char(' '))
            ++lead;
        cleaned.remove(0, lead);
        if (cleaned == stored)
            continue; // a Null remark reads as empty and stays Null
        update.addBindValue(cleaned);
        update.addBindValue(head.value(0));
        if (!update.exec())
            return fail(SqlUtil::failure(m_cnEDI, update));
        result = 1;
    }
    if (!tx.commit())
        return fail(tx.failure());
    return result;
}

int clsEDITemp060::EW_CheckK0201Jinchal(GridArray& xErrorReport) {
    const auto fail = [this](const FileCause::Cause& cause) {
        EW_Fail(QStringLiteral("EW_CheckK0201Jinchal"), cause);
        return -1;
    };
    FileCause::Cause cause;
    QList<QSqlRecord> heads;
    if (!SqlUtil::readAll(m_cnEDI,
                          QStringLiteral("SELECT 명세서일련번호, 수진자성명, 총내원일수 FROM K0201 "
                                         "ORDER BY 명세서일련번호, rowid"),
                          {}, heads, cause))
        return fail(cause);

    QSqlQuery consult(m_cnEDI);
    consult.setForwardOnly(true);
    if (!consult.prepare(QStringLiteral("SELECT SUM(실시횟수) AS Result FROM K0203_C "
                                        "WHERE substr(코드, 1, 1) = '1' AND 명세서일련번호 = ?")))
        return fail(SqlUtil::failure(m_cnEDI, consult));
    // The list is made aside and handed over whole: a check that could not read every
    // statement's consultations must not look like one that found nothing.
    GridArray list(0, 4);
    if (!heads.isEmpty())
        emit MaxInfo(static_cast<int>(heads.size()));
    int position = 0;
    for (const QSqlRecord& head : heads) {
        emit CurrentInfo(++position);
        const QString serial = SqlUtil::text(head.value(0));
        const qint16 days = toInt16(head.value(2));
        consult.addBindValue(serial);
        if (!consult.exec())
            return fail(SqlUtil::failure(m_cnEDI, consult));
        const bool found = consult.next();
        if (!found && consult.lastError().isValid())
            return fail(SqlUtil::failure(m_cnEDI, consult));
        const qint16 consultations = found ? toInt16(consult.value(0)) : 0;
        consult.finish();
        if (days == consultations)
            continue;
        const int row = list.appendRow();
        list.setValue(row, 0, serial);
        list.setValue(row, 1, SqlUtil::text(head.value(1)));
        list.setValue(row, 2, days);
        list.setValue(row, 3, consultations);
    }
    xErrorReport = list;
    return xErrorReport.rowCount() > 0 ? 1 : 0;
}
