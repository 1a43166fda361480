#include "clsMirrun.h"

#include "clsInsuCustSelection.h"
#include "platform/ComponentRegistry.h"
#include "platform/EdiError.h"
#include "platform/SqlUtil.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <optional>

namespace {

using Sel = clsInsuCustSelection;

constexpr int kDayMapLength = 31;

// What a claim database says was claimed: its claim month and, per patient key, the days of that
// month marked in any of the patient's statements (bit d-1 for day d).
struct ClaimedDays {
    int year = 0;
    int month = 0;
    QHash<qint64, quint32> daysByPatient;
};

bool allDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The claim month of the single claim sheet; false when the sheet is missing, doubled or its
// month is no "YYYYMM" (or disagrees with the claim number stamped beside it).
bool readClaimMonth(QSqlDatabase db, ClaimedDays& out) {
    QSqlQuery q(db);
    if (!SqlUtil::select(q, QStringLiteral("SELECT 진료년월, 청구번호 FROM K010")) || !q.next())
        return false;
    const QString month = SqlUtil::text(q.value(0)).trimmed();
    const QString number = SqlUtil::text(q.value(1)).trimmed();
    if (q.next())
        return false;
    if (month.size() != 6 || !allDigits(month))
        return false;
    if (!number.isEmpty() && number.left(6) != month)
        return false;
    out.year = month.left(4).toInt();
    out.month = month.mid(4, 2).toInt();
    return out.year > 0 && out.month >= 1 && out.month <= 12;
}

// The marked days of every statement head. The visit-day map of a head is what the claim file
// K020.1 told the review agency about that statement, and every head of a claim database went
// out in its files; the staged visits (T_Alpha) kept beside them are the builder's working rows,
// copied along for reuse, not what was claimed. Both come from the same run and agree in a
// database this module made; where they could differ, the days sent are the ones a second claim
// must not repeat. A head without its patient key or with a map other than 31 marks of 0 and 1
// is not this module's: the whole file is refused rather than half read.
bool readClaimedDays(QSqlDatabase db, ClaimedDays& out) {
    QSqlQuery q(db);
    if (!SqlUtil::select(q, QStringLiteral("SELECT EDI_Customer_PK, 내원일 FROM K0201")))
        return false;
    while (q.next()) {
        const QVariant key = q.value(0);
        bool keyOk = false;
        const qint64 patient = key.toLongLong(&keyOk);
        if (SqlUtil::isNull(key) || !keyOk)
            return false;
        const QString map = SqlUtil::text(q.value(1));
        if (map.size() != kDayMapLength)
            return false;
        quint32 days = 0;
        for (int d = 0; d < kDayMapLength; ++d) {
            if (map.at(d) == QLatin1Char('1'))
                days |= 1u << d;
            else if (map.at(d) != QLatin1Char('0'))
                return false;
        }
        out.daysByPatient[patient] |= days;
    }
    return q.lastError().type() == QSqlError::NoError;
}

// Reads the claim database without creating, locking for writing or changing anything: a
// missing path is refused before SQLite could make an empty database there, and the file is
// opened read-only so no journal is ever written beside it.
std::optional<ClaimedDays> readClaimDataBase(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QSqlDatabase db = SqlUtil::openSqlite(path, nullptr, true);
    if (!db.isValid())
        return std::nullopt;
    ClaimedDays claimed;
    const bool ok = readClaimMonth(db, claimed) && readClaimedDays(db, claimed);
    SqlUtil::closeAndRemove(db);
    if (!ok)
        return std::nullopt;
    return claimed;
}

bool isClaimed(const ClaimedDays& claimed, const QVariant& txDate, const QVariant& patientKey) {
    const QDate date = SqlUtil::readDate(txDate);
    if (!date.isValid() || date.year() != claimed.year || date.month() != claimed.month)
        return false;
    bool keyOk = false;
    const qint64 patient = patientKey.toLongLong(&keyOk);
    if (SqlUtil::isNull(patientKey) || !keyOk)
        return false;
    const auto it = claimed.daysByPatient.constFind(patient);
    return it != claimed.daysByPatient.constEnd() && (*it & (1u << (date.day() - 1))) != 0;
}

} // namespace

QVariant clsMirrun::RemoveEDICustomerTxDate(GridArray& xCheckList, QString& strFileName) {
    if (xCheckList.colCount() < Sel::CheckColumns)
        throw ArgumentError(QStringLiteral("The check list has no flag column."));
    const std::optional<ClaimedDays> claimed = readClaimDataBase(strFileName);
    if (!claimed)
        return -1;
    bool any = false;
    for (int r = 0; r < xCheckList.rowCount(); ++r) {
        const bool found = isClaimed(*claimed, xCheckList.value(r, Sel::colTxDate),
                                     xCheckList.value(r, Sel::colCustomerPK));
        xCheckList.setValue(r, Sel::colClaimed, found);
        any = any || found;
    }
    return any ? 1 : 0;
}

void clsMirrun::RegisterAsDefault() {
    const QString progId = QString::fromLatin1(IMirrun::ProgId);
    if (ComponentRegistry::isRegistered(progId))
        return;
    ComponentRegistry::registerComponent<IMirrun>(
        progId, [] { return std::static_pointer_cast<IMirrun>(std::make_shared<clsMirrun>()); });
}
