#pragma once

#include "FileCause.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

#include <functional>

// Helpers over QtSql shared by the whole module.
class SqlUtil {
public:
    // Opens (or creates) an SQLite file under a fresh connection name. Foreign keys stay off, as
    // the clinic databases never declared them. An invalid handle and the reason on failure.
    // Every open is looked at first (checkPlace): a FIFO, device, folder or socket at the
    // database or at one of its journals is refused, named, and never opened. A database the
    // module made (rememberMade) must still be that very file (checkMade), before and after
    // SQLite opens it. errorKind, when given, receives the kind of the refusal (NotAFile,
    // Replaced, or the one SQLite's code tells of), so that no caller reads it from the text.
    static QSqlDatabase openSqlite(const QString& path, QString* error = nullptr,
                                   bool readOnly = false, FileCause::Kind* errorKind = nullptr);

    // Whether SQLite may open the database at path without waiting for ever or reading what is
    // no database: the database (a link an administrator made is followed) and its journals
    // "-journal", "-wal", "-shm" (beside the path and beside the file a link leads to, never
    // followed) are each a regular file or nothing. False, with the cause in the clerk's words
    // naming the path of what stands there (FileCause::NotAFile). ":memory:" and "" pass. Hosts
    // call this before they open their own databases.
    static bool checkPlace(const QString& path, QString* cause = nullptr);
    // The names SQLite keeps beside a database while it writes ("-journal", "-wal", "-shm"): a hot
    // one is read before anything else, so every place that replaces, removes or checks a
    // database looks at these too.
    static const QStringList& journalSuffixes();
    // The ones of them that can hold a write not yet in the database ("-journal", "-wal"): the
    // "-shm" index only maps the write-ahead log and is built again from it.
    static const QStringList& pendingWriteSuffixes();

    // The file identity of a database as the module made it.
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // Remembers that the module made the database at path and that it is the file of identity
    // id (taken through the folder it was made in). From then on every open of path by
    // openSqlite, and checkMade, refuses anything else at that name: a link, another file, a
    // folder. Then runs the hook of the moment after making, when one is set.
    static void rememberMade(const QString& path, const FileIdentity& id);
    // Forgets path (the module removed it, or let it go).
    static void forgetMade(const QString& path);
    // Whether path is a database the module remembers making, and its identity as made.
    static bool isMade(const QString& path);
    static bool madeIdentity(const QString& path, FileIdentity& id);
    // For a remembered path: whether the very file made stands at the name (not followed); true
    // for a path not remembered. False with the cause in the clerk's words (FileCause::Replaced).
    static bool checkMade(const QString& path, QString* cause = nullptr);
    // Runs after each rememberMade with the path made (tests use it to act at that moment);
    // nullptr removes it.
    static void setMadeHook(std::function<void(const QString& path)> hook);

    // Closes the connection and removes its name from QtSql's registry.
    static void closeAndRemove(QSqlDatabase& db);

    // Keeps what SQLite makes for itself while db works (the sorts of ORDER BY and GROUP BY,
    // temporary tables, the journals of single statements) in memory. SQLite would otherwise
    // write them to files in its own temporary folder (SQLITE_TMPDIR, TMPDIR, else /var/tmp), on
    // a disk that no room check counts and that no message would name. Taken on a connection
    // before its first statement; false, with the driver's text in error, when SQLite refuses it.
    static bool keepTemporariesInMemory(QSqlDatabase db, QString* error = nullptr);

    // Runs one statement with positional bound values. False, with the driver's text in error
    // (see driverText), when it cannot be prepared or run.
    static bool exec(QSqlDatabase db, const QString& sql, const QVariantList& binds = {},
                     QString* error = nullptr);

    enum class Outcome { Row, NoRow, Failed };

    // Every row of a read-only statement. False, with the cause (see cause), when the connection
    // is not open or the statement cannot be prepared, run or stepped to its end (rows are then
    // empty).
    static bool readAll(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                        QList<QSqlRecord>& rows, QString& cause);
    // The same with the cause as a value, its kind taken from the driver's error.
    static bool readAll(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                        QList<QSqlRecord>& rows, FileCause::Cause& cause);

    // The first row of a read-only statement: Failed, with the cause, as readAll fails.
    static Outcome first(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                         QSqlRecord& row, QString& cause);
    static Outcome first(QSqlDatabase db, const QString& sql, const QVariantList& binds,
                         QSqlRecord& row, FileCause::Cause& cause);

    // Why a database could not do its work, for the clerk and whoever the clerk calls, as a value
    // whose kind is taken from SQLite's code, never from a sentence: a database another program
    // holds locked (SQLITE_BUSY, SQLITE_LOCKED) is in use, with its path; a write refused by a
    // full disk (SQLITE_FULL), a read-only database (SQLITE_READONLY) or one SQLite cannot open
    // (SQLITE_CANTOPEN) is told in the clerk's words with the database's path; any other error is
    // "<file name>: <SQLite's text>" (see driverText) of kind Other, so that a locked file can be
    // told from a damaged one. An error without a code is told as driverFailure tells its text.
    static FileCause::Cause failure(const QSqlDatabase& db, const QSqlError& error);
    // The failure of a query on db.
    static FileCause::Cause failure(const QSqlDatabase& db, const QSqlQuery& query);
    // The failure of a transaction (begin, commit) on db: the connection's last error, or that it
    // is not open.
    static FileCause::Cause failure(const QSqlDatabase& db);
    // The same for SQLite's own text of an error whose code is not at hand (exec gives only the
    // text): its kind is the one that text tells of (FileCause::KindOfText). A connection that is
    // not open is told as such, its text unread.
    static FileCause::Cause driverFailure(const QSqlDatabase& db, const QString& driverText);
    // The module's own sentence about db: "<file name>: <sentence>", of kind Other. Its words are
    // never read for a kind.
    static FileCause::Cause refusal(const QSqlDatabase& db, const QString& sentence);

    // The text of each of the above: driverFailure(db, text).text(), failure(db, ...).text().
    static QString cause(const QSqlDatabase& db, const QString& driverText);
    static QString cause(const QSqlDatabase& db, const QSqlError& error);
    static QString cause(const QSqlDatabase& db, const QSqlQuery& query);
    static QString cause(const QSqlDatabase& db);

    // SQLite's own words of a driver error ("database is locked"), without the Qt driver's text
    // that follows them in QSqlError::text() (Qt's sentence, in the language of Qt's installed
    // translation); "알 수 없는 오류" when the database gave none. Every text this class gives of
    // a driver error is this one.
    static QString driverText(const QSqlError& error);

    // Whether the driver refused because another connection holds the database locked for the
    // moment (SQLITE_BUSY, SQLITE_LOCKED): the file is sound, and a later try may succeed. Told
    // by SQLite's code; by its text only for an error that carries no code (the driver's
    // transaction errors), so that a name quoted in the text never decides.
    static bool isBusy(const QSqlError& error);
    // SQLite's primary result code of a driver error (the low byte of an extended code), -1 when
    // the error carries none.
    static int resultCode(const QSqlError& error);
    // Whether the driver refused a write because the disk is full (SQLITE_FULL), told as isBusy.
    static bool isFull(const QSqlError& error);

    // Prepares and runs a query with bound values; the caller walks it.
    static bool select(QSqlQuery& query, const QString& sql, const QVariantList& binds = {});

    // Like select, but the result can be walked again and reports its row count first (for the
    // progress events); the query is left before its first row.
    static bool selectCounted(QSqlQuery& query, const QString& sql, const QVariantList& binds,
                              int& rowCount);

    // The first column of the first row, or an invalid QVariant when there is no row or it fails.
    static QVariant scalar(QSqlDatabase db, const QString& sql, const QVariantList& binds = {},
                           bool* ok = nullptr);

    // Runs a script of statements separated by ';' at the end of a line ("--" comment lines are
    // skipped) inside one transaction.
    // failure, when given, receives the driver's error of the step that failed.
    static bool runScript(QSqlDatabase db, const QString& script, QString* error = nullptr,
                          QSqlError* failure = nullptr);

    // Field of the current row by column name, without regard to case; invalid when missing.
    static QVariant field(const QSqlQuery& query, const QString& name);
    static QVariant field(const QSqlRecord& record, const QString& name);
    static bool hasField(const QSqlRecord& record, const QString& name);

    // Null helpers: a Null (or missing) value reads as empty text, 0 or not set.
    static QString text(const QVariant& v);
    static qint64 number(const QVariant& v);
    static double real(const QVariant& v);
    static bool flag(const QVariant& v); // set when non-zero
    static bool isNull(const QVariant& v);

    // A stored date: 'YYYY-MM-DD', possibly followed by a time of day (QDate and QDateTime
    // values are taken as they are); invalid when Null or not a date.
    static QDate readDate(const QVariant& v);
    // The same, the text first cleared of blanks around it (fields typed or padded by hand).
    static QDate readPaddedDate(const QVariant& v);
    // A 'YYYY-MM-DD' text naming a real day, blanks around it and a time of day after it (after
    // a blank or 'T') allowed; invalid otherwise. Read by hand: it runs for every visit and
    // diagnosis of a claim month.
    static QDate parseDate(QStringView text);
    // A date as it is stored: 'YYYY-MM-DD' (empty text for an invalid date).
    static QString dateText(const QDate& d);
    // A text value as the statements write it: an empty text, never Null (the driver writes a
    // null QString as Null).
    static QVariant textOrEmpty(const QString& s);
    static QString emptyIfNull(const QString& s);

    // An identifier (table or column name) for a statement: in double quotes, an inner double
    // quote doubled.
    static QString quoteName(const QString& name);

    // Key of the row the last INSERT of this query created.
    static qint64 lastInsertId(const QSqlQuery& query);

    // Whether the database holds the table (without regard to case), and its column names in
    // their declared order.
    static bool tableExists(QSqlDatabase db, const QString& table);
    static QStringList columns(QSqlDatabase db, const QString& table);
};
