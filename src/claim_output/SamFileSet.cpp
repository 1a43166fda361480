/*
 * Describes the five claim files and connects callers to the hand-over machinery of
 * HandOverStaging. WriteSet takes the hand-over for the folder first and writes only once that
 * succeeds. RecoverHandOver finishes an interrupted hand-over while holding the staging lock.
 * FindUnencodable scans the claim tables for text that cp949 cannot hold. SetSizes predicts each
 * file's bytes from dictionary widths and selected row counts, and TestHook is a process-wide
 * std::function that tests assign.
 */
#include "SamFileSet.h"

#include "HandOverStaging.h"
#include "SamDictionary.h"
#include "claim_build/ClaimWorkLock.h"
#include "platform/Cp949.h"
#include "platform/GuardedFolder.h"
#include "platform/SqlUtil.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace HandOverStaging;

// A function-local static gives one hook per process, empty by default; the reference lets tests
// assign it and clear it.
std::function<SamFileSet::StepAction(const QString&)>& SamFileSet::TestHook() {
    static std::function<StepAction(const QString&)> hook;
    return hook;
}

// The list is built once. Entries follow the writing order, and each entry's sort columns decide
// the order of records within its file.
const QList<SamFileSet::ClaimFile>& SamFileSet::Files() {
    static const QList<ClaimFile> files = {
        {QStringLiteral("H010"), QStringLiteral("K010"), {QStringLiteral("청구번호")}},
        {QStringLiteral("K020.1"),
         QStringLiteral("K0201"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호")}},
        {QStringLiteral("K020.2"),
         QStringLiteral("K0202"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호")}},
        // Treatment lines by 항번호 and 목번호 within a statement, not by 줄번호.
        {QStringLiteral("K020.3"),
         QStringLiteral("K0203"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호"), QStringLiteral("항번호"),
          QStringLiteral("목번호")}},
        {QStringLiteral("K020.4"),
         QStringLiteral("K0204"),
         {QStringLiteral("청구번호"), QStringLiteral("명세서일련번호"), QStringLiteral("줄번호")}},
    };
    return files;
}

bool SamFileSet::WriteAll(const QString& strDataBase, const QString& strDictionary,
                          const QString& strFolder, QString* strFailedFile) {
    // Empty medlogLines make Take run without MEDLOG.ENC, so an earlier MEDLOG.ENC stays as it
    // stands.
    return WriteSet(strDataBase, strDictionary, strFolder, {}, {}, strFailedFile);
}

bool SamFileSet::WriteSet(const QString& strDataBase, const QString& strDictionary,
                          const QString& strFolder, const QStringList& medlogLines,
                          const std::function<void(const QString&)>& onFile, QString* strFailedFile,
                          QString* strCause) {
    HandOver handOver;
    QString cause;
    // The fourth argument says whether MEDLOG.ENC belongs to this set. On refusal, the failed file
    // and cause come from the hand-over and nothing is written.
    if (!handOver.Take(strFolder, QString(), &cause, !medlogLines.isEmpty())) {
        if (strFailedFile)
            *strFailedFile = handOver.FailedFile();
        if (strCause)
            *strCause = cause;
        return false;
    }
    return handOver.WriteSet(strDataBase, strDictionary, medlogLines, onFile, strFailedFile,
                             strCause);
}

QString SamFileSet::RecoverHandOver(const QString& strFolder) {
    const GuardedFolder input = GuardedFolder::Open(strFolder);
    if (!input.isOpen())
        return {};
    // Nothing is made here, and a stranger's object in the hand-over's places is left as it
    // stands (the claim-file run names it before it records anything).
    GuardedFolder staging = input.Own(QString::fromLatin1(kStagingFolder), nullptr, false);
    // An absent or unopenable staging folder means there is nothing to recover. A stranger's
    // object at one of the set's names also stops the run before the lock is taken.
    if (!staging.isOpen() || !strangerInHandOver(input, staging, setNames()).isEmpty())
        return {};
    // The lock is held for the whole recovery. Any outcome other than Taken, such as another run
    // holding it, returns empty.
    HeldLockFile lock;
    // A hand-over running right now in another window or process is not an interrupted one.
    if (ClaimWorkLock::TakeLockFile(lock, staging, name(kLock)).outcome !=
        ClaimWorkLock::Outcome::Taken)
        return {};
    staging.ClearDeadProbes();
    bool pending = false;
    // Looked at again under the lock: what the first look saw may have changed before the lock
    // was free, and the recovery acts only on what stands now.
    const QString told = strangerInHandOver(input, staging, setNames()).isEmpty()
                             ? recoverLocked(input, staging, pending)
                             : QString();
    // The lock is released and the staging handle dropped before the input folder is asked to
    // remove the staging folder if it is empty.
    lock.Unlock();
    staging = GuardedFolder();
    input.RemoveEmptiedFolder(QString::fromLatin1(kStagingFolder));
    return told;
}

namespace {

// Whether cp949 holds every character of the text (a character it lacks is written as "?").
bool encodable(const QString& text) {
    // ASCII always passes. A surrogate (a character outside the BMP) fails, and any other
    // character passes only when cp949 encodes it in exactly two bytes.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            continue;
        if (ch.isSurrogate() || Cp949::charByteLength(ch) != 2)
            return false;
    }
    return true;
}

// The fields of the claim files as the bundled layouts lay them out, for their names alone (the
// writer's widths come from the clinic's dictionary, SamDictionary::readFields); false with the
// cause.
bool claimFields(QList<SamDictionary::Field>& fields, QString* cause) {
    QString layoutError;
    // Parsing successfully but getting no fields counts as failure too, because a later scan would
    // otherwise find nothing and report success.
    if (SamDictionary::parseLayouts(SamDictionary::bundledLayouts(), fields, &layoutError) &&
        !fields.isEmpty())
        return true;
    if (cause)
        *cause = QStringLiteral("청구 파일 서식을 읽을 수 없습니다: %1").arg(layoutError);
    return false;
}

} // namespace

bool SamFileSet::FindUnencodable(QSqlDatabase cn, bool bSelectedOnly,
                                 QList<UnencodableValue>& values, QString* strCause) {
    values.clear();
    auto fail = [&](const QString& cause) {
        if (strCause)
            *strCause = cause;
        values.clear();
        return false;
    };
    QList<SamDictionary::Field> fields;
    QString layoutCause;
    if (!claimFields(fields, &layoutCause))
        return fail(layoutCause);
    // The layouts are checked before the connection, so a missing resource is reported even when
    // no database is open.
    if (!cn.isValid() || !cn.isOpen())
        return fail(QStringLiteral("청구 데이터베이스가 열려 있지 않습니다"));

    const QString serial = QStringLiteral("명세서일련번호");
    for (const ClaimFile& f : Files()) {
        // An empty column list, meaning the table is missing or unreadable, fails the whole scan
        // rather than skipping that table.
        const QStringList have = SqlUtil::columns(cn, f.table);
        if (have.isEmpty())
            return fail(QStringLiteral("%1: 표를 읽을 수 없습니다").arg(f.table));
        // Only layout fields that the table really has are kept, matched without regard to case
        // and each name once; a table with none of them is skipped.
        QStringList columns;
        for (const SamDictionary::Field& field : fields)
            if (field.table == f.table && have.contains(field.name, Qt::CaseInsensitive) &&
                !columns.contains(field.name))
                columns << field.name;
        if (columns.isEmpty())
            continue;
        // K010 has no statement serial, so a literal '' fills slot 0. That way value(0) is always
        // the statement key, empty for the claim sheet.
        const bool statementTable = f.table != QLatin1String("K010");
        QStringList select;
        select << (statementTable ? QStringLiteral("t.") + SqlUtil::quoteName(serial)
                                  : QStringLiteral("''"));
        for (const QString& c : columns)
            select << QStringLiteral("t.") + SqlUtil::quoteName(c);
        QString sql = QStringLiteral("SELECT %1 FROM %2 AS t")
                          .arg(select.join(QLatin1String(", ")), SqlUtil::quoteName(f.table));
        // K0201 is filtered by its own EDI_Select flag; the other statement tables are filtered
        // through the serials of selected K0201 rows.
        if (bSelectedOnly && statementTable) {
            if (f.table == QLatin1String("K0201"))
                sql += QStringLiteral(" WHERE t.EDI_Select<>0");
            else
                sql += QStringLiteral(" WHERE t.%1 IN (SELECT %1 FROM K0201 WHERE EDI_Select<>0)")
                           .arg(SqlUtil::quoteName(serial));
        }
        // Results are ordered by statement and then rowid, so the values of one statement come
        // together in insertion order.
        sql += statementTable
                   ? QStringLiteral(" ORDER BY t.%1, t.rowid").arg(SqlUtil::quoteName(serial))
                   : QStringLiteral(" ORDER BY t.rowid");
        QSqlQuery q(cn);
        if (!SqlUtil::select(q, sql))
            return fail(QStringLiteral("%1: %2").arg(f.table, SqlUtil::driverText(q.lastError())));
        while (q.next()) {
            for (qsizetype i = 0; i < columns.size(); ++i) {
                // The scanned columns start at slot 1 because slot 0 holds the statement key.
                // Values that are not strings, such as numbers and NULL, are skipped.
                const QVariant v = q.value(static_cast<int>(i + 1));
                if (v.typeId() != QMetaType::QString)
                    continue;
                const QString text = v.toString();
                if (!encodable(text))
                    values.append({f.table, SqlUtil::text(q.value(0)), columns.at(i), text});
            }
        }
        // An error while stepping through rows stops next() just as the last row does, so it is
        // checked after the loop.
        if (q.lastError().isValid())
            return fail(QStringLiteral("%1: %2").arg(f.table, SqlUtil::driverText(q.lastError())));
    }
    return true;
}

bool SamFileSet::SetSize(QSqlDatabase cn, const QString& strDictionary, qint64& lngBytes,
                         QString* strCause) {
    QMap<QString, qint64> fileBytes;
    // On failure SetSizes empties the map, so lngBytes comes out as 0 together with the false
    // result.
    const bool ok = SetSizes(cn, strDictionary, fileBytes, strCause);
    lngBytes = 0;
    for (const qint64 bytes : std::as_const(fileBytes))
        lngBytes += bytes;
    return ok;
}

bool SamFileSet::SetSizes(QSqlDatabase cn, const QString& strDictionary,
                          QMap<QString, qint64>& fileBytes, QString* strCause) {
    fileBytes.clear();
    auto fail = [&](const QString& cause) {
        if (strCause)
            *strCause = cause;
        fileBytes.clear();
        return false;
    };
    if (!cn.isValid() || !cn.isOpen())
        return fail(QStringLiteral("임시 청구 데이터베이스가 열려 있지 않습니다"));
    const QString selected =
        QStringLiteral("명세서일련번호 IN (SELECT 명세서일련번호 FROM K0201 WHERE EDI_Select<>0)");
    for (const ClaimFile& f : Files()) {
        // The widths the writer lays the records out by.
        QList<SamDictionary::Field> fields;
        QString layoutCause;
        // The dictionary is read again for each file, and the first table that cannot be read
        // fails the whole count.
        if (!SamDictionary::readFields(strDictionary, f.table, fields, &layoutCause))
            return fail(QStringLiteral("청구 파일 서식을 읽을 수 없습니다: %1").arg(layoutCause));
        // Each line's width is the sum of its field widths plus the line ending. Example: widths
        // 10, 5 and 3 give 20 bytes, and 7 selected statements give a K0201 size of 140.
        qint64 width = 2; // CR LF
        for (const SamDictionary::Field& field : fields)
            width += field.length;
        // One claim sheet whatever the temporary database holds.
        qint64 records = 1;
        if (f.table != QLatin1String("K010")) {
            QSqlQuery q(cn);
            // K0201 rows are counted by their own flag, while K0202 to K0204 are counted through
            // the selected serials.
            const QString where =
                f.table == QLatin1String("K0201") ? QStringLiteral("EDI_Select<>0") : selected;
            if (!SqlUtil::select(q, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                        .arg(SqlUtil::quoteName(f.table), where)) ||
                !q.next())
                return fail(QStringLiteral("%1: %2").arg(f.table, SqlUtil::cause(cn, q)));
            records = q.value(0).toLongLong();
        }
        fileBytes.insert(f.file, records * width);
    }
    // MEDLOG.ENC: a receiver code, "NULL" and a title of at most 20 characters.
    fileBytes.insert(name(kMedlog), 8 + 4 + 40 + 6);
    return true;
}
