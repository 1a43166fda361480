/*
 * Implements clsInsuUsPxData on top of RefLookup: extract lookups and base prescription lines read
 * the fee schedule on modGlobal::cnInsuPx, clinic prescriptions read and write
 * modGlobal::cnInsuUsPx. Every lookup's RefLookup outcome is mapped to this class's 0/1/-1 codes,
 * and the name checks to 1/0/-1. USER_GetPxDefi converts the serial text, reads the master row
 * through a PxBasicInfoReader, and only then fills the extract list through ExtractLines.
 * USER_AppendNewUserDrug writes the master row and then its lines inside one SqlTransaction, and
 * commits only when every step has succeeded.
 */
#include "clsInsuUsPxData.h"

#include "RefLookup.h"
#include "clsInsuPxData.h"
#include "platform/EdiError.h"
#include "platform/Services.h"
#include "platform/SqlTransaction.h"
#include "platform/SqlUtil.h"
#include "startup/modGlobal.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <charconv>
#include <cmath>
#include <limits>

namespace {
using Outcome = RefLookup::Outcome;

// Lookup results of this class.
constexpr int kFound = 0;
constexpr int kNone = 1;
constexpr int kFailed = -1;

// Row gives 0 and NoRow gives 1; Failed, or any value outside the enum, leaves the switch and
// gives -1.
int lookupResult(Outcome o) {
    switch (o) {
    case Outcome::Row:
        return kFound;
    case Outcome::NoRow:
        return kNone;
    case Outcome::Failed:
        break;
    }
    return kFailed;
}

// For the name checks a found row means the name is taken (1), no row means it is free (0), and
// anything else gives -1.
int nameCheckResult(Outcome o) {
    switch (o) {
    case Outcome::Row:
        return 1;
    case Outcome::NoRow:
        return 0;
    case Outcome::Failed:
        break;
    }
    return -1;
}

// The decimal text of a single-precision amount with a point, as short as names the same float
// (0.1f is written 0.1, not 0.100000001490116).
bool singleText(const QVariant& v, QString& out) {
    float f = 0;
    if (!RefLookup::readSingle(v, f))
        return false;
    char buf[64];
    // Without a format argument, std::to_chars writes the shortest text that reads back as the
    // same float, so storing that text keeps the value the user saw; 64 characters leave room for
    // any float.
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    if (res.ec != std::errc())
        return false;
    out = QString::fromLatin1(buf, res.ptr - buf);
    return true;
}

// A serial given as text, converted as the clinic product converts text to a whole number:
// blanks around it allowed, fractions rounded half to even; anything else is no number.
qint32 serialFromText(const QString& text) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // nearbyint rounds under the current rounding mode, which by default is half to even: " 2.5 "
    // gives 2 and "3.5" gives 4. The range test comes before the cast because converting an
    // out-of-range double to qint32 is undefined.
    const double r = std::nearbyint(d);
    if (!ok || !std::isfinite(d) || r < std::numeric_limits<qint32>::min() ||
        r > std::numeric_limits<qint32>::max())
        throw ConversionError(
            QStringLiteral("The prescription serial \"%1\" is not a number.").arg(text));
    return static_cast<qint32>(r);
}
} // namespace

// mid(1, 4) yields fewer characters for a short code, or none: "C7" reads 7 and "C" reads 0. Four
// digits at most cannot overflow qint32.
qint32 clsInsuUsPxData::SerialOfCode(const QString& strInsuCode) {
    const QString digits = strInsuCode.mid(1, 4);
    qsizetype i = 0;
    // Leading blanks are skipped, so "C  12" reads 12; a blank after a digit ends the number.
    while (i < digits.size() && digits.at(i) == QLatin1Char(' '))
        ++i;
    qint32 serial = 0;
    for (;
         i < digits.size() && digits.at(i) >= QLatin1Char('0') && digits.at(i) <= QLatin1Char('9');
         ++i)
        serial = serial * 10 + (digits.at(i).unicode() - u'0');
    return serial;
}

bool clsInsuUsPxData::MakeInsuUsPxList(QSqlDatabase /*cnCon*/, QSqlQuery& rsTarget,
                                       bool bIncludeHidden) const {
    if (bIncludeHidden)
        return RefLookup::openList(modGlobal::cnInsuUsPx, rsTarget,
                                   QStringLiteral("SELECT * FROM UsPxMaster ORDER BY UsPxSerial"));
    // Invisible is bound as 0, so this list holds only rows whose Invisible is 0; a Null Invisible
    // does not match either.
    return RefLookup::openList(
        modGlobal::cnInsuUsPx, rsTarget,
        QStringLiteral("SELECT * FROM UsPxMaster WHERE Invisible=? ORDER BY UsPxSerial"), {0});
}

int clsInsuUsPxData::BASE_GetExMoney(const QString& strExCode, const QDate& /*dPxDate*/,
                                     float& sglTxMoney) const {
    sglTxMoney = -1;
    QSqlRecord row;
    // ORDER BY rowid makes the first stored row count when ExCode repeats; the same holds for the
    // ratio and name lookups below.
    const Outcome o = RefLookup::first(
        modGlobal::cnInsuPx,
        QStringLiteral("SELECT ExDanga FROM InsuYakEx WHERE ExCode=? ORDER BY rowid"), {strExCode},
        row);
    if (o == Outcome::Row)
        RefLookup::readSingle(SqlUtil::field(row, QStringLiteral("ExDanga")), sglTxMoney);
    return lookupResult(o);
}

int clsInsuUsPxData::BASE_GetExRatio(const QString& strExCode, const QDate& /*dPxDate*/,
                                     float& sglRatio) const {
    sglRatio = 1;
    QSqlRecord row;
    const Outcome o = RefLookup::first(
        modGlobal::cnInsuPx,
        QStringLiteral("SELECT ExRatio FROM InsuYakEx WHERE ExCode=? ORDER BY rowid"), {strExCode},
        row);
    if (o == Outcome::Row)
        RefLookup::readSingle(SqlUtil::field(row, QStringLiteral("ExRatio")), sglRatio);
    return lookupResult(o);
}

int clsInsuUsPxData::BASE_GetExName(const QString& strExCode, QString& strExName) const {
    strExName.clear();
    QSqlRecord row;
    const Outcome o = RefLookup::first(
        modGlobal::cnInsuPx,
        QStringLiteral("SELECT ExName FROM InsuYakEx WHERE ExCode=? ORDER BY rowid"), {strExCode},
        row);
    if (o == Outcome::Row)
        strExName = RefLookup::text(row, QStringLiteral("ExName"));
    return lookupResult(o);
}

int clsInsuUsPxData::ExtractLines(QSqlDatabase cn, const QString& sql, const QVariant& key,
                                  GridArray& xTarget) {
    // The list is reset to no rows and three columns before the query, so no row or a failure
    // leaves an empty list.
    xTarget.redim(0, 3);
    QList<QSqlRecord> rows;
    const Outcome o = RefLookup::all(cn, sql, {key}, rows);
    for (const QSqlRecord& r : rows) {
        // Rows are appended in the statement's order, so row 0 is the first line by SortOrder.
        const int i = xTarget.appendRow();
        // Cells as the database returns them; a Null stays Null.
        for (int col = 0; col < 3; ++col) {
            // Cells are read by position, so each statement passed in must select ExCode, ExName,
            // ILTu in that order.
            const QVariant v = r.value(col);
            xTarget.setValue(i, col, SqlUtil::isNull(v) ? QVariant() : v);
        }
    }
    return lookupResult(o);
}

int clsInsuUsPxData::BASE_GetBasePxDefi(const QString& strPxCode, GridArray& xTarget) const {
    return ExtractLines(modGlobal::cnInsuPx,
                        QStringLiteral("SELECT ExCode, ExName, ILTu FROM InsuYakBaseDefi "
                                       "WHERE CODE=? ORDER BY SortOrder, rowid"),
                        strPxCode, xTarget);
}

int clsInsuUsPxData::USER_GetPxDefi(const QString& lngUsPxSerial, QString& strUsPxName,
                                    qint32& lngTxMoney, QString& strGubun, QString& strBasePxCode,
                                    QString& strBasePxName, GridArray& xTarget) const {
    // A non-numeric serial throws here, before any output or xTarget has been touched.
    const qint32 serial = serialFromText(lngUsPxSerial);
    const int master = USER_GetPxBasicInfo(serial, strUsPxName, lngTxMoney, strGubun, strBasePxCode,
                                           strBasePxName);
    // No row (1) or a failure (-1) returns at once and leaves xTarget as the caller passed it.
    if (master != kFound)
        return master;
    return ExtractLines(modGlobal::cnInsuUsPx,
                        QStringLiteral("SELECT ExCode, ExName, ILTu FROM UsPxDefi "
                                       "WHERE UsPxSerial=? ORDER BY SortOrder, rowid"),
                        serial, xTarget);
}

namespace {

const QString kPxBasicInfoBySerial = QStringLiteral(
    "SELECT UsPxName, TxMoney, Gubun, BasePxCode FROM UsPxMaster WHERE UsPxSerial=?");
// The enum values index the selected values and must follow the SELECT's column order; pxColumns
// (4) is the column count given to the lookup.
enum PxBasicInfoColumn { pxName, pxTxMoney, pxGubun, pxBasePxCode, pxColumns };

} // namespace

clsInsuUsPxData::PxBasicInfoReader::PxBasicInfoReader(QSqlDatabase cnCon)
    : m_lookup(cnCon, kPxBasicInfoBySerial, pxColumns) {}

// The answer is kept by serial; the builder sets status 0, so an answer without a row keeps
// Entry's default status 1.
int clsInsuUsPxData::PxBasicInfoReader::Read(qint32 lngUsPxSerial, PxBasicInfo& info) {
    Entry entry;
    const bool read = m_lookup.answer(
        lngUsPxSerial, {},
        [](const QVariantList& values) {
            Entry e;
            e.status = kFound;
            e.info.name = SqlUtil::text(values[pxName]);
            qint32 money = 0;
            // When TxMoney cannot be read as a whole number, txMoney stays empty rather than 0.
            if (RefLookup::readLong(values[pxTxMoney], money))
                e.info.txMoney = money;
            e.info.gubun = SqlUtil::text(values[pxGubun]);
            e.info.basePxCode = SqlUtil::text(values[pxBasePxCode]);
            return e;
        },
        entry);
    // info is assigned in every case, so a failed read hands back an empty PxBasicInfo.
    info = entry.info;
    return read ? entry.status : kFailed;
}

int clsInsuUsPxData::USER_GetPxBasicInfo(qint32 lngUsPxSerial, QString& strUsPxName,
                                         qint32& lngTxMoney, QString& strGubun,
                                         QString& strBasePxCode, QString& strBasePxName) const {
    PxBasicInfo info;
    // A reader built for this call only, so no answer is kept from one call to the next.
    const int result = PxBasicInfoReader(modGlobal::cnInsuUsPx).Read(lngUsPxSerial, info);
    if (result != kFound)
        return result;
    strUsPxName = info.name;
    // An empty txMoney leaves lngTxMoney as the caller held it.
    if (info.txMoney)
        lngTxMoney = *info.txMoney;
    strGubun = info.gubun;
    strBasePxCode = info.basePxCode;
    if (RefLookup::trimBlanks(strBasePxCode).isEmpty())
        strBasePxName.clear();
    else
        clsInsuPxData().GetPxNameByCode(modGlobal::cnInsuPx, strBasePxCode, strBasePxName);
    return kFound;
}

int clsInsuUsPxData::USER_NewUsPxName(const QString& strUsPxName) const {
    // The clinic table is checked only when the fee schedule check returns 0: a 1 or -1 from the
    // schedule is returned unchanged.
    const int base = BASE_ExistUsPxName(strUsPxName);
    if (base != 0)
        return base;
    return USER_ExistUsPxName(strUsPxName);
}

int clsInsuUsPxData::BASE_ExistUsPxName(const QString& strUsPxName) const {
    QSqlRecord row;
    return nameCheckResult(RefLookup::first(
        modGlobal::cnInsuPx,
        QStringLiteral("SELECT PxCode, PxName FROM InsuPx WHERE IsDrug=1 AND PxName=? LIMIT 1"),
        {strUsPxName}, row));
}

int clsInsuUsPxData::USER_ExistUsPxName(const QString& strUsPxName) const {
    QSqlRecord row;
    return nameCheckResult(RefLookup::first(
        modGlobal::cnInsuUsPx,
        QStringLiteral("SELECT UsPxSerial, UsPxName FROM UsPxMaster WHERE UsPxName=? LIMIT 1"),
        {strUsPxName}, row));
}

bool clsInsuUsPxData::USER_UsedExInMemory(const QString& strExName, const GridArray& xTest) const {
    // Rows 0 through upperRow are compared with an exact, case-sensitive QString comparison.
    for (int i = 0; i <= xTest.upperRow(); ++i)
        if (xTest.text(i, 1) == strExName)
            return true;
    return false;
}

bool clsInsuUsPxData::USER_AppendNewUserDrug(const QString& strPxName, const QString& strGubun,
                                             qint32 lngTxMoney, const QString& strBasePxCode,
                                             const QString& strNote,
                                             const GridArray& xDetailInfo) const {
    QSqlDatabase cn = modGlobal::cnInsuUsPx;
    // Every return before commit leaves the transaction uncommitted, so a partial prescription is
    // never kept.
    SqlTransaction transaction(cn);
    if (!transaction.active())
        return false;

    QSqlQuery master(cn);
    if (!master.prepare(QStringLiteral("INSERT INTO UsPxMaster (UsPxName, TxMoney, Gubun, "
                                       "UsPxNote, BasePxCode) VALUES (?, ?, ?, ?, ?)")))
        return false;
    // The bind order must match the column list of the INSERT.
    for (const QVariant& v : QVariantList{strPxName, lngTxMoney, strGubun, strNote, strBasePxCode})
        master.addBindValue(v);
    if (!master.exec())
        return false;

    // The serial of this very row, read inside the transaction: another workstation may add a
    // prescription at the same time.
    const qint64 serial = SqlUtil::lastInsertId(master);
    // A serial of zero or below means no usable row id was returned, so no line can be linked to
    // the master row.
    if (serial <= 0) {
        Services::messages().notice(
            QStringLiteral("가감/고유 처방 관리"),
            {QStringLiteral("데이터베이스 접속에 오류가 발생했습니다. 네트워크를 확인하세요.")},
            MessageService::Icon::Information);
        return false; // the transaction rolls back
    }

    try {
        for (int i = 0; i <= xDetailInfo.upperRow(); ++i) {
            QString amount;
            // An amount that is not a number fails the whole append.
            if (!singleText(xDetailInfo.value(i, 2), amount))
                return false;
            if (!SqlUtil::exec(cn,
                               QStringLiteral("INSERT INTO UsPxDefi (UsPxSerial, ExCode, ExName, "
                                              "ILTu, SortOrder) VALUES (?, ?, ?, ?, ?)"),
                               {serial, xDetailInfo.text(i, 0), xDetailInfo.text(i, 1),
                                amount.toDouble(), i + 1}))
                return false;
        }
    } catch (const EdiError&) {
        return false; // a list narrower than three columns: nothing of the prescription stays
    }
    return transaction.commit();
}
