/*
 * Recognises a claim database by its file name and reads the figures of its claim sheet K010 and
 * its statement heads K0201 for display. A name qualifies when its first ten characters read as a
 * number and the rest equals exactly one of the eight suffixes of kNameParts. Each reader resets
 * its outputs, opens the file read-only through openClaimDataBase and runs its queries inside an
 * inner scope, so no query outlives the connection that SqlUtil::closeAndRemove then drops. Every
 * reader returns 0 whether or not the file could be read; only a name that does not match gives
 * -1.
 */
#include "clsExtractEDIInformation.h"

#include "clsData2SAM.h"
#include "platform/SqlUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>

namespace {

// One file-name suffix together with the insurance word and the claim-kind word it stands for.
struct NamePart {
    const char* suffix;
    const char* insurance;
    const char* kind;
};

// The suffix is matched by exact, case-sensitive equality, so "BOHUMNUWON.MDB" can never be taken
// for "BOHUMWON.MDB", and a lower-case name is not recognised.
const NamePart kNameParts[] = {
    {"BOHUMWON.MDB", "보험", "원청구"},   {"BOHOWON.MDB", "보호", "원청구"},
    {"BOHUMBO.MDB", "보험", "보완"},      {"BOHOBO.MDB", "보호", "보완"},
    {"BOHUMCHU.MDB", "보험", "추가"},     {"BOHOCHU.MDB", "보호", "추가"},
    {"BOHUMNUWON.MDB", "보험", "누락분"}, {"BOHONUWON.MDB", "보호", "누락분"},
};

// What a number may look like as text: surrounding blanks, a sign, digit grouping, a decimal
// point, an exponent.
bool readsAsNumber(const QString& text, double* value = nullptr) {
    // Commas are removed wherever they stand, not only in grouping positions. QLocale::c() fixes
    // '.' as the decimal point whatever the system locale is, so " 1,234.5 " reads as 1234.5.
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok && value)
        *value = v;
    return ok;
}

// Opens the claim database read-only; an invalid handle when the file is missing or unreadable.
QSqlDatabase openClaimDataBase(const QString& path) {
    // A path that is empty or not an existing regular file gives an invalid handle at once, so
    // nothing is opened at such a path.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    return SqlUtil::openSqlite(path, nullptr, true);
}

// Text that does not read as a number comes back unchanged. "1,500" divided by 100 gives 15,
// rendered by DecimalText.
QString dividedText(const QString& text, double divisor) {
    double v = 0;
    if (!readsAsNumber(text, &v))
        return text;
    return clsData2SAM::DecimalText(v / divisor, 15);
}

// mid() returns empty text past the end, so "20041125" gives "2004년 11월 25일", while a
// six-character "200411" gives "2004년 11월 일".
QString dateText(const QString& yyyymmdd) {
    return yyyymmdd.mid(0, 4) + QStringLiteral("년 ") + yyyymmdd.mid(4, 2) + QStringLiteral("월 ") +
           yyyymmdd.mid(6, 2) + QStringLiteral("일");
}

} // namespace

QString clsExtractEDIInformation::FileNameOf(const QString& strPathFileName) {
    // Only QDir::separator() is searched for; when it is absent, the whole text is taken as the
    // name.
    const qsizetype cut = strPathFileName.lastIndexOf(QDir::separator());
    return cut < 0 ? strPathFileName : strPathFileName.mid(cut + 1);
}

int clsExtractEDIInformation::ExtractOldEDIInformation(
    const QString& strPathFileName, QString& strCheongGuNum, QString& strBohumBoho,
    QString& strGubun, qint32& lngCount, qint32& lngTotal, qint32& lngBonin, qint32& lngCheonggu,
    QString& strDateCount, QString& strDoctorCount, QString& strChadungJisu,
    QString& strChadungCheonggu) {
    // All outputs are reset before any test, so a -1 return or an unreadable file leaves empty
    // texts and zeros rather than the values of an earlier file.
    strCheongGuNum.clear();
    strBohumBoho.clear();
    strGubun.clear();
    lngCount = 0;
    lngTotal = 0;
    lngBonin = 0;
    lngCheonggu = 0;
    strDateCount.clear();
    strDoctorCount.clear();
    strChadungJisu.clear();
    strChadungCheonggu.clear();

    // For example, "2004110002BOHUMBO.MDB" gives the number "2004110002" and the rest
    // "BOHUMBO.MDB", which maps to "보험" and "보완".
    const QString name = FileNameOf(strPathFileName);
    const QString number = name.left(10);
    if (!readsAsNumber(number))
        return -1;
    strCheongGuNum = number;
    const QString rest = name.mid(10);
    const NamePart* found = nullptr;
    for (const NamePart& part : kNameParts) {
        if (rest == QLatin1String(part.suffix)) {
            found = &part;
            break;
        }
    }
    if (!found)
        return -1;
    strBohumBoho = QString::fromUtf8(found->insurance);
    strGubun = QString::fromUtf8(found->kind);

    // When the file cannot be opened, the call still returns 0, with the number and words from the
    // name filled in and the figures left at their reset values.
    QSqlDatabase db = openClaimDataBase(strPathFileName);
    if (!db.isValid())
        return 0;
    {
        QSqlQuery q(db);
        // Only the first row of K010 is read.
        if (SqlUtil::select(q, QStringLiteral("SELECT * FROM K010")) && q.next()) {
            // SqlUtil::number's result is narrowed to qint32 by a plain cast.
            auto whole = [&q](const char* column) {
                return static_cast<qint32>(
                    SqlUtil::number(SqlUtil::field(q, QString::fromUtf8(column))));
            };
            auto text = [&q](const char* column) {
                return clsData2SAM::PlainText(SqlUtil::field(q, QString::fromUtf8(column)));
            };
            lngCount = whole("건수");
            lngTotal = whole("요양급여비용총액");
            lngBonin = whole("본인일부부담금");
            lngCheonggu = whole("청구액");
            // Day and doctor counts are divided by 100 (a stored 2150 shows as 21.5) and the
            // differential index by 10,000,000 (9500000 shows as 0.95).
            strDateCount = dividedText(text("진료일수"), 100.0);
            strDoctorCount = dividedText(text("진료의사수"), 100.0);
            strChadungJisu = dividedText(text("차등지수"), 10000000.0);
            // The differential-fee claim amount is passed on as text, with no scaling.
            strChadungCheonggu = text("차등수가청구액");
        }
    }
    SqlUtil::closeAndRemove(db);
    return 0;
}

// Shared body of the two group readers. It reads the claimant and claim date from the first K010
// row, then runs one count-and-sums query on K0201 for each of the two values of the group column.
int clsExtractEDIInformation::ExtractGroups(const QString& strPathFileName,
                                            const QString& strGroupColumn, const QString& strGroup1,
                                            const QString& strGroup2, QString& strPerson,
                                            QString& strDate, int& intCount1, qint32& lngJinryo1,
                                            qint32& lngCheonggu1, int& intCount2,
                                            qint32& lngJinryo2, qint32& lngCheonggu2) {
    strPerson.clear();
    strDate.clear();
    intCount1 = 0;
    lngJinryo1 = 0;
    lngCheonggu1 = 0;
    intCount2 = 0;
    lngJinryo2 = 0;
    lngCheonggu2 = 0;

    QSqlDatabase db = openClaimDataBase(strPathFileName);
    if (!db.isValid())
        return 0;
    {
        QSqlQuery q(db);
        if (SqlUtil::select(q, QStringLiteral("SELECT * FROM K010")) && q.next()) {
            strPerson = SqlUtil::text(SqlUtil::field(q, QStringLiteral("청구인성명")));
            const QVariant date = SqlUtil::field(q, QStringLiteral("청구일자"));
            // A NULL claim date leaves strDate empty rather than producing "년 월 일".
            if (!SqlUtil::isNull(date))
                strDate = dateText(SqlUtil::text(date));
        }
    }
    // The group column name comes from the fixed names of the two callers and is spliced into the
    // SQL text; the group value is bound. A query that fails, or gives no row, leaves that group's
    // outputs at zero.
    auto group = [&db, &strGroupColumn](const QString& value, int& count, qint32& total,
                                        qint32& cheonggu) {
        QSqlQuery q(db);
        if (!SqlUtil::select(q,
                             QStringLiteral("SELECT COUNT(*) AS RESULTCOUNT, "
                                            "SUM(요양급여비용총액) AS RESULTTOTAL, "
                                            "SUM(청구액) AS RESULTCHEONGGU FROM K0201 WHERE %1=?")
                                 .arg(strGroupColumn),
                             {value}) ||
            !q.next())
            return;
        count = static_cast<int>(SqlUtil::number(q.value(0)));
        total = static_cast<qint32>(SqlUtil::number(q.value(1)));
        cheonggu = static_cast<qint32>(SqlUtil::number(q.value(2)));
    };
    group(strGroup1, intCount1, lngJinryo1, lngCheonggu1);
    group(strGroup2, intCount2, lngJinryo2, lngCheonggu2);
    SqlUtil::closeAndRemove(db);
    return 0;
}

int clsExtractEDIInformation::ExtractOldEDIInformationOfBohum(
    const QString& strPathFileName, QString& strPerson, QString& strDate, int& intPercentCount,
    qint32& lngPercentJinryo, qint32& lngPercentCheonggu, int& intFixedCount,
    qint32& lngFixedJinryo, qint32& lngFixedCheonggu) {
    // Statements whose 정액정율구분 is "9" fill the percentage outputs, and those marked "0" fill the
    // fixed-amount outputs.
    return ExtractGroups(strPathFileName, QStringLiteral("정액정율구분"), QStringLiteral("9"),
                         QStringLiteral("0"), strPerson, strDate, intPercentCount, lngPercentJinryo,
                         lngPercentCheonggu, intFixedCount, lngFixedJinryo, lngFixedCheonggu);
}

int clsExtractEDIInformation::ExtractOldEDIInformationOfBoho(const QString& strPathFileName,
                                                             QString& strPerson, QString& strDate,
                                                             int& int1Count, qint32& lng1Jinryo,
                                                             qint32& lng1Cheonggu, int& int2Count,
                                                             qint32& lng2Jinryo,
                                                             qint32& lng2Cheonggu) {
    // Medical-aid statements are split by 의료보호종별구분: the values "1" and "2".
    return ExtractGroups(strPathFileName, QStringLiteral("의료보호종별구분"), QStringLiteral("1"),
                         QStringLiteral("2"), strPerson, strDate, int1Count, lng1Jinryo,
                         lng1Cheonggu, int2Count, lng2Jinryo, lng2Cheonggu);
}
