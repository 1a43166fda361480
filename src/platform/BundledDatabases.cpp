#include "BundledDatabases.h"

#include "ComponentHome.h"
#include "FileCause.h"
#include "GuardedFolder.h"
#include "Services.h"
#include "SlowCall.h"
#include "SqlUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

QString BundledDatabases::script(const QString& name) {
    QFile file(QStringLiteral(":/edi060/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

namespace {
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// The mode bits of Qt's permission flags (the owner's, the group's and the others').
unsigned int modeOf(QFileDevice::Permissions permissions) {
    unsigned int mode = 0;
    const std::pair<QFileDevice::Permission, unsigned int> bits[] = {
        {QFileDevice::ReadOwner, 0400}, {QFileDevice::WriteOwner, 0200},
        {QFileDevice::ExeOwner, 0100},  {QFileDevice::ReadGroup, 040},
        {QFileDevice::WriteGroup, 020}, {QFileDevice::ExeGroup, 010},
        {QFileDevice::ReadOther, 04},   {QFileDevice::WriteOther, 02},
        {QFileDevice::ExeOther, 01}};
    for (const auto& [flag, bit] : bits)
        if (permissions.testFlag(flag))
            mode |= bit;
    return mode;
}
} // namespace

bool BundledDatabases::createFromScript(const QString& scriptName, const QString& targetPath,
                                        QString* error) {
    const QString text = script(scriptName);
    if (text.isEmpty()) {
        setError(error, QStringLiteral("%1 파일을 만들 수 없습니다. 프로그램을 다시 설치하십시오 "
                                       "(no bundled script %2)")
                            .arg(QFileInfo(targetPath).fileName(), scriptName));
        return false;
    }
    return createAtomically(
        targetPath,
        [&](QSqlDatabase db, QString* fillError) {
            // The driver's words of the step that failed; never the script's text.
            QSqlError failure;
            if (!SqlUtil::runScript(db, text, nullptr, &failure)) {
                setError(fillError, SqlUtil::driverText(failure));
                return false;
            }
            return true;
        },
        error);
}

bool BundledDatabases::createAtomically(const QString& targetPath,
                                        const std::function<bool(QSqlDatabase, QString*)>& fill,
                                        QString* error,
                                        std::optional<QFileDevice::Permissions> permissions) {
    const QFileInfo target(targetPath);
    const QString folder = target.absolutePath();
    // What went wrong, in the clerk's words with the folder's path once and the system's or the
    // driver's text last: a cause made with its path already, or the driver's text about the
    // folder.
    const auto failMaking = [&](const QString& cause) {
        setError(error,
                 QStringLiteral("%1 파일을 만들 수 없습니다. %2").arg(target.fileName(), cause));
    };
    const auto failFilling = [&](const QString& driverText) {
        failMaking(FileCause::OfText(driverText, folder));
    };
    // A disk whose table of files and folders is used up refuses the part file, or SQLite's
    // journal beside it, as if it were full or the file could not be opened: told as short of
    // entries, the two made at once against what the disk has once the part file is gone.
    const auto tellShortOfEntries = [&] {
        constexpr qint64 kMadeAtOnce = 2;
        const GuardedFolder::DiskRoom room = GuardedFolder::Open(folder).Room();
        if (room.freeEntries >= 0 && room.freeEntries < kMadeAtOnce)
            failMaking(
                FileCause::EntriesShort(target.fileName(), kMadeAtOnce, room.freeEntries, folder));
    };
    errno = 0;
    if (!QDir().mkpath(folder)) {
        failMaking(FileCause::OfErrno(errno ? errno : EACCES, folder));
        return false;
    }

    // Reserve a unique name beside the target; SQLite then writes into that empty file.
    QString partPath;
    {
        QTemporaryFile reserve(ComponentHome::pathOf(
            folder, GuardedFolder::PartName(target.fileName(), QStringLiteral("XXXXXX"))));
        reserve.setAutoRemove(false);
        if (!reserve.open()) {
            failMaking(FileCause::OfText(reserve.errorString(), folder));
            tellShortOfEntries();
            return false;
        }
        partPath = reserve.fileName();
    }

    bool ok = false;
    {
        QString openError;
        QSqlDatabase db = SqlUtil::openSqlite(partPath, &openError);
        if (!db.isValid() || !db.isOpen()) {
            const FileCause::Cause place = refusedPlace(partPath);
            if (place.isEmpty())
                failFilling(openError);
            else
                failMaking(place.text());
        } else {
            QString fillError;
            ok = fill(db, &fillError);
            if (!ok)
                failFilling(fillError.isEmpty() ? QStringLiteral("알 수 없는 오류") : fillError);
        }
        SqlUtil::closeAndRemove(db);
    }
    // The permissions go on the part file, which is the module's own, before it takes the
    // target's name; neither step follows a link.
    if (ok && permissions) {
        QString cause;
        if (!GuardedFolder::SetFileModeAt(partPath, modeOf(*permissions), &cause)) {
            failMaking(cause);
            ok = false;
        }
    }
    if (ok) {
        // One rename replaces the target at once: readers see the old file or the finished one.
        // A link at the target's name is replaced as itself; a folder there stays.
        QString cause;
        if (!GuardedFolder::MoveAt(partPath, targetPath, &cause)) {
            failMaking(cause);
            ok = false;
        } else {
            syncFolder(folder);
        }
    }
    if (!ok) {
        GuardedFolder::RemoveFileAt(partPath, nullptr, true);
        tellShortOfEntries();
    }
    return ok;
}

bool BundledDatabases::syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = SlowCall::Fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool BundledDatabases::readStructure(QSqlDatabase db, Structure& structure, QString* error) {
    structure.clear();
    QSqlQuery tables(db);
    if (!SqlUtil::select(tables, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                                "AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        setError(error, SqlUtil::driverText(tables.lastError()));
        return false;
    }
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        QSqlQuery columns(db);
        if (!SqlUtil::select(columns,
                             QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"),
                             {table})) {
            setError(error, SqlUtil::driverText(columns.lastError()));
            return false;
        }
        QStringList names;
        while (columns.next())
            names << columns.value(0).toString().toLower();
        structure.insert(table.toLower(), names);
    }
    if (tables.lastError().isValid()) {
        setError(error, SqlUtil::driverText(tables.lastError()));
        return false;
    }
    return true;
}

const BundledDatabases::Structure& BundledDatabases::scriptStructure(const QString& scriptName) {
    static QMutex lock;
    static QHash<QString, Structure> built;
    QMutexLocker guard(&lock);
    auto it = built.find(scriptName);
    if (it == built.end()) {
        Structure structure;
        QSqlDatabase db = SqlUtil::openSqlite(QStringLiteral(":memory:"));
        if (db.isValid() && SqlUtil::runScript(db, script(scriptName)))
            readStructure(db, structure);
        SqlUtil::closeAndRemove(db);
        it = built.insert(scriptName, structure);
    }
    return *it;
}

QString BundledDatabases::unreadableCause(const QString& path, const QString& driverText) {
    // A journal an interrupted write left beside the file is what SQLite stumbles over (it must
    // roll it back first): that journal is named, not only the database.
    for (const QString& suffix : SqlUtil::pendingWriteSuffixes()) {
        const QFileInfo journal(path + suffix);
        if (journal.isFile() && !journal.isSymLink() && journal.size() > 0)
            return FileCause::StaleJournal(journal.filePath(), driverText);
    }
    return FileCause::OfText(driverText, path);
}

FileCause::Cause BundledDatabases::refusedPlace(const QString& path) {
    QString cause;
    if (!SqlUtil::checkPlace(path, &cause))
        return FileCause::Told(FileCause::Kind::NotAFile, cause);
    if (!SqlUtil::checkMade(path, &cause))
        return FileCause::Told(FileCause::Kind::Replaced, cause);
    return {};
}

QString BundledDatabases::openFailureCause(const QString& path, const QString& openError) {
    const FileCause::Cause place = refusedPlace(path);
    return place.isEmpty() ? unreadableCause(path, openError) : place.text();
}

BundledDatabases::Verdict BundledDatabases::verdictOf(const QSqlError& error) {
    if (SqlUtil::isBusy(error))
        return Verdict::InUse;
    const int code = SqlUtil::resultCode(error);
    // SQLITE_CORRUPT, SQLITE_NOTADB: the bytes are there and are no sound database.
    if (code == 11 || code == 26)
        return Verdict::Damaged;
    return Verdict::Unreadable;
}

bool BundledDatabases::hasStructure(const QString& path, const Structure& expected, QString* why,
                                    Verdict* verdict) {
    auto fail = [&](Verdict v, const QString& text) {
        setError(why, text);
        if (verdict)
            *verdict = v;
        return false;
    };
    if (verdict)
        *verdict = Verdict::Sound;
    if (expected.isEmpty())
        return fail(Verdict::Unreadable, QStringLiteral("no structure to compare with"));
    if (!QFileInfo(path).isFile()) {
        // A folder, a FIFO or a link to nothing stands where the file belongs: not the module's
        // to move away.
        if (!FileCause::KindAt(path).isEmpty())
            return fail(Verdict::Unreadable, FileCause::Stranger(path));
        return fail(Verdict::Unreadable, FileCause::OfErrno(ENOENT, path));
    }
    QString openError;
    QSqlDatabase db = SqlUtil::openSqlite(path, &openError, true);
    if (!db.isValid())
        return fail(Verdict::Unreadable, openFailureCause(path, openError));
    bool ok = true;
    {
        // A truncated file can still show its schema; SQLite's own check reads every page.
        QSqlQuery check(db);
        QString result;
        const bool okCheck =
            SqlUtil::select(check, QStringLiteral("PRAGMA quick_check")) && check.next();
        if (okCheck)
            result = check.value(0).toString();
        Structure have;
        QString readError;
        if (!okCheck) {
            const QSqlError error = check.lastError();
            const Verdict v = verdictOf(error);
            // In use: the driver's words alone, the caller names the file once.
            ok =
                fail(v, v == Verdict::Unreadable ? unreadableCause(path, SqlUtil::driverText(error))
                                                 : SqlUtil::driverText(error));
        } else if (result != QLatin1String("ok")) {
            ok = fail(Verdict::Damaged, result);
        } else if (!readStructure(db, have, &readError)) {
            // The pages read well a moment ago: whatever stops the schema now is no damage.
            ok = fail(Verdict::Unreadable, unreadableCause(path, readError));
        } else {
            for (auto it = expected.cbegin(); ok && it != expected.cend(); ++it) {
                if (!have.contains(it.key())) {
                    ok =
                        fail(Verdict::Damaged, QStringLiteral("table %1 is missing").arg(it.key()));
                    break;
                }
                const QStringList& columns = have.value(it.key());
                for (const QString& column : it.value()) {
                    if (!columns.contains(column)) {
                        ok = fail(Verdict::Damaged,
                                  QStringLiteral("column %1.%2 is missing").arg(it.key(), column));
                        break;
                    }
                }
            }
        }
    }
    SqlUtil::closeAndRemove(db);
    return ok;
}

bool BundledDatabases::ensureSound(const QString& path, const Check& check,
                                   const std::function<bool(const QString&, QString*)>& create,
                                   QString* error) {
    const QFileInfo info(path);
    // Nothing is made on a disk that loses what is appended to a file it had closed: the
    // database would come out damaged there, and the claim work will not start with the folder
    // there anyway.
    auto diskKeepsAppends = [&] {
        FileCause::Cause cause;
        if (ComponentHome::CheckDiskKeepsAppends(info.absolutePath(), cause))
            return true;
        setError(error, cause.text());
        return false;
    };
    if (!info.exists() && !info.isSymLink())
        return diskKeepsAppends() && create(path, error);
    QString why;
    switch (check(path, &why)) {
    case Verdict::Sound:
        return true;
    case Verdict::InUse:
        // Another program's write keeps it locked for the moment; the file itself is sound.
        setError(error, FileCause::InUse(path, why));
        return false;
    case Verdict::Unreadable:
        setError(error,
                 QStringLiteral("%1 파일을 확인할 수 없습니다: %2").arg(info.fileName(), why));
        return false;
    case Verdict::Damaged:
        if (!diskKeepsAppends())
            return false;
        break;
    }

    // Set the damaged file aside under a name that says so, journals with it: a journal left
    // beside the new file would be rolled into it when it is first opened.
    const QString stamp = Services::clock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    // Only a file (or a link, as itself) is set aside: a folder or another stranger's object at
    // the name stays where it is and is named.
    QString moveCause;
    if (!GuardedFolder::MoveAt(path, aside, &moveCause)) {
        setError(error, QStringLiteral("%1 파일이 손상되었으나(%2) 옮겨 둘 수 없습니다: %3")
                            .arg(path, why, moveCause));
        return false;
    }
    for (const QString& suffix : SqlUtil::journalSuffixes()) {
        const QString journal = path + suffix;
        if (GuardedFolder::KindAt(journal) != GuardedFolder::Kind::None &&
            !GuardedFolder::MoveAt(journal, aside + suffix))
            GuardedFolder::RemoveFileAt(journal, nullptr, true);
    }
    syncFolder(info.absolutePath());
    const QString fileName = info.fileName();
    const QString asideName = QFileInfo(aside).fileName();
    const bool made = create(path, error);
    if (made) {
        Services::messages().notice(
            QStringLiteral("보험 청구 작업"),
            {QStringLiteral("%1 파일이 손상되어 새로 만들었습니다.").arg(fileName),
             QStringLiteral("손상된 파일은 %1(으)로 옮겨 두었습니다.").arg(asideName)},
            MessageService::Icon::Information);
    } else {
        Services::messages().notice(
            QStringLiteral("보험 청구 작업"),
            {QStringLiteral("%1 파일이 손상되어 %2(으)로 옮겨 두었으나 새로 만들지 못했습니다.")
                 .arg(fileName, asideName),
             error ? *error : QString()},
            MessageService::Icon::Warning);
    }
    return made;
}

bool BundledDatabases::ensureTemplate(QString* error) {
    const QString path = ComponentHome::path(QString::fromLatin1(kTemplateFile));
    const QString scriptName = QString::fromLatin1(kTemplateScript);
    return ensureSound(
        path,
        [&scriptName](const QString& p, QString* why) {
            // Without the bundled structure nothing can be judged: the file is left as it is.
            const Structure& expected = scriptStructure(scriptName);
            Verdict verdict = Verdict::Sound;
            if (!expected.isEmpty())
                hasStructure(p, expected, why, &verdict);
            return verdict;
        },
        [&scriptName](const QString& p, QString* e) { return createFromScript(scriptName, p, e); },
        error);
}
