/*
 * Shared SQLite helpers over Qt's SQL module. They open connections with checks on what stands at
 * the database path, run statements and reads, and turn driver errors into FileCause causes.
 * openSqlite refuses anything but regular files at the path and its journals. For a database the
 * process recorded through rememberMade, it compares device and inode before and after the open
 * and checks the descriptors the open added. The recorded identities and an optional hook live in
 * one mutex-guarded table for the process. The read helpers report a step error that ends the rows
 * early as a failure rather than as the end.
 */
#include "SqlUtil.h"

#include "FileCause.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlField>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <set>
#include <sys/stat.h>

namespace {

bool usable(const QSqlDatabase& db) {
    return db.isValid() && db.isOpen();
}

const QString kNotOpen = QStringLiteral("데이터베이스가 열려 있지 않습니다.");
const QString kUnknownError = QStringLiteral("알 수 없는 오류");

void setText(QString* out, const QString& text) {
    // A null pointer means the caller wants no text.
    if (out)
        *out = text;
}

// What stands at path, for the rule "a regular file or nothing"; "" when that holds, else the
// kind (a link counts as itself unless follow).
QString wrongKindAt(const QString& path, bool follow) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // Only the follow case goes through a link. Without it, a link counts as its own kind.
    const int rc = follow ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
    if (rc != 0)
        return QString(); // nothing there (or a link to nothing, which SQLite would create)
    return S_ISREG(st.st_mode) ? QString() : FileCause::KindOfMode(st.st_mode);
}

// The databases the module made in this process, by their cleaned absolute path.
struct MadeFiles {
    // Guards both the table and the hook.
    QMutex lock;
    QHash<QString, SqlUtil::FileIdentity> files;
    std::function<void(const QString&)> hook;
};

MadeFiles& madeFiles() {
    // A function-local static, built on first use.
    static MadeFiles made;
    return made;
}

// Example: "a/../db.sqlite" read from /work becomes "/work/db.sqlite", so different spellings of
// one path share an entry.
QString madeKey(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool rememberedIdentity(const QString& path, SqlUtil::FileIdentity& id) {
    MadeFiles& made = madeFiles();
    QMutexLocker guard(&made.lock);
    const auto it = made.files.constFind(madeKey(path));
    if (it == made.files.cend())
        return false;
    // The identity is copied out while the lock is held.
    id = *it;
    return true;
}

// The descriptors the process holds now.
std::set<int> openDescriptors() {
    std::set<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return fds;
    // The directory stream's own descriptor also appears in the listing and is left out.
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        // Names that are not all digits, such as "." and "..", fail the parse and are skipped.
        if (end != e->d_name && *end == '\0' && fd != own)
            fds.insert(static_cast<int>(fd));
    }
    ::closedir(dir);
    return fds;
}

bool isIdentity(int fd, const SqlUtil::FileIdentity& id) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<quint64>(st.st_dev) == id.device &&
           static_cast<quint64>(st.st_ino) == id.inode;
}

// Whether the descriptor SQLite opened for a made database is that file: one of the descriptors
// the open added is it (or, when SQLite reused one it already held for the file, one held now).
// A name swapped and swapped back around the open would leave SQLite on another file.
bool openedTheMadeFile(const std::set<int>& before, const SqlUtil::FileIdentity& id) {
    if (!QFileInfo(QStringLiteral("/proc/self/fd")).isDir())
        return true; // no way to look: the checks of the name before and after stand alone
    const std::set<int> after = openDescriptors();
    // Newly added descriptors decide alone: if any were added and none is the file, the open
    // reached another file. Only when none were added are the descriptors already held searched.
    bool added = false;
    for (int fd : after) {
        if (before.count(fd))
            continue;
        added = true;
        if (isIdentity(fd, id))
            return true;
    }
    if (added)
        return false;
    for (int fd : after)
        if (isIdentity(fd, id))
            return true;
    return false;
}

} // namespace

bool SqlUtil::checkPlace(const QString& path, QString* cause) {
    // Empty names, ":memory:" and URI names are passed without checks, since no plain path stands
    // behind them.
    if (path.isEmpty() || path == QLatin1String(":memory:") ||
        path.startsWith(QLatin1String("file:")))
        return true;
    // Links are followed here, so a link to a regular file passes.
    if (const QString kind = wrongKindAt(path, true); !kind.isEmpty()) {
        setText(cause, FileCause::NotAFile(path, kind));
        return false;
    }
    // SQLite keeps the journals beside the file a link leads to.
    QStringList bases{path};
    // canonicalFilePath is empty when nothing exists at the path, and then only the given name is
    // checked.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (!target.isEmpty() && target != QFileInfo(path).absoluteFilePath())
        bases << target;
    for (const QString& base : bases) {
        // Journal names are checked without following links, so a link there is refused under its
        // own kind.
        for (const QString& suffix : SqlUtil::journalSuffixes()) {
            const QString journal = base + suffix;
            if (const QString kind = wrongKindAt(journal, false); !kind.isEmpty()) {
                setText(cause, FileCause::NotAFile(journal, kind));
                return false;
            }
        }
    }
    return true;
}

void SqlUtil::rememberMade(const QString& path, const FileIdentity& id) {
    std::function<void(const QString&)> hook;
    {
        MadeFiles& made = madeFiles();
        QMutexLocker guard(&made.lock);
        made.files.insert(madeKey(path), id);
        hook = made.hook;
    }
    // The hook is copied out and called after the lock is released, so it may call back into this
    // table without blocking on the mutex.
    if (hook)
        hook(path);
}

void SqlUtil::forgetMade(const QString& path) {
    MadeFiles& made = madeFiles();
    QMutexLocker guard(&made.lock);
    made.files.remove(madeKey(path));
}

bool SqlUtil::madeIdentity(const QString& path, FileIdentity& id) {
    return rememberedIdentity(path, id);
}

bool SqlUtil::isMade(const QString& path) {
    FileIdentity id;
    return rememberedIdentity(path, id);
}

bool SqlUtil::checkMade(const QString& path, QString* cause) {
    FileIdentity id;
    // A path never recorded passes. A recorded one passes only if lstat finds a regular file with
    // the same device and inode, so a link put in its place fails too.
    if (!rememberedIdentity(path, id))
        return true;
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<quint64>(st.st_dev) == id.device && static_cast<quint64>(st.st_ino) == id.inode)
        return true;
    setText(cause, FileCause::Replaced(path, FileCause::KindAt(path)));
    return false;
}

void SqlUtil::setMadeHook(std::function<void(const QString& path)> hook) {
    MadeFiles& made = madeFiles();
    QMutexLocker guard(&made.lock);
    made.hook = std::move(hook);
}

QSqlDatabase SqlUtil::openSqlite(const QString& path, QString* error, bool readOnly,
                                 FileCause::Kind* errorKind) {
    const auto refuse = [errorKind](FileCause::Kind kind) {
        if (errorKind)
            *errorKind = kind;
        return QSqlDatabase();
    };
    // Set first so that every return leaves a kind, Other unless a refusal names another.
    if (errorKind)
        *errorKind = FileCause::Kind::Other;
    // A FIFO at a journal would keep SQLite's first read waiting for ever.
    if (!checkPlace(path, error))
        return refuse(FileCause::Kind::NotAFile);
    FileIdentity made;
    const bool isMadeFile = rememberedIdentity(path, made);
    if (isMadeFile && !checkMade(path, error))
        return refuse(FileCause::Kind::Replaced);
    // The descriptor snapshot is taken only for recorded files, just before the open.
    const std::set<int> before = isMadeFile ? openDescriptors() : std::set<int>();
    // An atomic counter gives each connection a distinct name, even across threads, so addDatabase
    // never replaces a live connection of the same name.
    static QAtomicInteger<quint64> counter;
    const QString name = QStringLiteral("edi060-%1").arg(counter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // SQLite waits up to 5000 ms on another program's lock before reporting busy.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        if (error)
            *error = driverText(db.lastError());
        const FileCause::Kind kind = failure(db, db.lastError()).kind;
        // The handle is dropped before removeDatabase so no copy of the connection remains in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return refuse(kind);
    }
    // SQLite opened the file by its name: it must be the file made, not one swapped in.
    if (isMadeFile && (!checkMade(path) || !openedTheMadeFile(before, made))) {
        setText(error, FileCause::Replaced(path, FileCause::KindAt(path)));
        closeAndRemove(db);
        return refuse(FileCause::Kind::Replaced);
    }
    return db;
}

void SqlUtil::closeAndRemove(QSqlDatabase& db) {
    if (!db.isValid())
        return;
    const QString name = db.connectionName();
    // An invalid handle is ignored. The caller's handle is reset, so it no longer names the
    // removed connection.
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool SqlUtil::keepTemporariesInMemory(QSqlDatabase db, QString* error) {
    // Keeps SQLite's temporary tables and indexes in memory rather than in files beside the
    // database.
    return exec(db, QStringLiteral("PRAGMA temp_store = MEMORY"), {}, error);
}

// Runs one statement and reads no rows. Each failure writes its text only when error is given.
bool SqlUtil::exec(QSqlDatabase db, const QString& sql, const QVariantList& binds, QString* error) {
    if (!db.isValid() || !db.isOpen()) {
        if (error)
            *error = QStringLiteral("connection is not open");
        return false;
    }
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        if (error)
            *error = driverText(q.lastError());
        return false;
    }
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = driverText(q.lastError());
        return false;
    }
    return true;
}

bool SqlUtil::readAll(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                      QList<QSqlRecord>& rows, QString& cause) {
    FileCause::Cause found;
    const bool ok = readAll(db, sql, binds, rows, found);
    if (!ok)
        cause = found.text();
    return ok;
}

bool SqlUtil::readAll(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                      QList<QSqlRecord>& rows, FileCause::Cause& cause) {
    // The rows are cleared first and again on failure, so a caller never keeps a partial list.
    rows.clear();
    if (!usable(db)) {
        cause = refusal(db, kNotOpen);
        return false;
    }
    QSqlQuery q(db);
    bool ok = select(q, sql, binds);
    while (ok && q.next())
        rows << q.record();
    // A step that fails part-way looks like the end of the rows unless the error is asked for.
    if (ok && q.lastError().isValid())
        ok = false;
    if (!ok) {
        cause = failure(db, q);
        rows.clear();
    }
    return ok;
}

SqlUtil::Outcome SqlUtil::first(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                                QSqlRecord& row, QString& cause) {
    FileCause::Cause found;
    const Outcome outcome = first(db, sql, binds, row, found);
    if (outcome == Outcome::Failed)
        cause = found.text();
    return outcome;
}

SqlUtil::Outcome SqlUtil::first(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                                QSqlRecord& row, FileCause::Cause& cause) {
    if (!usable(db)) {
        cause = refusal(db, kNotOpen);
        return Outcome::Failed;
    }
    QSqlQuery q(db);
    if (!select(q, sql, binds)) {
        cause = failure(db, q);
        return Outcome::Failed;
    }
    // Row, NoRow and Failed keep an empty result apart from an error, including an error on the
    // first step.
    if (q.next()) {
        row = q.record();
        return Outcome::Row;
    }
    if (q.lastError().isValid()) {
        cause = failure(db, q);
        return Outcome::Failed;
    }
    return Outcome::NoRow;
}

FileCause::Cause SqlUtil::refusal(const QSqlDatabase& db, const QString& sentence) {
    // Prefixes the file's bare name, as in "data.db: sentence". With no database name it gives
    // just the sentence. The kind is Other.
    const QString file = QFileInfo(db.databaseName()).fileName();
    return FileCause::Told(FileCause::Kind::Other,
                           file.isEmpty() ? sentence : file + QStringLiteral(": ") + sentence,
                           db.databaseName());
}

FileCause::Cause SqlUtil::driverFailure(const QSqlDatabase& db, const QString& driverText) {
    // exec's own words for a connection that is not open are no text of SQLite's.
    if (!usable(db))
        return refusal(db, kNotOpen);
    // SQLite's text of a full disk, a file that may not be written or a file another program
    // holds: the clerk's words with the whole path, as for the error itself.
    const FileCause::Kind kind = FileCause::KindOfText(driverText);
    // With no file name, or a text that names no special kind, the short form with the bare name
    // is used, but the kind found is kept.
    if (db.databaseName().isEmpty() || kind == FileCause::Kind::Other) {
        FileCause::Cause told = refusal(db, driverText);
        told.kind = kind;
        return told;
    }
    // A named kind keeps the whole path as the cause's path.
    return {kind, db.databaseName(), driverText, QString(), QString()};
}

QString SqlUtil::cause(const QSqlDatabase& db, const QString& driverText) {
    return driverFailure(db, driverText).text();
}

QString SqlUtil::driverText(const QSqlError& error) {
    // QSqlError::text() puts Qt's own sentence ("Unable to fetch row") after SQLite's, in the
    // language of Qt's installed translation: words of neither SQLite nor the system.
    const QString own = error.databaseText().trimmed();
    // A blank driver text becomes the module's fixed unknown-error sentence.
    return own.isEmpty() ? kUnknownError : own;
}

FileCause::Cause SqlUtil::failure(const QSqlDatabase& db, const QSqlError& error) {
    using Kind = FileCause::Kind;
    const QString text = driverText(error);
    const QString path = db.databaseName();
    // The code is -1 when the native code is not a number, which sends the text-based path.
    const int code = resultCode(error);
    // The driver's transaction errors carry SQLite's text without its code: the text tells.
    if (code < 0)
        return driverFailure(db, text);
    // The code decides, never the words: a table's or a value's name may quote any of them.
    switch (code) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        // Nothing is wrong with a file another program is writing: the clerk waits and tries
        // again.
        if (!path.isEmpty())
            return FileCause::InUseCause(path, text);
        return FileCause::Plain(text, Kind::InUse);
    // A full disk, a file that may not be written or cannot be opened: the clerk's words with
    // the whole path, since the clerk or the technician must find the place.
    case 13: // SQLITE_FULL
        return {Kind::NoSpace, path, text, QString(), QString()};
    case 8: // SQLITE_READONLY
        return {Kind::NoPermission, path, text, QString(), QString()};
    case 14: // SQLITE_CANTOPEN
        return {Kind::CannotOpen, path, text, QString(), QString()};
    default:
        // Any other code gives the short form with the bare file name, kind Other.
        return refusal(db, text);
    }
}

FileCause::Cause SqlUtil::failure(const QSqlDatabase& db, const QSqlQuery& query) {
    return failure(db, query.lastError());
}

FileCause::Cause SqlUtil::failure(const QSqlDatabase& db) {
    if (!usable(db))
        return refusal(db, kNotOpen);
    // Uses the connection's last error, so it tells of its latest statement.
    return failure(db, db.lastError());
}

QString SqlUtil::cause(const QSqlDatabase& db, const QSqlError& error) {
    return failure(db, error).text();
}

QString SqlUtil::cause(const QSqlDatabase& db, const QSqlQuery& query) {
    return failure(db, query).text();
}

QString SqlUtil::cause(const QSqlDatabase& db) {
    return failure(db).text();
}

int SqlUtil::resultCode(const QSqlError& error) {
    // The Qt driver gives SQLite's code as the native error code; an extended code keeps the
    // primary one in its low byte.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // Example: native "1555" gives 1555 & 0xff = 19. An empty or non-numeric code gives -1.
    return ok ? (code & 0xff) : -1;
}

bool SqlUtil::isBusy(const QSqlError& error) {
    // The driver's transaction errors carry SQLite's text but not its code.
    const int code = resultCode(error);
    if (code >= 0)
        return code == 5 || code == 6; // SQLITE_BUSY, SQLITE_LOCKED
    // Without a code, only these SQLite phrases count as busy.
    return error.databaseText().contains(QLatin1String("database is locked")) ||
           error.databaseText().contains(QLatin1String("database table is locked"));
}

bool SqlUtil::isFull(const QSqlError& error) {
    const int code = resultCode(error);
    if (code >= 0)
        return code == 13; // SQLITE_FULL
    return error.databaseText().contains(QLatin1String("database or disk is full"));
}

bool SqlUtil::select(QSqlQuery& query, const QString& sql, const QVariantList& binds) {
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : binds)
        query.addBindValue(v);
    return query.exec();
}

bool SqlUtil::selectCounted(QSqlQuery& query, const QString& sql, const QVariantList& binds,
                            int& rowCount) {
    rowCount = 0;
    // A scrollable query lets last() count the rows. seek(-1) then puts it before the first row,
    // so the caller's next() starts at row 0. Example: three rows put last() at 2, giving a count
    // of 3; no rows leaves 0.
    query.setForwardOnly(false);
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : binds)
        query.addBindValue(v);
    if (!query.exec())
        return false;
    if (query.last())
        rowCount = query.at() + 1;
    query.seek(-1);
    return true;
}

QVariant SqlUtil::scalar(QSqlDatabase db, const QString& sql, const QVariantList& binds, bool* ok) {
    if (ok)
        *ok = false;
    if (!db.isValid() || !db.isOpen())
        return {};
    QSqlQuery q(db);
    if (!select(q, sql, binds))
        return {};
    // ok becomes true once the statement ran, even with no row. So ok true with an invalid value
    // means the query gave no row.
    if (ok)
        *ok = true;
    if (!q.next())
        return {};
    return q.value(0);
}

bool SqlUtil::runScript(QSqlDatabase db, const QString& script, QString* error,
                        QSqlError* failure) {
    // Splits by lines. Blank lines and lines starting with "--" are dropped, and a statement ends
    // at a line whose trimmed text ends in ';'. A mid-line ';' does not split, and text left
    // without a final ';' becomes the last statement.
    QStringList statements;
    QString current;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        // The raw line is kept with its own spacing; only the whole statement is trimmed.
        current += raw + QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    if (!db.transaction()) {
        if (error)
            *error = driverText(db.lastError());
        if (failure)
            *failure = db.lastError();
        return false;
    }
    // All statements run in one transaction. The first failure rolls it back and reports the
    // driver's text with up to 200 characters of the statement.
    for (const QString& st : statements) {
        QSqlQuery q(db);
        if (!q.exec(st)) {
            if (error)
                *error = driverText(q.lastError()) + QStringLiteral(" in: ") + st.left(200);
            if (failure)
                *failure = q.lastError();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (error)
            *error = driverText(db.lastError());
        if (failure)
            *failure = db.lastError();
        db.rollback();
        return false;
    }
    return true;
}

QVariant SqlUtil::field(const QSqlRecord& record, const QString& name) {
    // QSqlRecord::indexOf already ignores case; the loop keeps that promise explicit.
    int idx = record.indexOf(name);
    if (idx < 0) {
        for (int i = 0; i < record.count(); ++i) {
            if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0) {
                idx = i;
                break;
            }
        }
    }
    // An absent name gives an invalid QVariant.
    return idx < 0 ? QVariant() : record.value(idx);
}

QVariant SqlUtil::field(const QSqlQuery& query, const QString& name) {
    return field(query.record(), name);
}

bool SqlUtil::hasField(const QSqlRecord& record, const QString& name) {
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool SqlUtil::isNull(const QVariant& v) {
    // Counts both an invalid variant and a SQL null as null.
    return !v.isValid() || v.isNull();
}

QString SqlUtil::text(const QVariant& v) {
    return isNull(v) ? QString() : v.toString();
}

// Tries an integer first, then a real cut toward zero: "12.9" gives 12, while null or non-numeric
// text gives 0.
qint64 SqlUtil::number(const QVariant& v) {
    if (isNull(v))
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toDouble(&ok);
    return ok ? static_cast<qint64>(d) : 0;
}

double SqlUtil::real(const QVariant& v) {
    return isNull(v) ? 0.0 : v.toDouble();
}

// A bool is taken as it is. Any number is true when nonzero, so "0" is false and "2" is true.
// Otherwise only the text "true", in any case, is true.
bool SqlUtil::flag(const QVariant& v) {
    if (isNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return d != 0.0;
    const QString s = v.toString().trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

qint64 SqlUtil::lastInsertId(const QSqlQuery& query) {
    const QVariant id = query.lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
}

// Matches tables and views, with the name compared without regard to case.
bool SqlUtil::tableExists(QSqlDatabase db, const QString& table) {
    const QVariant v =
        scalar(db,
               QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND "
                              "name = ? COLLATE NOCASE"),
               {table});
    return v.isValid() && !v.isNull();
}

QStringList SqlUtil::columns(QSqlDatabase db, const QString& table) {
    QStringList cols;
    QSqlQuery q(db);
    if (!select(q, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}))
        return cols;
    while (q.next())
        cols << q.value(0).toString();
    return cols;
}

QDate SqlUtil::readDate(const QVariant& v) {
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Text keeps only its first 10 characters, so a date with a time after it yields just the
    // date. A badly formed text gives an invalid date.
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

QDate SqlUtil::readPaddedDate(const QVariant& v) {
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return readDate(v);
    // Trims first so leading blanks do not shift the 10 characters readDate cuts.
    return readDate(v.toString().trimmed());
}

QDate SqlUtil::parseDate(QStringView text) {
    const QStringView t = text.trimmed();
    // Requires dashes at positions 4 and 7 and, when the text is longer, a space or 'T' right
    // after the day. Only ASCII digits are accepted, and an impossible month such as 13 gives an
    // invalid QDate.
    if (t.size() < 10 || t.at(4) != QLatin1Char('-') || t.at(7) != QLatin1Char('-') ||
        (t.size() > 10 && t.at(10) != QLatin1Char(' ') && t.at(10) != QLatin1Char('T')))
        return {};
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < lengths[p]; ++i) {
            const QChar c = t.at(starts[p] + i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
            parts[p] = parts[p] * 10 + (c.unicode() - '0');
        }
    return QDate(parts[0], parts[1], parts[2]);
}

QString SqlUtil::dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant SqlUtil::textOrEmpty(const QString& s) {
    return QVariant(emptyIfNull(s));
}

QString SqlUtil::emptyIfNull(const QString& s) {
    // A null string becomes empty but not null, so a bound value is stored as empty text.
    return s.isNull() ? QStringLiteral("") : s;
}

// Doubles each inner quote: a"b becomes "a""b".
QString SqlUtil::quoteName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

const QStringList& SqlUtil::journalSuffixes() {
    // The names checkPlace refuses when something other than a regular file stands there: the
    // pending-write journals plus the shared-memory file.
    static const QStringList suffixes =
        pendingWriteSuffixes() + QStringList{QStringLiteral("-shm")};
    return suffixes;
}

const QStringList& SqlUtil::pendingWriteSuffixes() {
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal")};
    return suffixes;
}
