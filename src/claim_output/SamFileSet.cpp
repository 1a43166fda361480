#include "SamFileSet.h"

#include "SamDictionary.h"
#include "claim_build/ClaimWorkLock.h"
#include "clsData2SAM.h"
#include "platform/BundledDatabases.h"
#include "platform/ComponentHome.h"
#include "platform/Cp949.h"
#include "platform/FileCause.h"
#include "platform/SqlUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstdio>
#include <cstring>

// How a set is handed over. The EDI client reads the input folder, so nothing may ever stand
// there that mixes two claims, and a failure or a kill must leave either the earlier set or the
// new one, whole.
//
// Everything happens inside the hidden folder ".edi060-handover" of the input folder (on the same
// file system, so every move is one rename):
//   1. The new set is written into "new/" (each file synced to disk by its writer, then the
//      folder). A failure or a kill here leaves the input folder untouched; "new/" is dropped.
//   2. The file "journal" is written (synced) with the word "commit" and the set's names. From
//      this moment on the hand-over is committed: a kill is completed by the next run.
//   3. For each name: the earlier file, if any, is moved into "old/", then the new one from
//      "new/" into its place. Each step can be told from the files that stand where, so the walk
//      can be taken up again at any point.
//   4. The input folder is synced, the journal removed, "old/" and "new/" dropped.
// When a move fails, the journal is rewritten with "undo" and the walk runs backwards: each new
// file goes back into "new/" and each earlier file from "old/" into its place. A kill during the
// undo is undone by the next run. RecoverHandOver reads the journal and completes ("commit") or
// undoes ("undo") what it finds; without a journal it only drops what a killed run left in the
// hidden folder. A lock file in the hidden folder keeps two hand-overs (and a recovery) apart.

namespace {

const char* const kNew = "new";
const char* const kOld = "old";
const char* const kJournal = "journal";
const char* const kLock = "lock";
const char* const kMedlog = "MEDLOG.ENC";

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

using Action = SamFileSet::StepAction;

enum class Outcome { Done, Failed, Abandoned };

QString join(const QString& folder, const QString& name) {
    return ComponentHome::pathOf(folder, name);
}

QString stagingOf(const QString& folder) {
    return join(folder, QString::fromLatin1(SamFileSet::kStagingFolder));
}

bool present(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString systemText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

bool moveFile(const QString& from, const QString& to, QString* cause) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (cause)
        *cause = systemText(errno);
    return false;
}

// The steps of one run, with the test hook where WriteSet runs them.
struct Steps {
    bool hooked = false;
    Action operator()(const QString& step) const {
        const auto& hook = SamFileSet::TestHook();
        return hooked && hook ? hook(step) : Action::Run;
    }
};

struct Failure {
    QString file;
    QString cause;
};

bool writeJournal(const QString& staging, const QString& state, const QStringList& names,
                  QString* cause) {
    QSaveFile file(join(staging, QString::fromLatin1(kJournal)));
    if (!file.open(QIODevice::WriteOnly)) {
        if (cause)
            *cause = file.errorString();
        return false;
    }
    const QByteArray text =
        (state + QLatin1Char('\n') + names.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
    if (!FileCause::WriteAll(file, text) || !file.commit()) {
        if (cause)
            *cause = file.errorString();
        return false;
    }
    QFile::setPermissions(file.fileName(), kOwnerOnly);
    BundledDatabases::syncFolder(staging);
    return true;
}

bool readJournal(const QString& staging, QString& state, QStringList& names) {
    QFile file(join(staging, QString::fromLatin1(kJournal)));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    state = lines.value(0).trimmed();
    names = lines.value(1).trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Only the names of a set are ever moved, whatever the journal says.
    QStringList known;
    for (const SamFileSet::ClaimFile& f : SamFileSet::Files())
        known << f.file;
    known << QString::fromLatin1(kMedlog);
    for (const QString& n : names)
        if (!known.contains(n))
            return false;
    return !names.isEmpty() && (state == QLatin1String("commit") || state == QLatin1String("undo"));
}

bool removeJournal(const QString& staging) {
    const QString path = join(staging, QString::fromLatin1(kJournal));
    if (present(path) && !QFile::remove(path))
        return false;
    BundledDatabases::syncFolder(staging);
    return true;
}

bool hasEntries(const QString& folder) {
    return QFileInfo(folder).isDir() &&
           !QDir(folder)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

// Drops everything a hand-over left in the hidden folder except the lock.
void clearStaging(const QString& staging) {
    const QDir dir(staging);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& e : entries) {
        if (e.fileName().startsWith(QLatin1String(kLock)))
            continue;
        if (e.isDir() && !e.isSymLink())
            QDir(e.filePath()).removeRecursively();
        else
            QFile::remove(e.filePath());
    }
}

// Step 3 of the hand-over, from wherever it stands.
Outcome moveForward(const QString& folder, const QStringList& names, const Steps& step,
                    Failure& failure) {
    const QString staging = stagingOf(folder);
    const QString newFolder = join(staging, QString::fromLatin1(kNew));
    const QString oldFolder = join(staging, QString::fromLatin1(kOld));
    if (!QFileInfo(oldFolder).isDir() && !ComponentHome::makePrivateFolder(oldFolder)) {
        failure = {names.value(0), QStringLiteral("%1 폴더를 만들 수 없습니다").arg(oldFolder)};
        return Outcome::Failed;
    }
    for (const QString& name : names) {
        const QString target = join(folder, name);
        const QString made = join(newFolder, name);
        const QString kept = join(oldFolder, name);
        if (!present(made))
            continue; // already in its place
        if (present(target) && !present(kept)) {
            const Action a = step(QStringLiteral("backup ") + name);
            if (a == Action::Abandon)
                return Outcome::Abandoned;
            QString cause;
            bool moved = false;
            if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink())
                cause = QStringLiteral("같은 이름의 폴더가 있습니다");
            else if (a == Action::Fail)
                cause = systemText(EIO);
            else
                moved = moveFile(target, kept, &cause);
            if (!moved) {
                failure = {
                    name,
                    QStringLiteral("%1: 이전 파일을 옮겨 둘 수 없습니다: %2").arg(name, cause)};
                return Outcome::Failed;
            }
        }
        const Action a = step(QStringLiteral("move ") + name);
        if (a == Action::Abandon)
            return Outcome::Abandoned;
        QString cause;
        const bool moved =
            a == Action::Fail ? (cause = systemText(EIO), false) : moveFile(made, target, &cause);
        if (!moved) {
            failure = {name,
                       QStringLiteral("%1: 입력 폴더로 옮길 수 없습니다: %2").arg(name, cause)};
            return Outcome::Failed;
        }
    }
    BundledDatabases::syncFolder(folder);
    return Outcome::Done;
}

// The hand-over walked backwards: every new file back into "new/", every earlier file back into
// its place. False, with the cause, when a file cannot be moved back.
bool moveBack(const QString& folder, const QStringList& names, QString* cause) {
    const QString staging = stagingOf(folder);
    const QString newFolder = join(staging, QString::fromLatin1(kNew));
    const QString oldFolder = join(staging, QString::fromLatin1(kOld));
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QString& name = names.at(i);
        const QString target = join(folder, name);
        const QString made = join(newFolder, name);
        const QString kept = join(oldFolder, name);
        // While a new file is missing from "new/", the file in its place is the new one: the
        // earlier file only returns after it.
        if (!present(made) && present(target) && !moveFile(target, made, cause)) {
            if (cause)
                *cause = name + QStringLiteral(": ") + *cause;
            return false;
        }
        if (present(kept) && !moveFile(kept, target, cause)) {
            if (cause)
                *cause = name + QStringLiteral(": ") + *cause;
            return false;
        }
    }
    BundledDatabases::syncFolder(folder);
    return true;
}

QString stuckMessage(const QString& cause) {
    return QStringLiteral("지난번 청구용 파일 생성 작업이 중단된 뒤 KTEDI 입력 폴더의 청구 파일을 "
                          "정리하지 못했습니다(%1). 이 폴더의 파일을 송신하지 마시고 청구용 파일 "
                          "생성 작업을 다시 진행하십시오.")
        .arg(cause);
}

// RecoverHandOver with the lock held. pending is set when a hand-over is still unfinished after.
QString recoverLocked(const QString& folder, bool& pending) {
    pending = false;
    const QString staging = stagingOf(folder);
    QString state;
    QStringList names;
    if (readJournal(staging, state, names)) {
        if (state == QLatin1String("commit")) {
            Failure failure;
            if (moveForward(folder, names, Steps{}, failure) == Outcome::Done &&
                removeJournal(staging)) {
                clearStaging(staging);
                return QStringLiteral(
                    "지난번 청구용 파일 생성 작업이 청구 파일을 KTEDI 입력 폴더로 옮기던 중에 "
                    "중단되었습니다. 남은 파일을 마저 옮겨 그 작업의 청구 파일 한 벌을 모두 "
                    "제자리에 두었습니다.");
            }
            writeJournal(staging, QStringLiteral("undo"), names, nullptr);
        }
        QString cause;
        if (moveBack(folder, names, &cause) && removeJournal(staging)) {
            clearStaging(staging);
            return QStringLiteral("지난번 청구용 파일 생성 작업이 청구 파일을 KTEDI 입력 폴더로 "
                                  "옮기던 중에 중단되었습니다. 옮긴 파일을 되돌려 입력 폴더에는 "
                                  "그 이전의 청구 파일이 그대로 있습니다.");
        }
        pending = true;
        return stuckMessage(cause);
    }
    if (present(join(staging, QString::fromLatin1(kJournal)))) {
        // A journal that cannot be read is never guessed at: the folder is left for the clerk.
        pending = true;
        return stuckMessage(QStringLiteral("작업 기록을 읽을 수 없습니다"));
    }
    QString message;
    if (hasEntries(join(staging, QString::fromLatin1(kOld))))
        message = QStringLiteral(
            "지난번 청구용 파일 생성 작업은 청구 파일을 모두 옮긴 뒤 마무리하던 중에 "
            "중단되었습니다. KTEDI 입력 폴더의 청구 파일은 그 작업의 것으로 온전합니다.");
    else if (QFileInfo(join(staging, QString::fromLatin1(kNew))).isDir())
        message = QStringLiteral(
            "지난번 청구용 파일 생성 작업이 청구 파일을 만들던 중에 중단되었습니다. 만들던 "
            "파일을 지웠으며 KTEDI 입력 폴더의 청구 파일은 바뀌지 않았습니다.");
    clearStaging(staging);
    return message;
}

// The lock of the hidden folder, created owner-only with the folder.
struct HandOverLock {
    explicit HandOverLock(const QString& staging)
        : folder(staging), file(join(staging, QString::fromLatin1(kLock))), lock(file) {
        // A live hand-over is never taken over (it holds the file's native lock too); one whose
        // process is gone is, and so, once a little old, is a lock file that names no process.
        lock.setStaleLockTime(ClaimWorkLock::kUnreadableLockAgeMs);
    }
    // False with busy for a live hand-over, else with the cause (a full disk, a stranger's
    // object at the lock file, ...), which waiting does not mend.
    bool take() { return ClaimWorkLock::TakeLockFile(lock, folder, file, busy, cause); }
    QString folder;
    QString file;
    QLockFile lock;
    bool busy = false;
    QString cause;
};

} // namespace

std::function<SamFileSet::StepAction(const QString&)>& SamFileSet::TestHook() {
    static std::function<StepAction(const QString&)> hook;
    return hook;
}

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
    return WriteSet(strDataBase, strDictionary, strFolder, {}, {}, strFailedFile);
}

bool SamFileSet::WriteSet(const QString& strDataBase, const QString& strDictionary,
                          const QString& strFolder, const QStringList& medlogLines,
                          const std::function<void(const QString&)>& onFile, QString* strFailedFile,
                          QString* strCause) {
    auto fail = [&](const QString& file, const QString& cause) {
        if (strFailedFile)
            *strFailedFile = file;
        if (strCause)
            *strCause = cause;
        return false;
    };
    QStringList names;
    for (const ClaimFile& f : Files())
        names << f.file;
    if (!medlogLines.isEmpty())
        names << QString::fromLatin1(kMedlog);

    if (!QFileInfo(strFolder).isDir())
        return fail(names.first(),
                    QStringLiteral("KTEDI 입력 폴더 %1이(가) 없습니다").arg(strFolder));
    if (!QFileInfo(strDataBase).isFile())
        return fail(names.first(),
                    QStringLiteral("청구 데이터베이스 %1이(가) 없습니다").arg(strDataBase));
    const QString staging = stagingOf(strFolder);
    if (!ComponentHome::makePrivateFolder(staging))
        return fail(names.first(), QStringLiteral("%1 폴더를 만들 수 없습니다").arg(staging));
    HandOverLock lock(staging);
    if (!lock.take())
        return fail(names.first(),
                    lock.busy ? QStringLiteral(
                                    "다른 작업이 KTEDI 입력 폴더 %1에 청구 파일을 넘기는 중입니다")
                                    .arg(strFolder)
                              : QStringLiteral("청구 파일을 넘기는 작업의 잠금 파일을 만들 수 "
                                               "없습니다: %1")
                                    .arg(lock.cause));
    bool pending = false;
    const QString recovered = recoverLocked(strFolder, pending);
    if (pending)
        return fail(names.first(), recovered);

    // Anything but a plain file under a claim file's name is not the clerk's to lose.
    for (const QString& name : names) {
        const QFileInfo target(join(strFolder, name));
        if (target.exists() && !target.isFile())
            return fail(name,
                        QStringLiteral("%1: 입력 폴더에 같은 이름의 폴더가 있습니다").arg(name));
    }

    // 1. The new set in "new/".
    const Steps step{true};
    const QString newFolder = join(staging, QString::fromLatin1(kNew));
    if (!ComponentHome::makePrivateFolder(newFolder))
        return fail(names.first(), QStringLiteral("%1 폴더를 만들 수 없습니다").arg(newFolder));
    auto dropNew = [&](const QString& file, const QString& cause) {
        clearStaging(staging);
        return fail(file, cause);
    };
    for (const ClaimFile& f : Files()) {
        if (onFile)
            onFile(f.file);
        const QString made = join(newFolder, f.file);
        const Action a = step(QStringLiteral("convert ") + f.file);
        if (a == Action::Abandon)
            return fail(f.file, QString());
        clsData2SAM converter;
        converter.DSP_SetDataBase(strDataBase);
        converter.DSP_SetSamFile(made);
        converter.DSP_SetDictionary(strDictionary);
        converter.DSP_SetTableName(f.table);
        converter.DSP_SetOrder(f.order);
        if (a == Action::Fail)
            return dropNew(f.file, QStringLiteral("%1: %2").arg(f.file, systemText(EIO)));
        if (!converter.DSW_Convert())
            return dropNew(f.file, QStringLiteral("%1: %2").arg(f.file, converter.DSW_LastError()));
        if (!QFile::setPermissions(made, kOwnerOnly))
            return dropNew(f.file, QStringLiteral("%1: 파일 권한을 정할 수 없습니다").arg(f.file));
    }
    if (!medlogLines.isEmpty()) {
        const QString name = QString::fromLatin1(kMedlog);
        if (onFile)
            onFile(name);
        const QString made = join(newFolder, name);
        const Action a = step(QStringLiteral("write ") + name);
        if (a == Action::Abandon)
            return fail(name, QString());
        QString why;
        if (a == Action::Fail || !Cp949::writeLines(made, medlogLines, &why) ||
            !QFile::setPermissions(made, kOwnerOnly))
            return dropNew(name, why.isEmpty()
                                     ? QStringLiteral("%1: 파일을 쓸 수 없습니다").arg(name)
                                     : QStringLiteral("%1: %2").arg(name, why));
    }
    BundledDatabases::syncFolder(newFolder);

    // 2. The commit point.
    {
        const Action a = step(QStringLiteral("journal"));
        if (a == Action::Abandon)
            return fail(names.first(), QString());
        QString cause = systemText(EIO);
        if (a == Action::Fail || !writeJournal(staging, QStringLiteral("commit"), names, &cause)) {
            QFile::remove(join(staging, QString::fromLatin1(kJournal)));
            return dropNew(
                names.first(),
                QStringLiteral("%1: 작업 기록을 쓸 수 없습니다: %2").arg(staging, cause));
        }
    }

    // 3. The moves; on a failure, back to the earlier set.
    Failure failure;
    switch (moveForward(strFolder, names, step, failure)) {
    case Outcome::Abandoned:
        return fail(failure.file, QString());
    case Outcome::Failed: {
        writeJournal(staging, QStringLiteral("undo"), names, nullptr);
        QString cause;
        if (moveBack(strFolder, names, &cause) && removeJournal(staging)) {
            clearStaging(staging);
            return fail(failure.file, failure.cause);
        }
        return fail(failure.file,
                    failure.cause + QStringLiteral(" / ") +
                        QStringLiteral("입력 폴더를 이전 상태로 되돌리지 못했습니다(%1). 다음 "
                                       "작업을 시작할 때 다시 되돌립니다")
                            .arg(cause));
    }
    case Outcome::Done:
        break;
    }

    // 4. Done: the journal goes, then what the hand-over kept aside.
    if (step(QStringLiteral("finish")) == Action::Abandon)
        return fail(names.last(), QString());
    removeJournal(staging);
    clearStaging(staging);
    return true;
}

QString SamFileSet::RecoverHandOver(const QString& strFolder) {
    const QString staging = stagingOf(strFolder);
    if (!QFileInfo(staging).isDir())
        return {};
    HandOverLock lock(staging);
    // A hand-over running right now in another window or process is not an interrupted one.
    if (!lock.take())
        return {};
    bool pending = false;
    return recoverLocked(strFolder, pending);
}

namespace {

// Whether cp949 holds every character of the text (a character it lacks is written as "?").
bool encodable(const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            continue;
        if (ch.isSurrogate() || Cp949::charByteLength(ch) != 2)
            return false;
    }
    return true;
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
    QString layoutError;
    if (!SamDictionary::parseLayouts(SamDictionary::bundledLayouts(), fields, &layoutError) ||
        fields.isEmpty())
        return fail(QStringLiteral("청구 파일 서식을 읽을 수 없습니다: %1").arg(layoutError));
    if (!cn.isValid() || !cn.isOpen())
        return fail(QStringLiteral("청구 데이터베이스가 열려 있지 않습니다"));

    const QString serial = QStringLiteral("명세서일련번호");
    for (const ClaimFile& f : Files()) {
        const QStringList have = SqlUtil::columns(cn, f.table);
        if (have.isEmpty())
            return fail(QStringLiteral("%1: 표를 읽을 수 없습니다").arg(f.table));
        QStringList columns;
        for (const SamDictionary::Field& field : fields)
            if (field.table == f.table && have.contains(field.name, Qt::CaseInsensitive) &&
                !columns.contains(field.name))
                columns << field.name;
        if (columns.isEmpty())
            continue;
        const bool statementTable = f.table != QLatin1String("K010");
        QStringList select;
        select << (statementTable ? QStringLiteral("t.") + SqlUtil::quoteName(serial)
                                  : QStringLiteral("''"));
        for (const QString& c : columns)
            select << QStringLiteral("t.") + SqlUtil::quoteName(c);
        QString sql = QStringLiteral("SELECT %1 FROM %2 AS t")
                          .arg(select.join(QLatin1String(", ")), SqlUtil::quoteName(f.table));
        if (bSelectedOnly && statementTable) {
            if (f.table == QLatin1String("K0201"))
                sql += QStringLiteral(" WHERE t.EDI_Select<>0");
            else
                sql += QStringLiteral(" WHERE t.%1 IN (SELECT %1 FROM K0201 WHERE EDI_Select<>0)")
                           .arg(SqlUtil::quoteName(serial));
        }
        sql += statementTable
                   ? QStringLiteral(" ORDER BY t.%1, t.rowid").arg(SqlUtil::quoteName(serial))
                   : QStringLiteral(" ORDER BY t.rowid");
        QSqlQuery q(cn);
        if (!SqlUtil::select(q, sql))
            return fail(QStringLiteral("%1: %2").arg(f.table, q.lastError().text()));
        while (q.next()) {
            for (qsizetype i = 0; i < columns.size(); ++i) {
                const QVariant v = q.value(static_cast<int>(i + 1));
                if (v.typeId() != QMetaType::QString)
                    continue;
                const QString text = v.toString();
                if (!encodable(text))
                    values.append({f.table, SqlUtil::text(q.value(0)), columns.at(i), text});
            }
        }
        if (q.lastError().isValid())
            return fail(QStringLiteral("%1: %2").arg(f.table, q.lastError().text()));
    }
    return true;
}
