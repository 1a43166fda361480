/*
 * Answers questions about the insurance reference database on a caller's connection. It opens
 * lists on a caller's query, runs single-row lookups that report Found, NoRow or DbError (or a
 * bool), checks whether points and prescriptions may be used for a disease, and reads prices valid
 * on a day. Reads go through RefLookup or the three reader classes. Those readers wrap KeptLookup:
 * each prepares one statement and keeps each key's answer. The single-call members build a reader
 * per call, so nothing is kept between calls.
 */
#include "clsInsuPxData.h"

#include "RefLookup.h"
#include "clsSangHaeTugJung.h"
#include "platform/SqlUtil.h"

#include <QSqlRecord>

namespace {
using Outcome = RefLookup::Outcome;

// Maps a RefLookup outcome onto the class's status codes. Failed, and any value not handled in the
// switch, give DbError.
int statusOf(Outcome o) {
    switch (o) {
    case Outcome::Row:
        return clsInsuPxData::Found;
    case Outcome::NoRow:
        return clsInsuPxData::NoRow;
    case Outcome::Failed:
        break;
    }
    return clsInsuPxData::DbError;
}

// "%filter%" for LIKE: the filter's own wildcards keep their meaning.
QString containing(const QString& filter) {
    return QLatin1Char('%') + filter + QLatin1Char('%');
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Lists

bool clsInsuPxData::MakePointRecordSet(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                       const QString& strFilter) const {
    // PointName<>'' leaves out empty names, and Null names too, because a comparison with Null is
    // never true.
    QString sql = QStringLiteral("SELECT PointName, PointCode FROM InsuPoint WHERE PointName<>''");
    QVariantList binds;
    // An empty filter adds neither a LIKE clause nor a bind, so every named point is listed.
    if (!strFilter.isEmpty()) {
        sql += QStringLiteral(" AND PointName LIKE ?");
        binds << containing(strFilter);
    }
    // Point_PK after the name keeps points that share a name in a fixed order.
    sql += QStringLiteral(" ORDER BY PointName, Point_PK");
    return RefLookup::openList(cnCon, rsTarget, sql, binds);
}

bool clsInsuPxData::MakePartPointRecordSet(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                           const QString& strFilter) const {
    QString sql =
        QStringLiteral("SELECT InsuPoint.PointName AS PointName, InsuKeongHeol2Point.Part AS Part "
                       "FROM InsuPoint INNER JOIN InsuKeongHeol2Point "
                       "ON InsuPoint.Point_PK = InsuKeongHeol2Point.PointNo");
    QVariantList binds;
    if (!strFilter.isEmpty()) {
        sql += QStringLiteral(" WHERE InsuPoint.PointName LIKE ?");
        binds << containing(strFilter);
    }
    // The link table's rowid as the last key keeps the link rows for one point in rowid order.
    sql += QStringLiteral(
        " ORDER BY InsuPoint.PointName, InsuPoint.Point_PK, InsuKeongHeol2Point.rowid");
    return RefLookup::openList(cnCon, rsTarget, sql, binds);
}

bool clsInsuPxData::MakePartPointRecordSetByPart(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                                 int intPart) const {
    // Lists only points with a link row whose Part equals intPart, in the same order as
    // MakePartPointRecordSet.
    return RefLookup::openList(
        cnCon, rsTarget,
        QStringLiteral("SELECT InsuPoint.PointName AS PointName, InsuKeongHeol2Point.Part AS Part "
                       "FROM InsuPoint, InsuKeongHeol2Point "
                       "WHERE InsuPoint.Point_PK=InsuKeongHeol2Point.PointNo AND (Part=?) "
                       "ORDER BY InsuPoint.PointName, InsuPoint.Point_PK, "
                       "InsuKeongHeol2Point.rowid"),
        {intPart});
}

// Every %1 is filled with the same table name, and the binds follow the two ? marks in order:
// category, then disease code. DISTINCT leaves one row per name and code even when several link
// rows point at the same point.
bool clsInsuPxData::SpecialPoints(QSqlDatabase cnCon, QSqlQuery& rsTarget, const QString& table,
                                  int intCatagory, const QString& strDxCode) {
    // The table name is one of two fixed names, never caller text.
    const QString sql =
        QStringLiteral("SELECT DISTINCT InsuPoint.PointName AS PointName, "
                       "InsuPoint.PointCode AS PointCode "
                       "FROM InsuPoint INNER JOIN %1 ON InsuPoint.Point_PK = %1.PointNo "
                       "WHERE %1.Id = ? AND %1.DxCode = ? "
                       "ORDER BY InsuPoint.PointName, InsuPoint.PointCode")
            .arg(table);
    return RefLookup::openList(cnCon, rsTarget, sql, {intCatagory, strDxCode});
}

bool clsInsuPxData::MakeSpecialPointRecordSet(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                              int intCatagory, const QString& strDxCode) const {
    // Reads the old link table; MakeSpecialPointRecordSetAfter20010704 runs the same statement on
    // InsuDisease2Point.
    return SpecialPoints(cnCon, rsTarget, QStringLiteral("InsuDisease2PointOld"), intCatagory,
                         strDxCode);
}

bool clsInsuPxData::MakeSpecialPointRecordSetAfter20010704(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                                           int intCatagory,
                                                           const QString& strDxCode) const {
    return SpecialPoints(cnCon, rsTarget, QStringLiteral("InsuDisease2Point"), intCatagory,
                         strDxCode);
}

bool clsInsuPxData::MakeInsuBasePxListForDxCode(QSqlDatabase cnCon, QSqlQuery& rsTarget,
                                                const QString& strDxCode) const {
    // Ordering by the link table's rowid first lists prescriptions in the link table's order for
    // that disease, not by code.
    return RefLookup::openList(
        cnCon, rsTarget,
        QStringLiteral("SELECT InsuPx.PxCode AS PxCode, InsuPx.PxName AS PxName "
                       "FROM InsuPx INNER JOIN InsuDisease2Px "
                       "ON InsuPx.PxCode = InsuDisease2Px.PxCode "
                       "WHERE InsuDisease2Px.DxCode = ? "
                       "ORDER BY InsuDisease2Px.rowid, InsuPx.rowid"),
        {strDxCode});
}

bool clsInsuPxData::MakeInsuBasePxList(QSqlDatabase cnCon, QSqlQuery& rsTarget) const {
    // Only rows with IsDrug=1 are listed. rowid after PxCode fixes the order of rows that share a
    // code.
    return RefLookup::openList(
        cnCon, rsTarget,
        QStringLiteral("SELECT PxCode, PxName FROM InsuPx WHERE IsDrug=1 ORDER BY PxCode, rowid"));
}

bool clsInsuPxData::MakeInsuTreatMaterialList(QSqlDatabase cnCon, QSqlQuery& rsTarget) const {
    // Lists every column. A code with several periods appears once per period, earliest start
    // first.
    return RefLookup::openList(
        cnCon, rsTarget,
        QStringLiteral("SELECT * FROM TreatMaterial ORDER BY CODE, STARTDATE, ENDDATE, rowid"));
}

// ---------------------------------------------------------------------------------------------
// Single-value lookups

int clsInsuPxData::GetInsuPxVersion(QSqlDatabase cnCon, QString& strVersion) const {
    // Returns -1 both for no row and for a failed read. 0 means a version was read, though that
    // version may itself be empty text.
    strVersion.clear();
    QSqlRecord row;
    if (RefLookup::first(cnCon, QStringLiteral("SELECT VERSION FROM VERSION ORDER BY rowid"), {},
                         row) != Outcome::Row)
        return -1;
    strVersion = RefLookup::text(row, QStringLiteral("VERSION"));
    return 0;
}

// Only whether a row exists matters; the row itself is not used.
int clsInsuPxData::ExistDxCode(QSqlDatabase cnCon, const QString& strDxCode) const {
    QSqlRecord row;
    return statusOf(RefLookup::first(
        cnCon, QStringLiteral("SELECT DxCode FROM InsuDisease WHERE DxCode=? ORDER BY rowid"),
        {strDxCode}, row));
}

int clsInsuPxData::GetDxCodeByName(QSqlDatabase cnCon, const QString& strName, QString& strCode,
                                   QString& strHanja, bool& bInvalidInsu,
                                   QString& strKwaMok) const {
    // Only the code and hanja are cleared. bInvalidInsu and strKwaMok keep the caller's values
    // unless a row is found.
    strCode.clear();
    strHanja.clear();
    QSqlRecord row;
    const Outcome o = RefLookup::first(
        cnCon,
        QStringLiteral("SELECT DxCode, DxNameHanJa, IsInvalidInsu, JinRyoKwaMok FROM InsuDisease "
                       "WHERE DxName=? ORDER BY rowid"),
        {strName}, row);
    if (o == Outcome::Row) {
        strCode = RefLookup::text(row, QStringLiteral("DxCode"));
        strHanja = RefLookup::text(row, QStringLiteral("DxNameHanJa"));
        bInvalidInsu = SqlUtil::flag(SqlUtil::field(row, QStringLiteral("IsInvalidInsu")));
        strKwaMok = RefLookup::text(row, QStringLiteral("JinRyoKwaMok"));
    }
    return statusOf(o);
}

int clsInsuPxData::GetDxNameByCode(QSqlDatabase cnCon, const QString& strCode,
                                   QString& strName) const {
    // Cleared first, so it is empty on NoRow and on DbError.
    strName.clear();
    QSqlRecord row;
    const Outcome o = RefLookup::first(
        cnCon, QStringLiteral("SELECT DxName FROM InsuDisease WHERE DxCode=? ORDER BY rowid"),
        {strCode}, row);
    if (o == Outcome::Row)
        strName = RefLookup::text(row, QStringLiteral("DxName"));
    return statusOf(o);
}

int clsInsuPxData::GetDxCodeKwaMokByName(QSqlDatabase cnCon, const QString& strName,
                                         QString& strCode, QString& strKwaMok,
                                         QString* strKwaMokDisplay) const {
    // Cleared up front so the display text is empty on every early return.
    if (strKwaMokDisplay)
        strKwaMokDisplay->clear();
    // A one-use reader: its kept answers end with this call.
    DiseaseCodeReader reader(cnCon);
    // On NoRow or DbError, strCode and strKwaMok hold whatever CodeOf handed back, and the display
    // stays empty.
    if (const int status = reader.CodeOf(strName, strCode, strKwaMok); status != Found)
        return status;
    // The display text is what SearchKwaMok finds for strKwaMok in the list that SetupKwaMok
    // fills. Found is returned whatever that search yields.
    clsSangHaeTugJung lists;
    GridArray kwaMok;
    lists.SetupKwaMok(kwaMok);
    QString display;
    lists.SearchKwaMok(strKwaMok, kwaMok, &display);
    if (strKwaMokDisplay)
        *strKwaMokDisplay = display;
    return Found;
}

// Only whether a row exists decides the status.
int clsInsuPxData::ExistPointCode(QSqlDatabase cnCon, const QString& strPointCode) const {
    QSqlRecord row;
    return statusOf(RefLookup::first(
        cnCon,
        QStringLiteral("SELECT PointCode FROM InsuPoint WHERE PointCode=? ORDER BY Point_PK"),
        {strPointCode}, row));
}

int clsInsuPxData::GetPointCodeByName(QSqlDatabase cnCon, const QString& strName,
                                      QString& strCode) const {
    // The reader is dropped on return, so each call prepares the statement again.
    PointCodeReader reader(cnCon);
    return reader.CodeOf(strName, strCode);
}

int clsInsuPxData::GetPointNameByCode(QSqlDatabase cnCon, const QString& strCode,
                                      QString& strName) const {
    // Cleared first, so it is empty on NoRow and on DbError.
    strName.clear();
    QSqlRecord row;
    const Outcome o = RefLookup::first(
        cnCon,
        QStringLiteral("SELECT PointName FROM InsuPoint WHERE PointCode=? ORDER BY Point_PK"),
        {strCode}, row);
    if (o == Outcome::Row)
        strName = RefLookup::text(row, QStringLiteral("PointName"));
    return statusOf(o);
}

int clsInsuPxData::GetPointCodeSerialByNameSerial(QSqlDatabase cnCon, const QString& strNameSerial,
                                                  QString& strCodeSerial) const {
    // One reader serves every piece of the list, so a name that repeats in the list is read from
    // the database only once.
    PointCodeReader reader(cnCon);
    return reader.CodeSerialOf(strNameSerial, strCodeSerial);
}

// ---------------------------------------------------------------------------------------------
// Forms prepared once

namespace {

// The first point in key order counts.
const QString kPointCodeByName =
    QStringLiteral("SELECT PointCode FROM InsuPoint WHERE PointName=? ORDER BY Point_PK LIMIT 1");
// Column positions of kPointCodeByName's SELECT list. pcColumns, 1, is how many columns are
// copied.
enum PointCodeColumn { pcPointCode, pcColumns };

// LIMIT 1 with ORDER BY rowid takes the disease with that name that has the lowest rowid.
const QString kDiseaseCodeByName = QStringLiteral(
    "SELECT DxCode, JinRyoKwaMok FROM InsuDisease WHERE DxName=? ORDER BY rowid LIMIT 1");
// Positions match the SELECT list: 0 is DxCode, 1 is JinRyoKwaMok, and dcColumns is 2.
enum DiseaseCodeColumn { dcDxCode, dcJinRyoKwaMok, dcColumns };

} // namespace

clsInsuPxData::PointCodeReader::PointCodeReader(QSqlDatabase cnCon)
    : m_lookup(cnCon, kPointCodeByName, pcColumns) {}

int clsInsuPxData::PointCodeReader::CodeOf(const QString& strName, QString& strCode) {
    Entry e;
    // The name is the key of the kept answers. A name read before is answered from memory, while a
    // failed read is not kept, so that name is tried again on the next call.
    const bool answered = m_lookup.answer(
        strName, {},
        [](const QVariantList& values) {
            // Called only when a row was found. No row gives the default Entry that KeptLookup
            // makes.
            return Entry{Found, SqlUtil::text(values[pcPointCode])};
        },
        e);
    strCode = e.code;
    // strCode is set from the entry even on failure, and the status then says which case applied.
    return answered ? e.status : DbError;
}

int clsInsuPxData::PointCodeReader::CodeSerialOf(const QString& strNameSerial,
                                                 QString& strCodeSerial) {
    strCodeSerial.clear();
    // An empty list returns Found with empty output, without any lookup.
    if (strNameSerial.isEmpty())
        return Found;
    int result = Found;
    bool anyFailure = false;
    // For example, "A, B" splits into "A" and " B", which are trimmed to A and B, and their codes
    // are joined with no separator. An empty piece, as from "A,,B", is looked up as empty text.
    for (const QString& piece : strNameSerial.split(QLatin1Char(','))) {
        QString code;
        result = CodeOf(RefLookup::trimBlanks(piece), code);
        if (result == Found)
            strCodeSerial += code;
        else if (result == DbError)
            anyFailure = true;
    }
    // Any DbError decides the result. Otherwise the result is the last piece's: for "A,X,B" where
    // X has no row, the result is Found and only the codes of A and B are joined.
    return anyFailure ? DbError : result;
}

clsInsuPxData::DiseaseCodeReader::DiseaseCodeReader(QSqlDatabase cnCon)
    : m_lookup(cnCon, kDiseaseCodeByName, dcColumns) {}

int clsInsuPxData::DiseaseCodeReader::CodeOf(const QString& strName, QString& strCode,
                                             QString& strKwaMok) {
    Entry e;
    // Caches like PointCodeReader::CodeOf, with the disease name as the key and both columns kept
    // in the entry.
    const bool answered = m_lookup.answer(
        strName, {},
        [](const QVariantList& values) {
            return Entry{Found, SqlUtil::text(values[dcDxCode]),
                         SqlUtil::text(values[dcJinRyoKwaMok])};
        },
        e);
    // Both outputs are set from the entry even on failure, and the status then says which case
    // applied.
    strCode = e.code;
    strKwaMok = e.kwaMok;
    return answered ? e.status : DbError;
}

int clsInsuPxData::GetPointCodePartByName(QSqlDatabase cnCon, const QString& strName,
                                          QString& strCode, QString& strPart) const {
    strCode.clear();
    strPart.clear();
    QSqlRecord row;
    // The join matches the point name to 경혈, not Point_PK. Because it is a LEFT OUTER JOIN, a
    // point with no link row still yields a row whose 구분 is Null, and strPart is then empty.
    const Outcome o = RefLookup::first(
        cnCon,
        QStringLiteral("SELECT InsuPoint.PointName AS PointName, InsuPoint.PointCode AS PointCode, "
                       "InsuKeongHeol2Point.구분 AS 구분 "
                       "FROM InsuPoint LEFT OUTER JOIN InsuKeongHeol2Point "
                       "ON InsuPoint.PointName = InsuKeongHeol2Point.경혈 "
                       "WHERE (InsuPoint.PointName = ?) "
                       "ORDER BY InsuPoint.Point_PK, InsuKeongHeol2Point.rowid"),
        {strName}, row);
    // Both code and part come from the first row, ordered by Point_PK and then by link rowid.
    if (o == Outcome::Row) {
        strCode = RefLookup::text(row, QStringLiteral("PointCode"));
        strPart = RefLookup::text(row, QStringLiteral("구분"));
    }
    return statusOf(o);
}

// No row and a failed read both give false.
bool clsInsuPxData::ExistPxCode(QSqlDatabase cnCon, const QString& strPxCode) const {
    QSqlRecord row;
    return RefLookup::first(
               cnCon, QStringLiteral("SELECT PxCode FROM InsuPx WHERE PxCode=? ORDER BY rowid"),
               {strPxCode}, row) == Outcome::Row;
}

bool clsInsuPxData::GetPxCodeByName(QSqlDatabase cnCon, const QString& strName,
                                    QString& strCode) const {
    // strCode is empty whenever false is returned.
    strCode.clear();
    QSqlRecord row;
    if (RefLookup::first(cnCon,
                         QStringLiteral("SELECT PxCode FROM InsuPx WHERE PxName=? ORDER BY rowid"),
                         {strName}, row) != Outcome::Row)
        return false;
    strCode = RefLookup::text(row, QStringLiteral("PxCode"));
    return true;
}

bool clsInsuPxData::GetPxNameByCode(QSqlDatabase cnCon, const QString& strCode,
                                    QString& strName) const {
    // strName is empty whenever false is returned.
    strName.clear();
    QSqlRecord row;
    if (RefLookup::first(cnCon,
                         QStringLiteral("SELECT PxName FROM InsuPx WHERE PxCode=? ORDER BY rowid"),
                         {strCode}, row) != Outcome::Row)
        return false;
    strName = RefLookup::text(row, QStringLiteral("PxName"));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Usability checks

bool clsInsuPxData::SixFlags(QSqlDatabase cnCon, const QString& sql, const QString& strDxCode,
                             bool& lAnWa, bool& lBiGang, bool& lBokGang, bool& lKwanJeol,
                             bool& lChukChu, bool& lTuJa) {
    // All six flags are cleared before the read, so they are all false on no row or on failure.
    lAnWa = lBiGang = lBokGang = lKwanJeol = lChukChu = lTuJa = false;
    QSqlRecord row;
    // sql must select the six flag columns by these names and have exactly one ? for the disease
    // code.
    if (RefLookup::first(cnCon, sql, {strDxCode}, row) != Outcome::Row)
        return false;
    auto flag = [&row](const char* column) {
        return SqlUtil::flag(SqlUtil::field(row, QString::fromLatin1(column)));
    };
    lAnWa = flag("AnWa");
    lBiGang = flag("BiGang");
    lBokGang = flag("BokGang");
    lKwanJeol = flag("KwanJeol");
    lChukChu = flag("ChukChu");
    lTuJa = flag("TuJa");
    return true;
}

bool clsInsuPxData::GetUsablePoint(QSqlDatabase cnCon, const QString& strDxCode, bool& lAnWa,
                                   bool& lBiGang, bool& lBokGang, bool& lKwanJeol, bool& lChukChu,
                                   bool& lTuJa) const {
    return SixFlags(cnCon,
                    QStringLiteral("SELECT AnWa, BiGang, BokGang, KwanJeol, ChukChu, TuJa "
                                   "FROM InsuDisease WHERE DxCode=? ORDER BY rowid"),
                    strDxCode, lAnWa, lBiGang, lBokGang, lKwanJeol, lChukChu, lTuJa);
}

bool clsInsuPxData::GetUsablePointOld(QSqlDatabase cnCon, const QString& strDxCode, bool& lAnWa,
                                      bool& lBiGang, bool& lBokGang, bool& lKwanJeol,
                                      bool& lChukChu, bool& lTuJa) const {
    return SixFlags(cnCon,
                    QStringLiteral("SELECT AnWa, BiGang, BokGang, KwanJeol, ChukChu, TuJa "
                                   "FROM InsuDiseaseOld WHERE DxCode=? ORDER BY rowid"),
                    strDxCode, lAnWa, lBiGang, lBokGang, lKwanJeol, lChukChu, lTuJa);
}

bool clsInsuPxData::UsablePoint(QSqlDatabase cnCon, const QString& table, const QString& strDxCode,
                                int intCatagory, const QString& strPointName,
                                QString& strPointCode) {
    strPointCode.clear();
    // Categories 1 and 2 hold points that every disease may use.
    const bool byDisease = intCatagory != 1 && intCatagory != 2;
    // The table name fills every %1. Each appended piece gets its own arg call because arg applies
    // only to the string it is called on.
    QString sql = QStringLiteral("SELECT InsuPoint.PointCode AS PointCode FROM InsuPoint, %1 "
                                 "WHERE InsuPoint.Point_PK=%1.PointNo "
                                 "AND %1.Id=? ")
                      .arg(table);
    // Binds follow the ? marks in order: category 3 gives {3, strDxCode, strPointName}, and
    // category 1 gives {1, strPointName}.
    QVariantList binds{intCatagory};
    if (byDisease) {
        sql += QStringLiteral("AND %1.DxCode=? ").arg(table);
        binds << strDxCode;
    }
    sql += QStringLiteral("AND InsuPoint.PointName=? ORDER BY InsuPoint.Point_PK, %1.rowid")
               .arg(table);
    binds << strPointName;
    QSqlRecord row;
    // The code comes from the first match by Point_PK, then link rowid. No row and a failed read
    // both return false.
    if (RefLookup::first(cnCon, sql, binds, row) != Outcome::Row)
        return false;
    strPointCode = RefLookup::text(row, QStringLiteral("PointCode"));
    return true;
}

bool clsInsuPxData::IsUsablePoint(QSqlDatabase cnCon, const QString& strDxCode, int intCatagory,
                                  const QString& strPointName, QString& strPointCode) const {
    return UsablePoint(cnCon, QStringLiteral("InsuDisease2Point"), strDxCode, intCatagory,
                       strPointName, strPointCode);
}

bool clsInsuPxData::IsUsablePointOld(QSqlDatabase cnCon, const QString& strDxCode, int intCatagory,
                                     const QString& strPointName, QString& strPointCode) const {
    return UsablePoint(cnCon, QStringLiteral("InsuDisease2PointOld"), strDxCode, intCatagory,
                       strPointName, strPointCode);
}

bool clsInsuPxData::IsUsablePx(QSqlDatabase cnCon, const QString& strDxCode,
                               const QString& strPxCode) const {
    QSqlRecord row;
    // True only when the prescription is linked to that disease code; LIMIT 1 because only
    // existence counts.
    return RefLookup::first(cnCon,
                            QStringLiteral("SELECT InsuPx.PxName FROM InsuPx, InsuDisease2Px "
                                           "WHERE InsuPx.PxCode=InsuDisease2Px.PxCode "
                                           "AND InsuDisease2Px.DxCode=? AND InsuPx.PxCode=? "
                                           "LIMIT 1"),
                            {strDxCode, strPxCode}, row) == Outcome::Row;
}

bool clsInsuPxData::UsedPxInAllDisease(QSqlDatabase cnCon, const QString& strPxCode) const {
    QSqlRecord row;
    // True when any disease links this prescription code.
    return RefLookup::first(
               cnCon, QStringLiteral("SELECT PxCode FROM InsuDisease2Px WHERE PxCode=? LIMIT 1"),
               {strPxCode}, row) == Outcome::Row;
}

bool clsInsuPxData::UsedPxInDisease(QSqlDatabase cnCon, const QString& strPxCode,
                                    const QString& strDxCode) const {
    QSqlRecord row;
    return RefLookup::first(cnCon,
                            QStringLiteral("SELECT PxCode FROM InsuDisease2Px "
                                           "WHERE PxCode=? AND DxCode=? LIMIT 1"),
                            {strPxCode, strDxCode}, row) == Outcome::Row;
}

// ---------------------------------------------------------------------------------------------
// Prices valid on a date

bool clsInsuPxData::GetInsuPxMoneyByCodeDate(QSqlDatabase cnCon, const QString& strCode,
                                             const QDate& dTxDate, float& sglMoney) const {
    // A one-use reader that returns true only on Found. A price row with a Null TxMoney still
    // returns true, with sglMoney set to -1.
    return DatedPriceReader(cnCon, PriceList::Px, dTxDate).PriceOf(strCode, sglMoney) == Found;
}

bool clsInsuPxData::GetInsuYakMoneyByCodeDate(QSqlDatabase cnCon, const QString& strCode,
                                              const QDate& dTxDate, float& sglMoney) const {
    return DatedPriceReader(cnCon, PriceList::Drug, dTxDate).PriceOf(strCode, sglMoney) == Found;
}

bool clsInsuPxData::Get100BoninMoneyByCodeDate(QSqlDatabase cnCon, const QString& strCode,
                                               const QDate& dTxDate, float& sglMoney) const {
    return DatedPriceReader(cnCon, PriceList::Bonin100, dTxDate).PriceOf(strCode, sglMoney) ==
           Found;
}

namespace {

// The first price in key order whose period (its first and its last day included) holds the day.
QString datedPriceSql(clsInsuPxData::PriceList list) {
    // Px reads InsuSanjung and Drug reads InsuYakSanjung. Any other list, Bonin100 included, reads
    // SemiInsuSanjung.
    const char* table = list == clsInsuPxData::PriceList::Px     ? "InsuSanjung"
                        : list == clsInsuPxData::PriceList::Drug ? "InsuYakSanjung"
                                                                 : "SemiInsuSanjung";
    // The code binds first and the day second, matching KeptLookup's order of key followed by
    // extra binds.
    return QStringLiteral("SELECT TxMoney FROM %1 WHERE Code=? AND (? BETWEEN StartDate AND "
                          "EndDate) ORDER BY rowid LIMIT 1")
        .arg(QLatin1String(table));
}
enum DatedPriceColumn { dpTxMoney, dpColumns };

} // namespace

// The day is fixed for the reader's lifetime, so keeping prices keyed by code alone is enough.
clsInsuPxData::DatedPriceReader::DatedPriceReader(QSqlDatabase cnCon, PriceList list,
                                                  const QDate& dTxDate)
    : m_lookup(cnCon, datedPriceSql(list), dpColumns), m_day{SqlUtil::dateText(dTxDate)} {}

int clsInsuPxData::DatedPriceReader::PriceOf(const QString& strCode, float& sglMoney) {
    Entry e;
    const bool answered = m_lookup.answer(
        strCode, m_day,
        [](const QVariantList& values) {
            // The money stays -1 when TxMoney is Null or not a finite number, because readSingle
            // then leaves it unchanged.
            Entry found{Found, -1};
            RefLookup::readSingle(values[dpTxMoney], found.money);
            return found;
        },
        e);
    // On no row or failure, sglMoney gets the default Entry's money.
    sglMoney = e.money;
    return answered ? e.status : DbError;
}

int clsInsuPxData::GetInsuTreatMaterialMoneyByCodeDate(QSqlDatabase cnCon, const QString& strCode,
                                                       const QDate& dTxDate, QString& strName,
                                                       float& sglMoney) const {
    // Both outputs are reset first. Returns -1 on failure, 0 on no row and 1 when found.
    strName.clear();
    sglMoney = 0;
    QSqlRecord row;
    const Outcome o =
        RefLookup::first(cnCon,
                         QStringLiteral("SELECT TxMoney, Name FROM TreatMaterial WHERE CODE=? "
                                        "AND (? BETWEEN STARTDATE AND ENDDATE) ORDER BY rowid"),
                         {strCode, SqlUtil::dateText(dTxDate)}, row);
    // The first period holding the day, by rowid, decides the price.
    if (o == Outcome::Failed)
        return -1;
    if (o == Outcome::NoRow)
        return 0;
    // A Null or non-numeric TxMoney leaves sglMoney at 0 but still returns 1, with the name read
    // as usual.
    RefLookup::readSingle(SqlUtil::field(row, QStringLiteral("TxMoney")), sglMoney);
    strName = RefLookup::text(row, QStringLiteral("Name"));
    return 1;
}
