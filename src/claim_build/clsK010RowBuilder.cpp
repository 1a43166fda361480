#include "clsK010RowBuilder.h"

#include "platform/SqlUtil.h"

#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {

// One figure of the sheet: its storage (16 or 32 bits) and its width in the claim file H010,
// whose numeric fields are the decimal digits right-aligned, a minus sign taking one place. The
// widths are those of the H010 layout; the "계" copies have the widths of their sums.
struct Field {
    const char* subject; // the figure in the clerk's words, with its particle and unit
    int width;
    qint64 typeMax;
    qint64 clsK010RowBuilder::Sums::*value;
};

constexpr qint64 kInt16Max = std::numeric_limits<qint16>::max();
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();

const Field kFields[] = {
    {"명세서 건수(%1건)가", 5, kInt16Max, &clsK010RowBuilder::Sums::count},
    {"요양급여비용총액(%1원)이", 10, kInt32Max, &clsK010RowBuilder::Sums::cost},
    {"본인일부부담금(%1원)이", 10, kInt32Max, &clsK010RowBuilder::Sums::bonin},
    {"청구액(%1원)이", 11, kInt32Max, &clsK010RowBuilder::Sums::cheonggu},
    {"장애인의료비(%1원)가", 10, kInt32Max, &clsK010RowBuilder::Sums::handicap},
};

bool fits(const Field& field, qint64 v) {
    qint64 widest = 1;
    for (int i = 0; i < field.width; ++i)
        widest *= 10;
    // The storage is signed: its lowest value is one below its highest negated.
    const qint64 lowest = std::max(-field.typeMax - 1, -(widest / 10 - 1));
    const qint64 highest = std::min(field.typeMax, widest - 1);
    return v >= lowest && v <= highest;
}

} // namespace

clsK010RowBuilder::clsK010RowBuilder(int intInsuKind, int intCheongGuKind, int intYear,
                                     int intMonth)
    : m_insuKind(intInsuKind), m_cheongGuKind(intCheongGuKind), m_year(intYear), m_month(intMonth) {
}

QString clsK010RowBuilder::FormNumber(int intInsuKind) {
    return intInsuKind == 0 ? QStringLiteral("H010") : QStringLiteral("H011");
}

QString clsK010RowBuilder::InsurerKind(int intInsuKind) {
    return intInsuKind == 0 ? QStringLiteral("4") : QStringLiteral("1");
}

QString clsK010RowBuilder::ClaimKind(int intCheongGuKind) {
    switch (intCheongGuKind) {
    case 1:
        return QStringLiteral("1");
    case 2:
        return QStringLiteral("2");
    default:
        // First claims and claims of left-out patients carry a blank.
        return QStringLiteral(" ");
    }
}

QString clsK010RowBuilder::ClaimMonth(int intYear, int intMonth) {
    return QStringLiteral("%1%2")
        .arg(intYear, 4, 10, QLatin1Char('0'))
        .arg(intMonth, 2, 10, QLatin1Char('0'));
}

bool clsK010RowBuilder::ReadSums(QSqlDatabase db, bool bSelectedOnly, Sums& sums,
                                 QString* strCause) {
    sums = Sums();
    QString sql = QStringLiteral("SELECT Count(*) AS MyeongCnt, SUM(요양급여비용총액) AS SumCost, "
                                 "SUM(본인일부부담금) AS SumBonin, SUM(청구액) AS SumCheonggu, "
                                 "SUM(장애인의료비) AS SumHandicap FROM K0201");
    if (bSelectedOnly)
        sql += QStringLiteral(" WHERE EDI_Select <> 0");
    QSqlRecord row;
    QString cause;
    switch (SqlUtil::first(db, sql, {}, row, cause)) {
    case SqlUtil::Outcome::Failed:
        if (strCause)
            *strCause = cause;
        return false;
    case SqlUtil::Outcome::NoRow:
        return true;
    case SqlUtil::Outcome::Row:
        break;
    }
    sums.count = SqlUtil::number(row.value(0));
    sums.cost = SqlUtil::number(row.value(1));
    sums.bonin = SqlUtil::number(row.value(2));
    sums.cheonggu = SqlUtil::number(row.value(3));
    sums.handicap = SqlUtil::number(row.value(4));
    return true;
}

bool clsK010RowBuilder::Fits(const Sums& sums, QString* strCause) {
    for (const Field& field : kFields) {
        const qint64 v = sums.*field.value;
        if (fits(field, v))
            continue;
        if (strCause)
            *strCause =
                QString::fromUtf8(field.subject).arg(QLocale(QLocale::English).toString(v)) +
                QStringLiteral(" 청구서에 적을 수 있는 범위를 넘습니다.");
        return false;
    }
    return true;
}

bool clsK010RowBuilder::ReadTotals(QSqlDatabase db, Totals& totals, QString* strCause) {
    totals = Totals();
    Sums sums;
    if (!ReadSums(db, false, sums, strCause) || !Fits(sums, strCause))
        return false;
    // Every figure was checked against its field, which is no wider than its type.
    totals.intCount = static_cast<qint16>(sums.count);
    totals.lngCost = static_cast<qint32>(sums.cost);
    totals.lngBonin = static_cast<qint32>(sums.bonin);
    totals.lngCheonggu = static_cast<qint32>(sums.cheonggu);
    totals.lngHandicap = static_cast<qint32>(sums.handicap);
    return true;
}

bool clsK010RowBuilder::CheckFits(QSqlDatabase cnEDI, bool bSelectedOnly, QString* strCause) {
    Sums sums;
    return ReadSums(cnEDI, bSelectedOnly, sums, strCause) && Fits(sums, strCause);
}

clsK010RowBuilder::Result clsK010RowBuilder::Append(QSqlDatabase db, QString* strCause) const {
    const auto fail = [strCause](Result result, const QString& cause) {
        if (strCause)
            *strCause = cause;
        return result;
    };
    if (!db.isValid() || !db.isOpen())
        return fail(Result::TableUnavailable, SqlUtil::cause(db));

    // Preparing the insert is what opening the table amounts to: it fails when K010 or one of
    // its columns is missing.
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO K010 (서식버전, 명세서서식버전, 청구번호, 서식번호, 보험자종별구분, "
            "요양기관기호, 수신기관, 청구구분, 청구단위구분, 진료구분, 진료분야구분, 진료형태, "
            "진료년월, 건수, 요양급여비용총액, 본인일부부담금, 청구액, 장애인의료비, 건수계, "
            "요양급여비용총계, 본인일부부담금계, 본인부담상한액초과금, 청구액계, 장애인의료비계, "
            "청구인성명, 작성자성명, 작성자주민등록번호, 검사승인번호, 대행청구단체, 참조란) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?)")))
        return fail(Result::TableUnavailable, SqlUtil::cause(db, insert));

    Sums sums;
    QString cause;
    if (!ReadSums(db, false, sums, &cause))
        return fail(Result::TotalsUnavailable, cause);
    if (!Fits(sums, &cause))
        return fail(Result::FigureTooLarge, cause);

    const QString empty = QStringLiteral("");
    const QVariantList values = {
        QStringLiteral("060"),
        QStringLiteral("060"),
        empty, // the claim number is stamped into the claim database later
        FormNumber(m_insuKind),
        InsurerKind(m_insuKind),
        empty, // care-institution number, stamped later
        QStringLiteral("1"),
        ClaimKind(m_cheongGuKind),
        QStringLiteral(" "),
        QStringLiteral("9"),
        QStringLiteral(" "),
        QStringLiteral("9"),
        ClaimMonth(m_year, m_month),
        sums.count,
        sums.cost,
        sums.bonin,
        sums.cheonggu,
        sums.handicap,
        sums.count,
        sums.cost,
        sums.bonin,
        0,
        sums.cheonggu,
        sums.handicap,
        empty,
        empty,
        empty,
        empty,
        empty,
        empty,
    };
    for (const QVariant& v : values)
        insert.addBindValue(v);
    if (!insert.exec())
        return fail(Result::RowNotSaved, SqlUtil::cause(db, insert));
    return Result::Appended;
}
