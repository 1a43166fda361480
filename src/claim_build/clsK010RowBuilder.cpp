#include "clsK010RowBuilder.h"

#include "platform/SqlUtil.h"

#include <QSqlQuery>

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

bool clsK010RowBuilder::ReadTotals(QSqlDatabase db, Totals& totals) {
    totals = Totals();
    QSqlQuery q(db);
    if (!SqlUtil::select(q, QStringLiteral("SELECT Count(*) AS MyeongCnt, "
                                           "SUM(요양급여비용총액) AS SumCost, "
                                           "SUM(본인일부부담금) AS SumBonin, "
                                           "SUM(청구액) AS SumCheonggu, "
                                           "SUM(장애인의료비) AS SumHandicap FROM K0201")))
        return false;
    if (!q.next())
        return true;
    totals.intCount = static_cast<qint16>(SqlUtil::number(q.value(0)));
    totals.lngCost = static_cast<qint32>(SqlUtil::number(q.value(1)));
    totals.lngBonin = static_cast<qint32>(SqlUtil::number(q.value(2)));
    totals.lngCheonggu = static_cast<qint32>(SqlUtil::number(q.value(3)));
    totals.lngHandicap = static_cast<qint32>(SqlUtil::number(q.value(4)));
    return true;
}

clsK010RowBuilder::Result clsK010RowBuilder::Append(QSqlDatabase db) const {
    if (!db.isValid() || !db.isOpen())
        return Result::TableUnavailable;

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
        return Result::TableUnavailable;

    Totals totals;
    if (!ReadTotals(db, totals))
        return Result::TotalsUnavailable;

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
        totals.intCount,
        totals.lngCost,
        totals.lngBonin,
        totals.lngCheonggu,
        totals.lngHandicap,
        totals.intCount,
        totals.lngCost,
        totals.lngBonin,
        0,
        totals.lngCheonggu,
        totals.lngHandicap,
        empty,
        empty,
        empty,
        empty,
        empty,
        empty,
    };
    for (const QVariant& v : values)
        insert.addBindValue(v);
    return insert.exec() ? Result::Appended : Result::RowNotSaved;
}

bool clsK010RowBuilder::CheckFits(QSqlDatabase, bool, QString*) {
    return true;
}
